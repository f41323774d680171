// The main screen by `information`, its title and list tab, the status line
// in both resolutions, and the loop's passes over it; golden frames in
// tests/frontend/startup/golden/ (TLV_REGENERATE_GOLDEN=1 rewrites them;
// look at every one before committing it).
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/centring.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/display/windowmouse.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/mainscreen.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/video/backend.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>

namespace {

const char* const kGames[][2] = {
    {"ASTROBL", "Astro Blaster"}, {"ASTROBLJ", "Astro Blaster (Japan)"},
    {"BRICKOUT", "Brick Out"},    {"DIGDOWN", "Dig Down"},
    {"DUCKHUNT2", "Duck Season"}, {"FOOTY88", "Footy '88"},
    {"FROGGO", "Froggo"},         {"SFIGHT", "Street Fight: The Demo Warrior"},
    {"TOWERUP", "Tower Up"},      {"TOWERUP2", "Tower Up (set 2)"},
    {"VECWARS", "Vector Wars"},   {"WIZQUEST", "Wizard Quest"},
};
constexpr int kCount = sizeof kGames / sizeof kGames[0];

class MainScreenTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setenv("TALVOREN_VIDEO", "headless", 1);
    }
    void TearDown() override {
        removeKeyboardHook();
        uiState = kStateBrowse;
        TempDirTest::TearDown();
    }
    // The menu of a catalogue of kCount games (clones, a disabled one) in
    // the mode, with `information` form, `count` games shown.
    void start(bool hires, int information, int count = kCount, int orientation = 0,
               int fontsize = 0) {
        tlvtest::startDisplay(hires, fontsize, orientation);
        tlvtest::useBuiltInMame();
        settings.orientation[0] = orientation;
        settings.vga640x480 = hires ? 1 : 0;
        settings.information = kBaseInformation + information;
        settings.savertime = 0;
        applySettingsLine("explodewin=0");
        for (int i = 0; i < count; ++i) {
            GameEntry& g = gameCatalogue[i];
            g = GameEntry();
            std::strcpy(g.name, kGames[i % kCount][0]);
            std::strcpy(g.description, kGames[i % kCount][1]);
            if (std::strchr(g.description, '(')) std::strcpy(g.parent, "PARENT");
            setGameClass(g, i == 4 ? kClassDisabled : i == 8 ? kClassLeft : kClassNormal);
        }
        catalogueCount = count;
        listCursor = 3;
        settings.offset[0] = 0;
        clearKeyStates();
        installKeyboardHook();
        prepareLoop();
    }
    void picture() { tlvtest::loadBandedPicture(); }
    void draw() {
        clearFrame();
        drawMainScreen();
        presentFrame();
    }
    // The colour index of a frame pixel.
    static int pixel(int x, int y) { return surface.frame[size_t(y) * surface.width + x]; }
    static std::string golden(const char* name) {
        return std::string("frontend/startup/golden/") + name;
    }
};

// The close box reacts where the player sees it: its pixels are found in
// the frame (the frame with the box against the frame without it), and the
// points of a table round them are tried, in both modes and every turn.
TEST_F(MainScreenTest, TheCloseBoxReactsWhereItIsDrawn) {
    for (bool hires : {false, true})
        for (int orientation : {0, 1, 2}) {
            SCOPED_TRACE(std::string(hires ? "640x480" : "320x200") + " turned " +
                         std::to_string(orientation));
            start(hires, kInfoFull, kCount, orientation);
            draw();
            std::vector<uint8_t> with = surface.frame;
            std::vector<uint8_t> glyph(smallGlyphs.begin() + 211 * 64,
                                       smallGlyphs.begin() + 212 * 64);
            std::fill(smallGlyphs.begin() + 211 * 64, smallGlyphs.begin() + 212 * 64, 0);
            draw();
            std::copy(glyph.begin(), glyph.end(), smallGlyphs.begin() + 211 * 64);
            int x0 = surface.width, y0 = surface.height, x1 = -1, y1 = -1;
            for (int y = 0; y < surface.height; ++y)
                for (int x = 0; x < surface.width; ++x)
                    if (with[size_t(y) * surface.width + x] !=
                        surface.frame[size_t(y) * surface.width + x]) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
            ASSERT_GE(x1, 0);
            EXPECT_LE(x1 - x0, 8);
            EXPECT_LE(y1 - y0, 8);
            ASSERT_NE(currentWindow.window, nullptr);
            const PopupWindow& w = *currentWindow.window;
            const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            struct Point {
                int x, y;
                bool box;
            } points[] = {
                {cx, cy, true},      {x0, y0, true},      {x1, y0, true},
                {x0, y1, true},      {x1, y1, true},      {x0 - 1, cy, false},
                {x1 + 1, cy, false}, {cx, y0 - 1, false}, {cx, y1 + 1, false},
            };
            for (const Point& p : points)
                EXPECT_EQ(windowPieceAt(w, p.x, p.y) == kPieceCloseBox, p.box)
                    << p.x << "," << p.y << " box " << x0 << "," << y0 << " to " << x1 << "," << y1;
        }
}

