/*
 * Shows the hardware facts of one game in a window over its picture, or a small notice when no
 * record is found. The opening pass looks up the picture, the record and the play history and
 * keeps them in infoWindow. Later passes reuse them, so they need the index the window was opened
 * with. Closing returns to where the window came from and, if the window had put a picture into
 * the backdrop layer, has the list's own picture loaded again.
 */
#include "frontend/display/gameinfo.h"
#include "common/text.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/viewers.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMainFont = 1;

// Trims before it cuts, so padding does not use up the size: "  ab  " with size 2 gives "ab".
std::string fieldOf(const std::string& s, size_t size) {
    std::string t = txt::trim(s);
    if (t.size() > size) t.resize(size);
    return t;
}

// What the opening pass found, kept for the passes that redraw the window and for its close.
struct InfoWindow {
    PopupWindow window;
    bool pictureShown = false; // the window's own picture is in the backdrop layer
    bool found = false;
    int index = -1;
    GameInfo info;
    std::string played; // the game's play history, empty when it has none
};
InfoWindow infoWindow;

void drawNoInfo(const std::string& name, bool opening) {
    PopupWindow& w = infoWindow.window;
    setWindowRect(w, 1, 1, 22, 9, 0, 0);
    registerWindow(w);
    drawWindow(w, 1, true, opening, "No Info");
    drawTextCentred(4, "No Info Found For:", settings.extracolour, 2, 20, true, 0, 0, kMainFont);
    drawTextCentred(6, name.c_str(), settings.forecolour, 2, 20, true, 0, 0, kMainFont);
    drawTextCentred(8, kFooterClose, settings.extracolour, 2, 20, true, 0, 0, kMainFont);
}

} // namespace

bool findGameInfo(const char* name, GameInfo& info) {
    // the list's names are upper case, the catalogue's as the files have them
    bool found = gameInformation(txt::upper(name).c_str(), info);
    // The whole record is reset, so that fields of a game looked up before do not show through.
    if (!found) {
        info = GameInfo();
        info.name = name;
        return false;
    }
    // The caller's spelling is kept here as well, so the File Name row reads as the list does.
    info.name = name;
    info.resolution = fieldOf(info.resolution, 14);
    info.control = fieldOf(info.control, 254);
    info.year = fieldOf(info.year, 6);
    info.manufacturer = fieldOf(info.manufacturer, 254);
    return true;
}

std::vector<InfoRow> gameInfoRows(const GameInfo& g) {
    auto yesNo = [](int v) { return std::string(v ? "Yes" : "No"); };
    auto number = [](int v) { return std::to_string(v); };
    // Labels are padded to 13 characters: drawn from column 3 they end at column 15, and the
    // values start at 16.
    return {{"Playable     ", yesNo(g.statusGood)},
            {"Year         ", g.year},
            {"Man.         ", g.manufacturer},
            {"Resolution   ", g.resolution == "0x0" ? "(Vector)" : g.resolution},
            {"Horizontal   ", yesNo(g.horizontal)},
            {"Players      ", number(g.players)},
            {"Controls     ", g.control},
            {"Buttons      ", number(g.buttons)},
            {"Colours      ", number(g.colours)},
            {"Colour Depth ", number(g.colourDepth)},
            {"Frequency    ", number(g.frequency)},
            {"Coin Slots   ", number(g.coins)},
            {"File Name    ", g.name}};
}

