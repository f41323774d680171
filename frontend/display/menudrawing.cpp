/*
 * Draws the popup menus and tells which entries they hold, so that drawing and choosing work from
 * the same lists. Each drawing function places its window, registers it with the addresses of its
 * selection and entry count, and then draws the frame, the cursor bar, the rows and the footer.
 * The selections live in menuSelections and are clamped on each pass, because the number of
 * entries changes with the emulator, the categories and the kind of list menu.
 */
#include "frontend/display/menudrawing.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

MenuSelections menuSelections;

namespace {

constexpr int kMain = 1;

// Indexed by ControlEntry, so a new entry needs its name at the same position here.
const char* const kEntryNames[kControlEntries] = {
    "Game Config",         "Game Info",           "Check ROMS",     "Emu Info",
    "Move to Custom List", "Display Custom List", "Default Config", "Talvoren Config",
    "Update Game Names",   "File Menu",           "Center Screen",  "Test Patterns",
    "DOS Shell",           "Change Emu",          "Exit Talvoren"};

// The one place that hides entries: MAME loses one of the 15, the other emulators two.
bool shownFor(ControlEntry entry, bool mame) {
    if (entry == kEntryGameInfo || entry == kEntryCheckRoms) return mame;
    if (entry == kEntryUpdateNames) return !mame;
    return true;
}

PopupWindow controlWindow, emulatorWindow, listWindow;
// Handed to registerWindow by address, so they are kept at file scope and not as locals of the
// drawing functions.
int controlCount = 0, emulatorCountShown = 0, listCount = 8;

void footer(int row, int col, int cols) {
    drawTextCentred(row, kFooterClose, settings.extracolour, col, cols, true, 0, 0, kMain);
}

} // namespace

const char* controlEntryName(ControlEntry entry) {
    // kControlEntries, the answer for a cursor outside the menu, gives an empty name here.
    return entry >= 0 && entry < kControlEntries ? kEntryNames[entry] : "";
}

int controlMenuEntries(bool mame, ControlEntry out[kControlEntries]) {
    int n = 0;
    // Walks the enum in order, so the packed list keeps the order of the menu.
    for (int e = 0; e < kControlEntries; ++e)
        if (shownFor(static_cast<ControlEntry>(e), mame)) out[n++] = static_cast<ControlEntry>(e);
    return n;
}

ControlEntry controlMenuEntryAt(int selected, bool mame) {
    ControlEntry shown[kControlEntries];
    int n = controlMenuEntries(mame, shown);
    // A selection is a row, not an entry: outside MAME, row 1 is Emu Info (3), because entries 1
    // and 2 are hidden.
    return selected >= 0 && selected < n ? shown[selected] : kControlEntries;
}

int controlEntryColour(ControlEntry entry, bool emptyView) {
    switch (entry) {
    case kEntryGameConfig:
    case kEntryGameInfo:
    case kEntryCheckRoms:
    case kEntryEmuInfo:
    case kEntryMoveToList:
        // An empty view only changes the colour; these entries stay in the menu and the cursor can
        // still stand on them.
        return emptyView ? settings.discolour : settings.forecolour;
    case kEntryTalvorenConfig:
        return settings.extracolour;
    default:
        return settings.forecolour;
    }
}

int emulatorMenuRows() {
    // At least one row, even without emulators or with a very short list, so the window keeps a
    // usable height.
    return std::max(std::min(emulatorCount, listRows - 6), 1);
}

int emulatorMenuFirstShown(int e) {
    // With listRows 20 there are 14 rows: slots up to 13 open at 0, slot 14 opens at 1, and slot
    // 20 at 7, where it is the last row shown.
    int rows = std::max(listRows - 6, 1);
    return e >= rows ? e - rows + 1 : 0;
}

int customListGames(int list) {
    const EmulatorDef& e = currentEmulator();
    // Comes before the range check: with copies on, the first list's count answers for whatever
    // list is asked.
    if (isYes(settings.customiscopy[currentSlot()])) return e.classCounts[0][0];
    return list >= 0 && list < kCustomLists ? e.classCounts[list][0] : 0;
}

// Column 1, row 2, 21 wide, 19 high; the entries from row 4 at column 2.
void drawControlMenu(bool opening) {
    bool mame = currentSlot() == kMameSlot, empty = catalogueCount <= 0;
    ControlEntry shown[kControlEntries];
    // Counted anew on each pass, since the emulator may have changed and the entries with it.
    controlCount = controlMenuEntries(mame, shown);
    setWindowRect(controlWindow, 1, 2, 21, 19, 0, 0);
    coverTextColumns(controlWindow, 20);
    controlWindow.firstRowY = rowPixelY(4);
    controlWindow.pointerHandler = listPointerHandler;
    registerWindow(controlWindow, &menuSelections.control, &controlCount);
    drawWindow(controlWindow, currentScheme.windowColour, true, opening, "Control Menu");
    // A cursor left on MAME's last row (13) moves to 12 under another emulator, which has 13
    // entries.
    menuSelections.control = std::clamp(menuSelections.control, 0, controlCount - 1);
    drawCursorBar(menuSelections.control, 0, 19, 2, 4);
    for (int i = 0; i < controlCount; ++i)
        drawText(2, 4 + i, controlEntryName(shown[i]), controlEntryColour(shown[i], empty), true, 0,
                 0, kMain);
    footer(19, 1, 21);
}