TEST_F(MainScreenTest, FullIn640x480) {
    start(true, kInfoFull);
    std::snprintf(browse.fpsText, sizeof browse.fpsText, "Average FPS: 59.94");
    settings.lastcustom[0] = 1;
    std::strcpy(emulators[0].customListNames[1], "Shooters");
    picture();
    draw();
    // the cursor bar on the fourth row of the list: row 2 + 3, from column 1
    // over `hreswidthhor` 51 + 2 columns (6 x 8 cells from pixel (12, 8)):
    // y = 5 * 8 + 8 .. 55, x = 18 .. 335 (the tag letter at its end)
    for (int x : {100, 200, 300})
        EXPECT_EQ(pixel(x, 49), settings.cursorcolour) << x;
    EXPECT_NE(pixel(338, 49), settings.cursorcolour);
    EXPECT_NE(pixel(200, 47), settings.cursorcolour);
    EXPECT_NE(pixel(200, 56), settings.cursorcolour);
    // the status line on row textRows = 57: y = 57 * 8 + 8
    std::vector<StatusPiece> line = statusLine(true);
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line[0].text, "4 of 12 ");
    EXPECT_EQ(line[1].text, "(All)");
    EXPECT_EQ(line[2].text, "FPS:");
    EXPECT_EQ(line[3].text, "59.94");
    EXPECT_EQ(line[5].text, "MAME");
    EXPECT_EQ(line[5].colour, settings.extracolour);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("full-640x480.png")));
}

TEST_F(MainScreenTest, GamesTotalIn320x200Locked) {
    start(false, kInfoGamesTotal);
    settings.menulocked = 1;
    settings.disprot[0] = 2;
    std::snprintf(browse.fpsText, sizeof browse.fpsText, "Average speed: 273.45%%");
    draw();
    std::vector<StatusPiece> line = statusLine(false);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].text, "(Rot'd) 273.45% MAME");
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("games-total-320x200-locked.png")));
}

// A custom-list name of 15 characters is cut to the tab's 12 columns (15 to
// 26, drawn 2 pixels right): nothing of it in column 14 or from column 28.
TEST_F(MainScreenTest, TheListNameIsCutToItsTab) {
    start(true, kInfoGames);
    settings.lastcustom[0] = 1;
    std::strcpy(emulators[0].customListNames[1], "WWWWWWWWWWWWWWW");
    draw();
    auto nameIn = [](int col0, int col1) {
        int x0 = placeCell(col0, 0, 0).x + 2, x1 = placeCell(col1, 0, 0).x;
        for (int y = 0; y < placeCell(0, 2, 0).y; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y) == settings.extracolour) return true;
        return false;
    };
    EXPECT_TRUE(nameIn(15, 27));
    EXPECT_FALSE(nameIn(14, 15)); // the title ends in column 13
    EXPECT_FALSE(nameIn(28, 40));
}

