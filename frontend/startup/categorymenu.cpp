/*
 * Shows the categories with their number of games in a pop-up list and makes the chosen one the
 * filter of the main list. Opening the menu has categoryMenuRows count the games once; drawing and
 * handling then work on those kept rows, with the cursor and scroll position shared between them.
 * A choice is copied into the settings before the view is loaded again, and then the main list
 * takes over. Closing without a choice leaves the category alone.
 */
#include "frontend/startup/categorymenu.h"
#include "common/text.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windowmouse.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstdio>

using namespace txt;

namespace {

constexpr int kMain = 1;
constexpr const char* kAllGames = "All Games";

std::vector<CategoryMenuRow> rows;
// The count is held apart from `rows` because registerWindow takes a pointer to an int.
int selected = 0, firstShown = 0, rowCount = 0;
PopupWindow window;

// Rows shown: as many as the main list has, less the frame and the footer.
int visibleRows() {
    // With listRows at 20, 30 rows show 16 and 5 rows show 5. The inner 1 keeps the upper bound
    // from falling below the lower one on a very small screen.
    return std::clamp(static_cast<int>(rows.size()), 1, std::max(listRows - 4, 1));
}

void openCategoryMenu() {
    rows = categoryMenuRows();
    rowCount = static_cast<int>(rows.size());
    selected = 0;
    // The empty name of "All Games" matches an empty category. A category that is not among the
    // rows leaves the cursor on row 0.
    for (int i = 0; i < rowCount; ++i)
        if (rows[i].name == settings.category) selected = i;
    // Puts the selection near the middle: with 40 rows and 16 shown, row 20 gives a first row of
    // 12, while row 38 would give 30 and is held at 24.
    firstShown = std::clamp(selected - visibleRows() / 2, 0, std::max(rowCount - visibleRows(), 0));
}

void drawCategoryMenu() {
    const TextGeometry& g = textGeometry;
    int v = visibleRows();
    bool bar = rowCount > v;
    // the names as wide as the screen allows, the counts right of them
    int cols = std::clamp(g.textCols - 4, 20, 48);
    setWindowRect(window, 2, 1, cols, v + 4, 0, 0);
    coverTextColumns(window, cols + 1);
    window.firstRowY = rowPixelY(3);
    window.pointerHandler = listPointerHandler;
    window.firstShown = &firstShown;
    window.visibleRows = v;
    registerWindow(window, &selected, &rowCount);
    drawWindow(window, currentScheme.windowColour, true, browse.opening, "Category");
    if (bar) drawScrollBar(window, &selected, rowCount, scrollBarPressedFlags(window));
    drawCursorBar(selected, firstShown, cols - 2 - (bar ? 1 : 0), 3, 3);
    // With 48 columns and a scroll bar this is 40. Names start at column 3 and are cut to 36
    // characters, which leaves column 39 free before the count.
    int countCol = cols - 7 - (bar ? 1 : 0);
    for (int i = 0; i < v && firstShown + i < rowCount; ++i) {
        const CategoryMenuRow& r = rows[firstShown + i];
        std::string name = r.name.empty() ? kAllGames : r.name;
        name = name.substr(0, static_cast<size_t>(std::max(countCol - 4, 1)));
        int colour = r.name.empty() ? settings.extracolour : settings.forecolour;
        drawText(3, 3 + i, name.c_str(), colour, true, 0, 0, kMain);
        char count[16];
        std::snprintf(count, sizeof count, "%6d", r.games);
        drawText(countCol, 3 + i, count, colour, true, 0, 0, kMain);
    }
    drawFooter(kFooterClose, v + 3, 2, cols);
}

void categoryMenuHandler() {
    moveListCursor(selected, rowCount, firstShown, visibleRows(), browse.actions);
    // An empty list must stop here, since the clamp below needs an upper bound of at least 0.
    if (!browse.actions[runAction(settings.playercontrol)] || rowCount <= 0) return;
    const std::string& name = rows[std::clamp(selected, 0, rowCount - 1)].name;
    // The category already shown needs no reload, except from a history view, which the choice has
    // to leave.
    if (name != settings.category || historyViewShown()) {
        copyText(settings.category, sizeof settings.category, name);
        settings.playview = 0; // a category narrows the custom list, not a history view
        loadViewAgain();
        settings.runstate = 0;
    }
    uiState = kStateMainList;
}

void closeCategoryMenu() {
    // back to the custom lists, which close as they were opened
    uiState = kStateCustomListChoice;
}

} // namespace

std::vector<CategoryMenuRow> categoryMenuRows() {
    // Row 0 counts all games and is kept even at 0. Category i sits at row i + 1, which the
    // counting relies on, so empty rows may be removed only after it.
    std::vector<CategoryMenuRow> out{{"", 0}};
    for (const std::string& c : categoryNames)
        out.push_back({c, 0});
    auto count = [&out](const char* name) {
        ++out[0].games;
        // A game whose category is not found gives a negative index and counts in row 0 alone.
        int i = categoryIndex(gameCategoryView(name));
        if (i >= 0) ++out[size_t(i) + 1].games;
    };
    if (settings.category[0] == 0 && !historyViewShown()) {
        // the view shows the whole list: its games are the ones to count
        for (int i = 0; i < catalogueCount; ++i)
            count(gameName(gameCatalogue[i]).c_str());
    } else {
        // a category narrows the view: the list's games from the file, less
        // what the settings hide
        dos::File* f = openOutsideFile(catalogueFileName().c_str(), "rb", kListFileBound);
        // If the file cannot be opened, all counts stay 0 and "All Games" is the one row left.
        if (f) {
            // Worked out once before the loop, because the rule and the hidden kinds are the same
            // for each record.
            ViewRule rule = currentViewRule(usableDisprot(currentSlot()));
            int hidden = hiddenKinds();
            // Room for 512 records. The read counts in records, so `n` can be used directly as the
            // number to decode.
            std::vector<unsigned char> buffer(size_t(kRecordSize) * 512);
            if (dos::fileSeek(f, kHeaderSize, SEEK_SET) == 0) {
                size_t n;
                while ((n = dos::fileRead(buffer.data(), kRecordSize, 512, f)) > 0) {
                    for (size_t i = 0; i < n; ++i) {
                        GameEntry g;
                        decodeEntry(&buffer[i * kRecordSize], g);
                        std::string name = gameName(g); // as the lists know it
                        // The same two tests must hold as for the main list, or the counts would
                        // not match the games a choice then shows.
                        if (viewTakes(g, rule, name) && !hiddenFromView(name.c_str(), hidden, ""))
                            count(name.c_str());
                    }
                }
            }
            dos::fileClose(f);
        }
    }
    // a category without a game of this view is not offered
    out.erase(std::remove_if(out.begin() + 1, out.end(),
                             [](const CategoryMenuRow& r) { return r.games == 0; }),
              out.end());
    return out;
}

void registerCategoryMenu() {
    UiStateRow row{drawCategoryMenu, categoryMenuHandler, closeCategoryMenu, true};
    // The open step fills `rows`, the count and the cursor, on which the draw and the handler
    // depend.
    row.open = openCategoryMenu;
    registerUiState(kStateCategoryMenu, row);
}