// Column 2, row 4, 18 wide, v + 4 high; the names from row 6.
void drawEmulatorMenu(bool opening) {
    const int n = emulatorCount, v = emulatorMenuRows();
    MenuSelections& m = menuSelections;
    // Both clamps come before the rows are drawn, because the rows index emulators from
    // emulatorFirst. The max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    m.emulator = std::clamp(m.emulator, 0, std::max(n - 1, 0));
    m.emulatorFirst = std::clamp(m.emulatorFirst, 0, std::max(n - v, 0));
    emulatorCountShown = n;
    // with its scroll bar the window is a column wider: the bar then stands
    // beside the cursor bar and the footer instead of over their last letters
    const bool bar = n > listRows - 6;
    const int cols = bar ? 19 : 18;
    setWindowRect(emulatorWindow, 2, 4, cols, v + 4, 0, 0);
    coverTextColumns(emulatorWindow, bar ? 19 : 18);
    emulatorWindow.firstRowY = rowPixelY(6);
    emulatorWindow.pointerHandler = listPointerHandler;
    emulatorWindow.firstShown = &m.emulatorFirst;
    emulatorWindow.visibleRows = v;
    registerWindow(emulatorWindow, &m.emulator, &emulatorCountShown);
    drawWindow(emulatorWindow, currentScheme.windowColour, true, opening, "Emulator Menu");
    if (bar) drawScrollBar(emulatorWindow, &m.emulator, n, 0);
    drawCursorBar(m.emulator, m.emulatorFirst, 16, 3, 6);
    // a name stays on its cursor bar, clear of the scroll bar and the frame
    for (int i = 0; i < v && m.emulatorFirst + i < n; ++i) {
        std::string name = std::string(emulators[m.emulatorFirst + i].name).substr(0, 16);
        drawText(3, 6 + i, name.c_str(), settings.forecolour, true, 0, 0, kMain);
    }
    footer(v + 6, 2, cols);
}

// Column 3, row 3, 22 wide, 8 high and 5 small rows; the lists from row 5.
// The choice of a list (13) also offers the two history views below them,
// two rows more.
// For MAME with categories (catver.ini) "Category" follows them.
int customListMenuEntries(bool gameList) {
    if (gameList) return kCustomLists;
    // Eight lists and two history views make 10, which is also the index of "Category"; with it
    // the menu has 11 entries.
    return kCustomListCategoryEntry + (customListHasCategories() ? 1 : 0);
}

bool customListHasCategories() {
    return currentSlot() == kMameSlot && !categoryNames.empty();
}

void drawCustomListMenu(bool gameList, bool opening) {
    const EmulatorDef& e = currentEmulator();
    MenuSelections& m = menuSelections;
    const int entries = customListMenuEntries(gameList);
    // Both list menus share this selection: a cursor left on "Recently Played" (9) drops to the
    // last list (7) in "Game is in List:".
    m.customList = std::clamp(m.customList, 0, entries - 1);
    listCount = entries;
    setWindowRect(listWindow, 3, 3, 22, entries, 0, 5);
    coverTextColumns(listWindow, 23);
    listWindow.firstRowY = rowPixelY(5);
    listWindow.pointerHandler = listPointerHandler;
    registerWindow(listWindow, &m.customList, &listCount);
    drawWindow(listWindow, currentScheme.windowColour, true, opening,
               gameList ? "Game is in List:" : "Display Custom List");
    drawCursorBar(m.customList, 0, 20, 4, 5);
    for (int i = 0; i < entries; ++i) {
        // Tested first, because index 10 would otherwise pass as a history view below.
        if (i == kCustomListCategoryEntry) {
            // the categories of catver.ini, in a menu of their own
            drawText(4, 5 + i, "Category", settings.extracolour, true, 0, 0, kMain);
            char count[24];
            std::snprintf(count, sizeof count, ": (%zu)", categoryNames.size());
            drawText(16, 5 + i, count, settings.extracolour, true, 0, 0, kMain);
            continue;
        }
        const bool history = i >= kCustomLists;
        const int order = i == kCustomLists ? kMostPlayed : kRecentlyPlayed;
        // Only the first list shows "Standard" when it has no name; others stay blank. Testing
        // history first keeps 8 and 9 from indexing customListNames.
        const char* name = history                             ? historyViewName(order)
                           : e.customListNames[i][0] || i != 0 ? e.customListNames[i]
                                                               : "Standard";
        if (history) { // the full name: no count beside it
            drawText(4, 5 + i, name, settings.forecolour, true, 0, 0, kMain);
            continue;
        }
        std::string shownName = std::string(name).substr(0, 12); // the count stands at column 16
        drawText(4, 5 + i, shownName.c_str(), settings.forecolour, true, 0, 0, kMain);
        char count[24];
        std::snprintf(count, sizeof count, ": (%d)", customListGames(i));
        drawText(16, 5 + i, count, settings.forecolour, true, 0, 0, kMain);
    }
    // The footer moves with the entries: row 13 for 8 of them, row 16 for 11.
    footer(5 + entries, 3, 22);
}