// The turned 320x200 status line has 30 columns (0 to 29); a long emulator
// name is cut there: column 30 would still land inside the frame (at its
// top or bottom edge) and is left empty.
TEST_F(MainScreenTest, ALongEmulatorNameIsCutAtTheTurnedFramesEdge) {
    for (int orientation : {1, 2}) {
        start(false, kInfoFull, kCount, orientation);
        std::strcpy(emulators[0].name, "AnEmulatorOfTwentyNineLetters");
        draw();
        ASSERT_EQ(textGeometry.textCols, 30);
        CellPlace last = placeCell(29, textGeometry.textRows, 1);
        CellPlace past = placeCell(30, textGeometry.textRows, 1);
        auto inked = [](const CellPlace& c) {
            int n = 0;
            for (int y = std::max(c.y, 0); y < std::min(c.y + c.height, 200); ++y)
                for (int x = std::max(c.x, 0); x < std::min(c.x + c.width, 320); ++x)
                    n += pixel(x, y) == settings.extracolour;
            return n;
        };
        EXPECT_GT(inked(last), 0) << orientation; // the line reaches the last column
        EXPECT_EQ(inked(past), 0) << orientation;
        std::strcpy(emulators[0].name, "MAME");
    }
}

// Screens that did not fit: 8x16 in 640x480 put the status line on the
// window's bottom frame (in every orientation), widthhor 47 in 320x200 put
// the right side, close box and scroll bar off the screen.
TEST_F(MainScreenTest, ScreensThatFit) {
    for (int orientation : {0, 1, 2}) {
        start(true, kInfoFull, 3 * kCount, orientation, 3);
        draw();
        EXPECT_EQ(listRows, orientation == 0 ? 25 : 32);
        EXPECT_TRUE(tlvtest::matchesGoldenFrame(
            golden(("full-8x16-" + std::to_string(orientation) + ".png").c_str())));
    }
    start(false, kInfoFull, 3 * kCount);
    settings.widthhor = 47;
    computeLayout();
    draw();
    EXPECT_EQ(settings.widthhor, 45);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("full-320x200-widest.png")));
}

// Setting 13h again for the scan lines loads the standard palette; the
// menu's own comes back at once (at 16 to 31 the darkened interface colours
// of the see-through windows, not the standard greys).
TEST_F(MainScreenTest, TheScanLinesWatcherKeepsTheInterfaceColours) {
    start(false, kInfoFull);
    browsePass();
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    std::vector<uint8_t> composed(f.rgb, f.rgb + 768);
    ASSERT_NE(composed[17 * 3 + 2], vid::kDefaultVgaPalette[17 * 3 + 2] << 2);
    settings.scanlines = settings.scanlines != 0 ? 0 : 1;
    browsePass();
    browsePass();
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(std::vector<uint8_t>(f.rgb, f.rgb + 768), composed);
}

// Today's MAME gives its speed, not a frame rate: the status line says so.
TEST_F(MainScreenTest, TodaysMameSpeedIsNoFrameRate) {
    start(true, kInfoFull);
    std::snprintf(browse.fpsText, sizeof browse.fpsText, "Average speed: 96.29%% (2 s)");
    std::vector<StatusPiece> line = statusLine(true);
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line[2].text, "Speed:");
    EXPECT_EQ(line[3].text, "96.29%");
}

// Only an action carried out forgets the last run: not a key whose screen
// is not there, nor a move at the end of the list; a move that moves does.
TEST_F(MainScreenTest, OnlyAnActionCarriedOutClearsTheRunState) {
    start(true, kInfoFull);
    registerUiState(kStateGameInfo, UiStateRow{}); // no information window here
    listCursor = 0;
    settings.offset[0] = 0;
    settings.runstate = 1;
    browsePass();
    for (uint8_t key : {uint8_t(0x48), uint8_t(0x06)}) { // Up at the first game; 5
        inp::virtualKey(key);
        browsePass();
        inp::virtualKey(uint8_t(key | 0x80));
        browsePass();
        browsePass();
        EXPECT_EQ(settings.runstate, 1) << int(key);
        EXPECT_EQ(uiState, kStateMainList);
    }
    EXPECT_EQ(listCursor, 0);
    inp::virtualKey(0x50);
    browsePass();
    inp::virtualKey(0xD0);
    browsePass();
    EXPECT_EQ(listCursor, 1);
    EXPECT_EQ(settings.runstate, 0);
}

