/*
 * Paints the game list or, in the two picture-only information forms, at most the game's name.
 * drawMainScreen reads the cursor, the catalogue and the current slot's offset afresh on each
 * call, so a change made by a handler appears at the next redraw. The window goes down first, then
 * the tab, the cursor bar, the rows and the status text over it. The picture and cursor functions
 * at the end are called by the browse loop, which does the bookkeeping around them.
 */
#include "frontend/startup/mainscreen.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/display/output.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windowmouse.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/startup/actions.h"
#include "frontend/startup/loop.h"
#include "frontend/state/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Both tables are indexed by usableDisprot's result, so their entries must keep the same order.
const char* const kModeNames[4] = {"(All)", "(Horizontal)", "(Rotated)", "(Disabled)"};
const char* const kShortModeNames[4] = {"(All)", "(Horz)", "(Rot'd)", "(Dis.)"};

} // namespace

// Gives the text as coloured pieces without positions; drawStatusLine places and cuts them.
// Without hires, the mode, frame rate and emulator name share one piece in short form.
std::vector<StatusPiece> statusLine(bool hires) {
    std::vector<StatusPiece> line;
    char count[32];
    // an empty view is "0 of 0", not the clamped cursor's "1 of 0"
    int shown = catalogueCount > 0 ? listCursor + 1 : 0;
    std::snprintf(count, sizeof count, "%d of %d ", shown, catalogueCount);
    line.push_back({count, settings.forecolour});
    int mode = usableDisprot(currentSlot());
    std::string fps = frameRateNumber(browse.fpsText);
    const char* name = currentEmulator().name;
    if (hires) {
        line.push_back({kModeNames[mode], settings.extracolour});
        if (!fps.empty()) {
            line.push_back({frameRateLabel(browse.fpsText), settings.forecolour});
            line.push_back({fps, settings.extracolour});
        }
        line.push_back({"Emulator:", settings.forecolour});
        line.push_back({name, settings.extracolour});
    } else {
        char text[128];
        std::snprintf(text, sizeof text, "%s %s %s", kShortModeNames[mode], fps.c_str(), name);
        line.push_back({text, settings.extracolour});
    }
    return line;
}

namespace {

// Kept between frames, because registerWindow and the scroll bar's pressed flags work on this same
// object.
PopupWindow mainWindow;

// The custom list's name in a two-row tab in the title bar.
void drawListTab() {
    const int key = currentScheme.iconKey;
    drawCell(15, 0, 217, key, false, 0, 0, 0);
    drawCell(15, 1, 218, key, false, 0, 0, 0);
    for (int col = 16; col <= 25; ++col) {
        drawCell(col, 0, 221, key, false, 0, 0, 0);
        drawCell(col, 1, 222, key, false, 0, 0, 0);
    }
    drawCell(26, 0, 219, key, false, 0, 0, 0);
    drawCell(26, 1, 220, key, false, 0, 0, 0);
    // a name of up to 15 characters is cut to the tab's 12 columns; drawn
    // without shadow, the tab is framed already
    std::string name(currentEmulator().customListNames[usableLastcustom(currentSlot())], 0, 12);
    // a category narrows the list: the tab names its main category instead
    if (currentSlot() == kMameSlot && settings.category[0]) {
        // Without " /" find gives npos, so the minimum falls back to 12. "Maze / Collect" has it
        // at 4 and becomes "Maze".
        std::string c = settings.category;
        name = c.substr(0, std::min(c.find(" /"), size_t(12)));
    }
    // The play views are tested last, so their names replace both the custom list's name and the
    // category.
    if (settings.playview == kMostPlayed) name = historyViewName(kMostPlayed);
    if (settings.playview == kRecentlyPlayed) name = "Recent Plays"; // the tab's 12 columns
    drawTextCentred(0, name.c_str(), settings.extracolour, 15, 12, false, 2, 4, 0);
}

void drawStatusLine() {
    int col = 0;
    bool first = true;
    for (const StatusPiece& p : statusLine(settings.vga640x480 != 0)) {
        // cut at the frame's last column (a long emulator name when turned)
        int room = textGeometry.textCols - col;
        // Must come before the cast below: a negative room would turn into a huge size_t and cut
        // nothing.
        if (room <= 0) break;
        drawText(col, textGeometry.textRows, p.text.substr(0, size_t(room)).c_str(), p.colour, true,
                 0, 0, 1);
        // The first piece already ends in a space, so only later ones get a gap added. "5 of 120 "
        // fills columns 0 to 8, "(All)" starts at 9 and the next piece at 15.
        col += static_cast<int>(p.text.size()) + (first ? 0 : 1);
        first = false;
    }
}

void drawGameName() {
    if (listCursor < 0 || listCursor >= catalogueCount) return;
    const char* text = gameCatalogue[listCursor].description;
    int row = textGeometry.textRows, width = textGeometry.textCols;
    // A description wider than the screen is cut to its width, which also keeps left from going
    // negative. With width 40 and length 11, left is 14 and columns 14 to 24 are shaded before the
    // text is drawn.
    int length = std::min(static_cast<int>(std::strlen(text)), width);
    int left = (width - length) / 2;
    for (int c = 0; c < length; ++c)
        shadeCell(left + c, row, 1);
    std::string shown(text, length);
    drawTextCentred(row, shown.c_str(), settings.forecolour, 0, width, true, 0, 0, 1);
}

} // namespace

void drawMainScreen() {
    int form = informationForm();
    if (form == kInfoShotOnly || form == kInfoShotName) {
        clearCurrentWindow(); // no window is shown for the mouse to hit
        if (form == kInfoShotName) drawGameName();
        return;
    }
    const TextGeometry& g = textGeometry;
    setWindowRect(mainWindow, 0, 0, g.mainWidth + 4, g.listRows, 1, 3);
    mainWindow.firstRowY = viewerRowY(2);
    // Set again at each draw, since the address changes with the current emulator.
    mainWindow.firstShown = &settings.offset[currentSlot()];
    mainWindow.visibleRows = listRows;
    mainWindow.pointerHandler = windowPointerHandler;
    registerWindow(mainWindow, &listCursor, &catalogueCount);
    char title[40];
    std::snprintf(title, sizeof title, settings.menulocked != 0 ? "%sL" : "%s", titleText);
    drawWindow(mainWindow, -1, false, false, title);
    if (catalogueCount > g.listRows)
        drawScrollBar(mainWindow, &listCursor, catalogueCount, scrollBarPressedFlags(mainWindow));
    drawListTab();
    if (catalogueCount > 0)
        drawCursorBar(listCursor, settings.offset[currentSlot()], g.mainWidth + 2, 1, 2);
    drawGameRows();
    if (form == kInfoGamesTotal || form == kInfoFull) drawStatusLine();
}

// The result matters to followCursorPicture, which records the new picture name only when this
// returns true.
bool showCursorPicture(int index) {
    return showGamePicture(index, false, false,
                           usableOption(settings.altssonmove, kBaseAltShot, 3));
}

// Callers set browse.pictureName to kBackdropShown themselves.
void showBackdropPicture() {
    showBackdrop();
}

// The offset passes through a local copy and is stored back afterwards. mainListHandler then calls
// clampView and compares cursor and offset with their old values to see whether anything moved.
void moveMainListCursor(const uint8_t s[kKeyActions]) {
    int first = settings.offset[currentSlot()];
    moveListCursor(listCursor, catalogueCount, first, listRows, s);
    settings.offset[currentSlot()] = first;
}