void showGameInfo(int index, bool opening) {
    InfoWindow& iw = infoWindow;
    bool valid = index >= 0 && index < catalogueCount;
    std::string name = valid ? gameName(gameCatalogue[index]) : std::string();
    if (opening) {
        iw.index = index;
        iw.pictureShown = false;
        iw.found = false;
        // Without a valid index or a loaded list, found stays false and the drawing below ends in
        // the "No Info" window.
        if (valid && !gameInfoList.text.empty()) {
            iw.pictureShown = showGamePicture(index, true, true,
                                              usableOption(settings.altssoninfo, kBaseAltShot, 3));
            if (iw.pictureShown) {
                browse.pictureName = name;
                browse.pictureChanged = true;
            }
            iw.found = findGameInfo(name.c_str(), iw.info);
        }
        // the history held since the catalogue was loaded: no file is read here
        const PlayRecord* played =
            valid ? findPlayRecord(currentPlayHistory(), name.c_str()) : nullptr;
        iw.played = played ? playedLine(*played, settings.dateformat) : "";
        clearFrame();
    }
    // Past this return the index is used unchecked: only an opening with a valid index sets found.
    if (!iw.found) {
        drawNoInfo(name, opening);
        return;
    }
    const TextGeometry& g = textGeometry;
    // With 40 text columns the window is 36 wide; wider screens get at most 40.
    int w = std::min(g.textCols - 4, 40);
    PopupWindow& win = iw.window;
    // the category of catver.ini, when the cabinet has one: a row more
    std::string category = gameCategory(name.c_str());
    const int more = category.empty() ? 0 : 1;
    setWindowRect(win, 1, 0, w, 20 + more, 0, 0);
    registerWindow(win);
    drawWindow(win, iw.pictureShown ? -1 : 1, !iw.pictureShown, opening, "Game Info");
    // Reads at most 63 characters, so a description without a closing zero does not run on.
    std::string description(gameCatalogue[index].description,
                            strnlen(gameCatalogue[index].description, 63));
    if (int(description.size()) > w - 2) description.resize(size_t(std::max(w - 2, 0)));
    drawTextCentred(2, description.c_str(), settings.extracolour, 2, w - 2, true, 0, 4, kMainFont);
    std::vector<InfoRow> rows = gameInfoRows(iw.info);
    if (more) rows.push_back({"Category     ", category});
    for (size_t i = 0; i < rows.size(); ++i) {
        int row = 4 + int(i);
        drawText(3, row, rows[i].label, settings.forecolour, true, 0, 0, kMainFont);
        std::string v = rows[i].value;
        // With w 36 a value has 20 columns. The max keeps a narrow window's negative width from
        // becoming a huge size_t.
        if (int(v.size()) > w - 16) v.resize(size_t(std::max(w - 16, 0)));
        drawText(16, row, v.c_str(), settings.extracolour, true, 0, 0, kMainFont);
    }
    if (!iw.played.empty()) {
        std::string played = iw.played.substr(0, size_t(std::max(w - 2, 0)));
        // The 13 rows fill 4 to 16, so the history stands at 17 and the footer at 18; a category
        // takes row 17 and moves both down by one.
        drawTextCentred(17 + more, played.c_str(), settings.forecolour, 2, w - 2, true, 0, 0,
                        kMainFont);
    }
    drawTextCentred(18 + more, kFooterClose, settings.extracolour, 2, w - 2, true, 0, 0, kMainFont);
}

void closeGameInfo() {
    returnFromWindow(kStateGameInfo);
    emptyViewerText();
    // Without a picture of its own the window left the backdrop layer alone, and nothing has to be
    // loaded again.
    if (!infoWindow.pictureShown) return;
    infoWindow.pictureShown = false;
    // the list's own picture of the cursor's game comes back on the next pass
    refreshBackdrop();
    browse.pictureName = kBackdropShown;
    browse.pictureChanged = true;
    settings.lastgame[currentSlot()] = -1;
}

namespace {

void drawGameInfo() {
    // Opened straight from the main list, the window follows the list cursor; otherwise it takes
    // the game held for the control menu.
    int game = openedFromMainList[kStateGameInfo] ? listCursor : browse.controlMenuGame;
    showGameInfo(game, browse.opening);
}

} // namespace

void registerGameInfoScreen() {
    registerUiState(kStateGameInfo, UiStateRow{drawGameInfo, nullptr, closeGameInfo});
}