TEST_F(MainScreenTest, TheDisplayModeNames) {
    start(true, kInfoFull);
    const char* names[4] = {"(All)", "(Horizontal)", "(Rotated)", "(Disabled)"};
    for (int mode = 0; mode < 4; ++mode) {
        settings.disprot[0] = mode;
        EXPECT_EQ(statusLine(true)[1].text, names[mode]);
    }
}

// An empty view (here after the display mode left no game) counts nothing.
TEST_F(MainScreenTest, AnEmptyViewShowsNoneOfNone) {
    start(true, kInfoFull, 0);
    EXPECT_EQ(statusLine(true)[0].text, "0 of 0 ");
    EXPECT_EQ(statusLine(false)[0].text, "0 of 0 ");
}

TEST_F(MainScreenTest, GamesWithAScrollBar) {
    start(true, kInfoGames, 80);
    listCursor = 60;
    settings.offset[0] = 50;
    clampView(listRows); // as the loop keeps it: the last page is full
    EXPECT_EQ(settings.offset[0], 80 - listRows);
    EXPECT_EQ(listCursor, 60);
    draw();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("games-scrollbar.png")));
}

TEST_F(MainScreenTest, TurnedForARotatedMonitor) {
    start(true, kInfoFull, kCount, 1);
    draw();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("full-turned.png")));
}

TEST_F(MainScreenTest, ShotAndName) {
    start(true, kInfoShotName);
    picture();
    draw();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("shot-and-name.png")));
}

// The window's close button ends the loop with a final exit from any state,
// here with the message box up.
TEST_F(MainScreenTest, TheCloseButtonEndsTheLoopWithAFinalExit) {
    start(true, kInfoShotOnly);
    browsePass();
    showMessage("A message", "");
    browsePass();
    EXPECT_FALSE(browse.endRequested);
    vid::queueCloseRequest();
    browsePass();
    EXPECT_TRUE(browse.endRequested);
    EXPECT_EQ(browse.exitKind, kFinalExit);
    closeMessageBox();
}

// The loop passes once a BIOS tick: Down held for a second (91 counts) is
// 18 passes; with autorepeat 5 the first moves, 2 to 5 wait, 6 to 18 move.
TEST_F(MainScreenTest, DownHeldForASecondMovesFourteenRows) {
    start(true, kInfoFull, 6 * kCount);
    settings.autorepeat = 5;
    listCursor = 0;
    browsePass(); // nothing down yet
    inp::virtualKey(0x50);
    int64_t start = dos::clockTicks();
    int passes = 0;
    while (dos::clockTicks() - start < 90) { // 18 ticks of the second's 18.2
        browsePass();
        ++passes;
    }
    inp::virtualKey(0xD0);
    EXPECT_EQ(passes, 18);
    EXPECT_EQ(listCursor, 14);
    prepareLoop();
}

// While a direction is held (its repeat held back too) the picture stays
// behind; once it is let go the picture and `lastgame` follow the cursor.
TEST_F(MainScreenTest, ThePictureFollowsTheCursorWhenItStops) {
    start(true, kInfoFull);
    settings.autorepeat = 5;
    browsePass();
    EXPECT_EQ(settings.lastgame[0], 3);
    inp::virtualKey(0x50); // Down pressed: the cursor moves
    browsePass();
    EXPECT_EQ(listCursor, 4);
    browsePass(); // still held, the repeat held back
    browsePass();
    EXPECT_EQ(listCursor, 4);
    EXPECT_EQ(settings.lastgame[0], 3);
    inp::virtualKey(0xD0); // released
    browsePass();
    browsePass(); // an idle pass
    EXPECT_EQ(settings.lastgame[0], 4);
}

// Start 2 opens the control menu (given a screen here) for the cursor's
// game; with the menu locked it does nothing, the lock being the only change.
TEST_F(MainScreenTest, StartTwoIsShutOnlyByTheLock) {
    for (int locked : {0, 1}) {
        start(true, kInfoShotOnly);
        uiStates[kStateControlMenu] = {[] {}, nullptr, nullptr};
        settings.menulocked = locked;
        browse.controlMenuGame = -1;
        browsePass();
        inp::virtualKey(0x03); // 2 down
        browsePass();
        inp::virtualKey(0x83);
        browsePass();
        EXPECT_EQ(uiState, locked ? kStateMainList : kStateControlMenu) << locked;
        EXPECT_EQ(browse.controlMenuGame, locked ? -1 : 3) << locked;
    }
    uiStates[kStateControlMenu] = {};
}

// At Christmas an idle menu is not drawn again on every pass: the snow goes
// on falling over the last frame, one step and one frame shown per pass.
TEST_F(MainScreenTest, IdleSnowFallsOverTheLastFrame) {
    dos::useTestClock(2026, 12, 24, 12, 0, 0);
    start(true, kInfoFull);
    startup.christmas = true;
    snowInit();
    static int draws;
    draws = 0;
    uiStates[kStateMainList].draw = [] {
        ++draws;
        drawMainScreen();
    };
    for (int i = 0; i < 200; ++i) // past the second after the start
        browsePass();
    int drawn = draws, shown = framesPresented;
    std::vector<uint8_t> before = surface.frame;
    for (int i = 0; i < 18; ++i) // a second: 18 ticks of the clock
        browsePass();
    EXPECT_LE(draws - drawn, 2); // once a second
    EXPECT_GE(framesPresented - shown, 18);
    EXPECT_NE(surface.frame, before); // the snow moved
    // no trails: the flakes of the earlier steps are gone
    int flakes = 0;
    for (size_t p = 0; p < before.size(); ++p)
        flakes += surface.frame[p] != before[p];
    EXPECT_LE(flakes, 600);
    startup.christmas = false;
    prepareLoop(); // the main list's own screen again
}

// The pointer drawn over an idle menu moves with the mouse at once, not on
// the next once-a-second redraw.
TEST_F(MainScreenTest, APointerMoveRedrawsAnIdleMenu) {
    start(true, kInfoFull);
    static int draws;
    draws = 0;
    uiStates[kStateMainList].draw = [] { ++draws; };
    for (int i = 0; i < 200; ++i) // past the second after the start
        browsePass();
    int drawn = draws;
    for (int i = 0; i < 200 && draws == drawn; ++i) // until the once-a-second redraw
        browsePass();
    drawn = draws;
    browsePass();
    EXPECT_EQ(draws, drawn); // idle: not drawn again
    pointerX += 10;
    browsePass();
    EXPECT_EQ(draws, drawn + 1);
    pointerX -= 10;
    prepareLoop();
}

// The picture-only forms draw no window, so none is current for the mouse.
TEST_F(MainScreenTest, PictureOnlyFormsLeaveNoWindowCurrent) {
    for (int form : {kInfoShotOnly, kInfoShotName}) {
        start(true, kInfoFull);
        draw();
        EXPECT_NE(currentWindow.window, nullptr);
        settings.information = kBaseInformation + form;
        draw();
        EXPECT_EQ(currentWindow.window, nullptr) << form;
    }
}

// A window opened from the control menu closes back to it, even when the
// same window was opened from the main list before.
TEST_F(MainScreenTest, AWindowReturnsToWhereItWasOpenedFrom) {
    start(true, kInfoFull);
    for (int s : {kStateGameInfo, kStateControlMenu, kStateGameCustomList, kStateEmulatorMenu,
                  kStateCustomListChoice})
        uiStates[s].draw = [] {};
    for (int s :
         {kStateGameInfo, kStateGameCustomList, kStateEmulatorMenu, kStateCustomListChoice}) {
        openedFromMainList[s] = true;
        uiState = kStateControlMenu;
        ASSERT_TRUE(enterState(s));
        returnFromWindow(s);
        EXPECT_EQ(uiState, kStateControlMenu) << s;
        uiState = kStateMainList;
        ASSERT_TRUE(enterState(s));
        openedFromMainList[s] = true; // as the main list's handler marks it
        returnFromWindow(s);
        EXPECT_EQ(uiState, kStateMainList) << s;
    }
    for (int s : {kStateGameInfo, kStateControlMenu, kStateGameCustomList, kStateEmulatorMenu,
                  kStateCustomListChoice})
        uiStates[s].draw = nullptr;
}

// "S.S.Only": nothing is drawn, but the actions still move the cursor.
TEST_F(MainScreenTest, ShotOnlyMovesTheCursorWithoutTheList) {
    start(true, kInfoShotOnly);
    browsePass(); // the first pass: nothing down
    inp::virtualKey(0x50);
    browsePass();
    inp::virtualKey(0xD0);
    browsePass();
    EXPECT_EQ(listCursor, 4);
    for (uint8_t p : surface.frame)
        ASSERT_EQ(p, settings.backcolour);
}

// The Center Screen through the loop's passes: entered as the control menu's
// entry enters it, the chart behind it, Left moves the shown picture 8
// pixels left (one step of the retrace start), Start 2 leaves it, and the
// place reached is what the settings file keeps.
bool stripedChart(const char*) {
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.backdrop[size_t(y) * surface.width + x] = uint8_t(100 + (x / 4 + y / 8) % 8);
    for (int i = 0; i < 8; ++i) {
        surface.picturePalette[(100 + i) * 3] = uint8_t(8 * i);
        surface.picturePalette[(100 + i) * 3 + 1] = uint8_t(63 - 8 * i);
        surface.picturePalette[(100 + i) * 3 + 2] = 20;
    }
    return true;
}

TEST_F(MainScreenTest, CenterScreenMovesThePictureAndTheSettingsKeepIt) {
    start(false, kInfoShotOnly);
    picture();
    std::vector<uint8_t> gamePicture = surface.backdrop;
    TestChartLoader before = testChartLoader;
    testChartLoader = stripedChart;
    settings.centerx = 0;
    settings.centery = 0;
    browsePass();
    ASSERT_TRUE(enterState(kStateCentre));
    auto shownNow = [] {
        vid::ShownFrame f;
        EXPECT_TRUE(vid::lastFrame(&f));
        return std::vector<uint8_t>(f.pixels, f.pixels + size_t(f.width) * f.height);
    };
    browsePass();
    std::vector<uint8_t> chart = shownNow();
    EXPECT_EQ(chart[5], surface.backdrop[5]); // the chart is shown
    inp::virtualKey(0x4B);                    // Left
    browsePass();
    inp::virtualKey(0xCB);
    browsePass();
    browsePass();
    EXPECT_EQ(settings.centerx, 1);
    EXPECT_EQ(settings.centery, 0);
    std::vector<uint8_t> moved = shownNow();
    for (int y = 0; y < 120; y += 3) // above the texts
        for (int x = 0; x < 312; ++x)
            ASSERT_EQ(moved[size_t(y) * 320 + x], chart[size_t(y) * 320 + x + 8]) << x << "," << y;
    inp::virtualKey(0x03); // Start 2
    browsePass();
    inp::virtualKey(0x83);
    browsePass();
    // back to the control menu, or the main list without one
    EXPECT_EQ(uiState, stateIsBuilt(kStateControlMenu) ? kStateControlMenu : kStateMainList);
    EXPECT_TRUE(surface.backdrop == gamePicture); // the game's picture is back
    ASSERT_EQ(saveSettings(titleText, "talvoren.cfg"), 0);
    EXPECT_EQ(tlvtest::settingInFile(readFile("talvoren.cfg"), "centerx"), "1");
    EXPECT_EQ(tlvtest::settingInFile(readFile("talvoren.cfg"), "centery"), "0");
    testChartLoader = before;
}

} // namespace
