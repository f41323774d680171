// The popup menus (control menu, emulator menu, custom-list menus), the
// help and document viewers and the windows of a change of emulator and of
// a rebuilt game list: their entries and what they do, driven through the
// browse loop, and golden frames in tests/frontend/startup/golden/
// (TLV_REGENERATE_GOLDEN=1 rewrites them; look at every one before
// committing it).
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/rebuild.h"
#include "frontend/display/menudrawing.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/viewers.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/launch/reload.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/mainscreen.h"
#include "frontend/startup/menuactions.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kGames[][2] = {
    {"ASTROBL", "Astro Blaster"}, {"BRICKOUT", "Brick Out"},    {"DIGDOWN", "Dig Down"},
    {"FOOTY88", "Footy '88"},     {"FROGGO", "Froggo"},         {"TOWERUP", "Tower Up"},
    {"VECWARS", "Vector Wars"},   {"WIZQUEST", "Wizard Quest"},
};
constexpr int kCount = sizeof kGames / sizeof kGames[0];

// Set-1 make codes of the default keys.
constexpr uint8_t kKeyEsc = 0x01, kKey1 = 0x02, kKey2 = 0x03, kKeyQ = 0x10, kKeyS = 0x1F,
                  kKeyDown = 0x50, kKeyUp = 0x48, kKeyRight = 0x4D;

class MenusTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setenv("TALVOREN_VIDEO", "headless", 1);
        tlvtest::startDisplay(false, 0, 0);
        tlvtest::useBuiltInMame();
        settings.vga640x480 = 0;
        settings.savertime = 0;
        settings.information = kBaseInformation + int(kInfoGames);
        applySettingsLine("explodewin=0");
        emptyViewerText();
        menuSelections = MenuSelections();
        fillCatalogue(kCount);
        listCursor = 2;
        settings.offset[0] = 0;
        clearKeyStates();
        installKeyboardHook();
        prepareLoop();
    }
    void TearDown() override {
        removeKeyboardHook();
        uiState = kStateBrowse;
        emulatorCount = 1;
        settings.curremu = 0;
        TempDirTest::TearDown();
    }
    static void fillCatalogue(int count) {
        for (int i = 0; i < count; ++i) {
            GameEntry& g = gameCatalogue[i];
            g = GameEntry();
            std::strcpy(g.name, kGames[i % kCount][0]);
            std::strcpy(g.description, kGames[i % kCount][1]);
        }
        catalogueCount = count;
    }
    // A second emulator (its games are zip archives in c:\console), beside MAME.
    void addConsole() {
        writeFile("console.app", "name=Console\npath=c:\\console\nzipfiles=1\ndirectories=0\n"
                                 "descfile=console.nms\nupdate=names.sh\nreadmefile=readme.txt\n");
        writeFile("console.nms", "Brick Out|brickout\r\nFroggo|froggo\r\n");
        writeFile("console/brickout.zip", "z");
        writeFile("console/froggo.zip", "z");
        ASSERT_EQ(loadEmulatorDefs(), 2);
    }
    // More emulators than the emulator menu shows (textRows 22: listRows 19, 13 rows).
    void manyEmulators(int n) {
        for (int i = 1; i < n; ++i) {
            emulators[i] = emulators[0];
            std::snprintf(emulators[i].name, sizeof emulators[i].name, "Emulator %02d", i);
        }
        emulatorCount = n;
    }
    // The state's screen as a pass draws it, presented.
    static void drawState(int state, bool opening = false) {
        uiState = state;
        browse.opening = opening;
        clearFrame();
        if (uiStates[state].overMainScreen) drawMainScreen();
        uiStates[state].draw();
        presentFrame();
    }
    // A key pressed for a pass and let go for another.
    static void tap(uint8_t key) {
        inp::virtualKey(key);
        browsePass();
        inp::virtualKey(static_cast<uint8_t>(key | 0x80));
        browsePass();
    }
    // The control menu, opened with Start 2 on the main list.
    void openControlMenuWithStartTwo() {
        browsePass();
        tap(kKey2);
        ASSERT_EQ(uiState, kStateControlMenu);
        ASSERT_EQ(browse.controlMenuGame, 2);
    }
    // Moves the control menu's cursor to entry `index` from the top.
    static void selectEntry(int index) {
        for (int i = 0; i < index; ++i)
            tap(kKeyDown);
        ASSERT_EQ(menuSelections.control, index);
    }
    static int pixel(int x, int y) { return surface.frame[size_t(y) * surface.width + x]; }
    // Whether any pixel of the main-font cells (col .. col + cols - 1, row) has the colour.
    static bool colourInCells(int col, int row, int cols, int colour) {
        CellPlace a = placeCell(col, row, 1), b = placeCell(col + cols - 1, row, 1);
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < b.x + b.width; ++x)
                if (pixel(x, y) == colour) return true;
        return false;
    }
    static std::string golden(const char* name) {
        return std::string("frontend/startup/golden/") + name;
    }
};

// The entries of the two menus and the translation of the cursor: MAME
// has "Game Info" and "Check ROMS", any other emulator "Update Game Names"
// as its seventh entry instead.
TEST_F(MenusTest, TheControlMenuHasFourteenEntriesForMameAndThirteenForOthers) {
    ControlEntry shown[kControlEntries];
    ASSERT_EQ(controlMenuEntries(true, shown), 14);
    ASSERT_EQ(controlMenuEntries(false, shown), 13);
    struct Case {
        bool mame;
        int selected;
        const char* name;
    } cases[] = {
        {true, 0, "Game Config"},    {true, 1, "Game Info"},          {true, 2, "Check ROMS"},
        {true, 6, "Default Config"}, {true, 8, "File Menu"},          {true, 13, "Exit Talvoren"},
        {false, 1, "Emu Info"},      {false, 6, "Update Game Names"}, {false, 7, "File Menu"},
        {false, 11, "Change Emu"},   {false, 12, "Exit Talvoren"}};
    for (const Case& c : cases)
        EXPECT_STREQ(controlEntryName(controlMenuEntryAt(c.selected, c.mame)), c.name)
            << c.mame << " " << c.selected;
    EXPECT_EQ(controlMenuEntryAt(13, false), kControlEntries);
    EXPECT_EQ(controlMenuEntryAt(-1, true), kControlEntries);
}

TEST_F(MenusTest, ControlMenuForMame) {
    browse.controlMenuGame = listCursor;
    drawState(kStateControlMenu);
    // the cursor bar on entry 0: row 4 from column 2, 19 cells; "Game
    // Config" in `forecolour` under it
    EXPECT_TRUE(colourInCells(2, 4, 19, settings.cursorcolour));
    EXPECT_FALSE(colourInCells(2, 5, 19, settings.cursorcolour));
    EXPECT_TRUE(colourInCells(2, 4, 11, settings.forecolour));
    // "Talvoren Config" (entry 7, row 11) in `extracolour`
    EXPECT_TRUE(colourInCells(2, 11, 15, settings.extracolour));
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("control-menu-mame.png")));
}

TEST_F(MenusTest, ControlMenuForMameWithAnEmptyView) {
    catalogueCount = 0;
    drawState(kStateControlMenu);
    // the five entries that need a game in `discolour` (rows 4 to 8), the
    // sixth ("Display Custom List") in `forecolour`
    for (int row = 4; row <= 8; ++row) {
        EXPECT_TRUE(colourInCells(2, row, 19, settings.discolour)) << row;
        EXPECT_FALSE(colourInCells(2, row, 19, settings.forecolour)) << row;
    }
    EXPECT_TRUE(colourInCells(2, 9, 19, settings.forecolour));
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("control-menu-mame-empty.png")));
}

TEST_F(MenusTest, ControlMenuForAnotherEmulator) {
    addConsole();
    settings.curremu = 1;
    fillCatalogue(2);
    drawState(kStateControlMenu);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("control-menu-other.png")));
}

TEST_F(MenusTest, ControlMenuForAnotherEmulatorWithAnEmptyView) {
    addConsole();
    settings.curremu = 1;
    catalogueCount = 0;
    drawState(kStateControlMenu);
    // "Game Config", "Emu Info" and "Move to Custom List" (rows 4 to 6)
    for (int row = 4; row <= 6; ++row) {
        EXPECT_TRUE(colourInCells(2, row, 19, settings.discolour)) << row;
        EXPECT_FALSE(colourInCells(2, row, 19, settings.forecolour)) << row;
    }
    EXPECT_TRUE(colourInCells(2, 7, 19, settings.forecolour));
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("control-menu-other-empty.png")));
}

// Start 2 opens the menu on its first entry each time; Start 2 closes it.
TEST_F(MenusTest, StartTwoOpensTheMenuOnItsFirstEntryAndClosesIt) {
    openControlMenuWithStartTwo();
    selectEntry(3);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateMainList);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateControlMenu);
    EXPECT_EQ(menuSelections.control, 0);
    tap(kKeyEsc); // the close key of windows
    EXPECT_EQ(uiState, kStateMainList);
    EXPECT_FALSE(browse.endRequested);
}

// With an empty view the entries that need a game do nothing; "Emu Info"
// still opens the document. Entries whose screens are not built yet open
// nothing either.
TEST_F(MenusTest, EntriesThatNeedAGameDoNothingWithAnEmptyView) {
    writeFile("mame/readme.txt", "The stand-in MAME.\n");
    std::strcpy(emulators[0].readmefile, "readme.txt");
    catalogueCount = 0;
    openControlMenuWithStartTwo();
    for (int entry : {0, 1, 2, 4}) {
        menuSelections.control = entry;
        tap(kKey1);
        EXPECT_EQ(uiState, kStateControlMenu) << entry;
    }
    // "Talvoren Config", "File Menu", "Center Screen", "Test Patterns"
    const int later[][2] = {
        {7, kStateConfigPages}, {8, kStateFileMenu}, {9, kStateCentre}, {10, kStateTestPatterns}};
    for (const auto& l : later) {
        menuSelections.control = l[0];
        tap(kKey1);
        EXPECT_EQ(uiState, stateIsBuilt(l[1]) ? l[1] : kStateControlMenu) << l[0];
        uiState = kStateControlMenu;
    }
    menuSelections.control = 3; // "Emu Info"
    tap(kKey1);
    EXPECT_EQ(uiState, kStateEmulatorDocument);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateControlMenu);
}

TEST_F(MenusTest, ExitTalvorenEndsTheLoopWithAFinalExit) {
    openControlMenuWithStartTwo();
    menuSelections.control = 13;
    tap(kKey1);
    EXPECT_TRUE(browse.endRequested);
    EXPECT_EQ(browse.exitKind, kFinalExit);
}

TEST_F(MenusTest, EmulatorMenuWithAScrollBar) {
    manyEmulators(16);
    ASSERT_EQ(listRows, 19);
    settings.curremu = 14;
    enterState(kStateEmulatorMenu);
    // 16 emulators, 13 rows: emulator 14 is the last row, 2 the first
    EXPECT_EQ(menuSelections.emulator, 14);
    EXPECT_EQ(menuSelections.emulatorFirst, 2);
    EXPECT_EQ(emulatorMenuRows(), 13);
    browse.controlMenuGame = listCursor;
    drawState(kStateEmulatorMenu);
    // the cursor bar on row 6 + 12, 16 cells from column 3
    EXPECT_TRUE(colourInCells(3, 18, 16, settings.cursorcolour));
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("emulator-menu-scrollbar.png")));
}

// Long names stay on the cursor bar (16 cells from column 3): right of it
// the scroll bar and the frame are drawn as they are with no names at all.
TEST_F(MenusTest, LongEmulatorNamesStopAtTheCursorBar) {
    manyEmulators(17);
    auto name = [](const char* text) {
        for (int i = 0; i < emulatorCount; ++i)
            std::snprintf(emulators[i].name, sizeof emulators[i].name, "%s", text);
    };
    auto rightOfTheBar = [] {
        CellPlace first = placeCell(3 + 16, 6, 1), last = placeCell(3, 6 + 12, 1);
        std::vector<uint8_t> out;
        for (int y = first.y; y < last.y + last.height; ++y)
            for (int x = first.x; x < surface.width; ++x)
                out.push_back(surface.frame[size_t(y) * surface.width + x]);
        return out;
    };
    settings.curremu = 0;
    enterState(kStateEmulatorMenu);
    name("");
    drawState(kStateEmulatorMenu);
    std::vector<uint8_t> none = rightOfTheBar();
    name("An Emulator Name18");
    drawState(kStateEmulatorMenu);
    EXPECT_TRUE(colourInCells(3, 7, 16, settings.forecolour));
    EXPECT_TRUE(rightOfTheBar() == none);
}

// The first shown emulator is worked out at every opening: after a menu of
// 16 emulators on emulator 14, one of three emulators starts at the top.
TEST_F(MenusTest, TheEmulatorMenusFirstRowIsWorkedOutAtEachOpening) {
    manyEmulators(16);
    settings.curremu = 14;
    enterState(kStateEmulatorMenu);
    EXPECT_EQ(menuSelections.emulatorFirst, 2);
    emulatorCount = 3;
    settings.curremu = 1;
    enterState(kStateEmulatorMenu);
    EXPECT_EQ(menuSelections.emulator, 1);
    EXPECT_EQ(menuSelections.emulatorFirst, 0);
}

TEST_F(MenusTest, CustomListMenusWithTheirCounts) {
    EmulatorDef& e = emulators[0];
    std::strcpy(e.customListNames[1], "Shooters");
    std::strcpy(e.customListNames[3], "Puzzle Classics");
    const int counts[kCustomLists] = {120, 14, 0, 3, 0, 0, 7, 0};
    for (int l = 0; l < kCustomLists; ++l)
        e.classCounts[l][0] = counts[l];
    enterState(kStateCustomListChoice);
    drawState(kStateCustomListChoice);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("custom-list-choice.png")));
    enterState(kStateGameCustomList, true); // from the main list: no control menu behind
    menuSelections.customList = 3;
    drawState(kStateGameCustomList);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("game-custom-list.png")));
    // with copies on every list counts the games of list 0
    applySettingsLine("customiscopy0=1");
    for (int l = 0; l < kCustomLists; ++l)
        EXPECT_EQ(customListGames(l), 120) << l;
    applySettingsLine("customiscopy0=0");
    EXPECT_EQ(customListGames(1), 14);
}

// Opened from the main list with the current list under the cursor, run
// leaves the choice open; the close key leaves it, back to the main list.
TEST_F(MenusTest, ChoosingTheListShownKeepsTheChoiceOpen) {
    browsePass();
    tap(0x0A); // 9: the custom list choice
    ASSERT_EQ(uiState, kStateCustomListChoice);
    EXPECT_EQ(menuSelections.customList, 0);
    tap(kKey1);
    EXPECT_EQ(uiState, kStateCustomListChoice);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateMainList);
}

// "Game is in List:" from the main list starts on the game's own list;
// from the control menu on the list shown. Choosing the list shown goes
// back to the main list without a change.
TEST_F(MenusTest, TheGamesListMenuStartsWhereItWasOpenedFrom) {
    applySettingsLine("customiscopy0=1"); // the view holds games of every list
    setGameList(gameCatalogue[2], 5);
    browsePass();
    tap(kKeyS);
    ASSERT_EQ(uiState, kStateGameCustomList);
    EXPECT_EQ(menuSelections.customList, 5);
    tap(kKey2);
    ASSERT_EQ(uiState, kStateMainList);
    openControlMenuWithStartTwo();
    selectEntry(4); // "Move to Custom List"
    tap(kKey1);
    ASSERT_EQ(uiState, kStateGameCustomList);
    EXPECT_EQ(menuSelections.customList, 0);
    tap(kKey1);
    EXPECT_EQ(uiState, kStateMainList);
    EXPECT_EQ(gameList(gameCatalogue[2]), 5);
    applySettingsLine("customiscopy0=0");
}

// ---- help ----

class HelpTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        // screen 10's section stands before 1's: help for screen 1 takes it
        writeFile("talvoren.hlp", "A file of help.\n"
                                  "@0\n+The Game List\n%Start 1   Play\nA plain line\n"
                                  "@10\nThe ROM check\n"
                                  "@1\nThe file menu\n"
                                  "@9\n+The Control Menu\n%Up / Down   Choose an entry\n"
                                  "%Start 1     Open it\n%Start 2     Close the menu\n"
                                  "Greyed entries need a game in the list.\n"
                                  "This line is longer than forty-eight characters and goes on.\n"
                                  "@11\n");
    }
};

TEST_F(HelpTest, SectionsAreFoundByTheFirstLineThatHoldsTheMarker) {
    ASSERT_TRUE(loadHelpSection(kHelpFile, 9, 49, 16));
    EXPECT_EQ(viewerText.lines, 7);
    // 48 characters a line: the long one goes on as the next line
    EXPECT_NE(
        viewerText.text.find("\nThis line is longer than forty-eight characters \nand goes on."
                             "\n"),
        std::string::npos)
        << viewerText.text;
    ASSERT_TRUE(loadHelpSection(kHelpFile, 1, 49, 16));
    EXPECT_EQ(viewerText.text, "The ROM check\n");        // "@10" holds "@1"
    EXPECT_FALSE(loadHelpSection(kHelpFile, 11, 49, 16)); // empty
    EXPECT_FALSE(loadHelpSection(kHelpFile, 12, 49, 16)); // missing
    EXPECT_FALSE(loadHelpSection("nohelp.hlp", 0, 49, 16));
    // at most the lines of a page
    ASSERT_TRUE(loadHelpSection(kHelpFile, 9, 49, 3));
    EXPECT_EQ(viewerText.lines, 3);
}

// The cabinet's own help: every screen that opens help has its section,
// whole on a page of 320x200 (16 lines of 48 characters), and the File
// Menu's says what its items do.
TEST_F(HelpTest, TheShippedHelpHasAWholePageForEveryScreen) {
    writeFile("talvoren.hlp", tlvtest::sourceFile("demo/template/talvoren.hlp"));
    for (int state : {0, 1, 5, 9, 11, 12, 13, 14, 17, 20}) {
        ASSERT_TRUE(loadHelpSection(kHelpFile, state, 200, 100)) << state;
        int lines = viewerText.lines;
        EXPECT_LE(lines, 16) << state;
        ASSERT_TRUE(loadHelpSection(kHelpFile, state, 49, 16)) << state;
        EXPECT_EQ(viewerText.lines, lines) << state << ": a line wider than the page";
    }
    ASSERT_TRUE(loadHelpSection(kHelpFile, kStateFileMenu, 49, 16));
    for (const char* item :
         {"Add ROMS to", "Update", "UPDATE.BAT", "Make Screen Shots", "zip archive"})
        EXPECT_NE(viewerText.text.find(item), std::string::npos) << item << viewerText.text;
    EXPECT_EQ(viewerText.text.find("Choose the files"), std::string::npos) << viewerText.text;
}

TEST_F(HelpTest, HelpPage) {
    browse.helpReturnState = kStateControlMenu;
    drawState(kStateHelp);
    ASSERT_EQ(uiState, kStateHelp);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("help-control-menu.png")));
}

// Help pressed in the control menu shows its section and closes back to
// it; in the message box it does nothing.
TEST_F(HelpTest, HelpFromTheControlMenuReturnsToIt) {
    openControlMenuWithStartTwo();
    selectEntry(2);
    tap(kKeyQ);
    ASSERT_EQ(uiState, kStateHelp);
    EXPECT_EQ(viewerText.section, kStateControlMenu);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateControlMenu);
    EXPECT_EQ(menuSelections.control, 2);
    showMessage("A message", "");
    browsePass();
    tap(kKeyQ);
    EXPECT_EQ(uiState, kStateMessage);
    closeMessageBox();
}

// A cabinet without a help file of its own shows the one installed with the
// shared data.
TEST_F(HelpTest, WithoutItsOwnHelpTheCabinetShowsTheInstalledOne) {
    std::remove(path("talvoren.hlp").c_str());
    writeFile("data/talvoren.hlp", "@9\nThe installed help\n");
    setenv("TALVOREN_DATA", path("data").c_str(), 1);
    browse.helpReturnState = kStateControlMenu;
    drawState(kStateHelp);
    unsetenv("TALVOREN_DATA");
    EXPECT_EQ(uiState, kStateHelp);
    EXPECT_EQ(viewerText.text, "The installed help\n");
}

// A screen without a section closes help at once, with no window.
TEST_F(HelpTest, AScreenWithoutHelpClosesItAtOnce) {
    manyEmulators(3);
    enterState(kStateEmulatorMenu); // "@11" is empty
    browsePass();
    tap(kKeyQ);
    EXPECT_EQ(uiState, kStateEmulatorMenu);
}

// ---- the emulator's document ----

class DocumentTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        std::strcpy(emulators[0].readmefile, "readme.txt");
    }
    void writeDocument(int lines) {
        std::string text = "The stand-in MAME\tignored after the tab\n\n";
        for (int i = 1; i <= lines; ++i)
            text += "Line " + std::to_string(i) + " of the document, a few words long.\n";
        writeFile("mame/readme.txt", text);
    }
};

TEST_F(DocumentTest, DocumentPage) {
    writeDocument(40);
    enterState(kStateEmulatorDocument);
    drawState(kStateEmulatorDocument);
    ASSERT_EQ(uiState, kStateEmulatorDocument);
    // a tab ends its line; each line then ends with the break mark
    EXPECT_EQ(viewerText.text.rfind("The stand-in MAME^^Line 1 of", 0), 0u) << viewerText.text;
    EXPECT_EQ(viewerText.lines, 41); // the empty line takes no row
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("document-page.png")));
}

// Up and down by a line, left and right by a page (status row 22 less 6:
// 16 lines), kept between 0 and the last page.
TEST_F(DocumentTest, ScrollingStaysInsideTheDocument) {
    writeDocument(40);
    openControlMenuWithStartTwo();
    selectEntry(3);
    tap(kKey1);
    ASSERT_EQ(uiState, kStateEmulatorDocument);
    browsePass();
    tap(kKeyDown);
    EXPECT_EQ(viewerText.scroll, 1);
    tap(kKeyUp);
    tap(kKeyUp);
    EXPECT_EQ(viewerText.scroll, 0);
    tap(kKeyRight);
    EXPECT_EQ(viewerText.scroll, 16);
    tap(kKeyRight);
    EXPECT_EQ(viewerText.scroll, 41 - 16);
    tap(kKey2);
    EXPECT_EQ(uiState, kStateControlMenu);
}

TEST_F(DocumentTest, AShortDocumentDoesNotScroll) {
    writeDocument(3);
    enterState(kStateEmulatorDocument);
    browsePass();
    tap(kKeyDown);
    tap(kKeyRight);
    EXPECT_EQ(viewerText.scroll, 0);
}

TEST_F(DocumentTest, AMissingDocumentClosesTheViewerAtOnce) {
    openControlMenuWithStartTwo();
    selectEntry(3);
    tap(kKey1);
    browsePass();
    EXPECT_EQ(uiState, kStateControlMenu);
}

// ---- the windows of a change of emulator and of a rebuilt list ----

TEST_F(MenusTest, ChangeEmuWindow) {
    addConsole();
    drawState(kStateMainList);
    changeEmulator(1);
    EXPECT_EQ(currentSlot(), 1);
    EXPECT_EQ(catalogueCount, 2);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("change-emu.png")));
}

// The rebuild searches the disk again (whatever `instantstart` says) and
// starts at the top of the list; its window is shown meanwhile.
TEST_F(MenusTest, ReloadingGameListWindow) {
    addConsole();
    changeEmulator(1);
    listCursor = 1;
    settings.offset[1] = 1;
    writeFile("console/digdown.zip", "z");
    writeFile("console.nms", "Brick Out|brickout\r\nDig Down|digdown\r\nFroggo|froggo\r\n");
    applySettingsLine("instantstart=1");
    drawState(kStateMainList);
    EXPECT_EQ(reloadGameList(true), 3);
    EXPECT_EQ(catalogueCount, 3);
    EXPECT_EQ(listCursor, 0);
    EXPECT_EQ(settings.offset[1], 0);
    EXPECT_EQ(settings.lastgame[1], -1);
    EXPECT_EQ(surface.frame.size(), size_t(surface.size));
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("reloading-game-list.png")));
    applySettingsLine("instantstart=0");
}

// "Update Game Names" without its program says so; a program that fails is
// a read error; one that works gives the names it wrote.
TEST_F(MenusTest, UpdateGameNames) {
    addConsole();
    changeEmulator(1);
    uiState = kStateControlMenu;
    updateGameNames();
    EXPECT_EQ(uiState, kStateMessage);
    EXPECT_EQ(errorWindowText[0], "Error Updating Games");
    EXPECT_EQ(errorWindowText[1], "Can't Find 'names.sh'");
    closeMessageBox();
    writeFile("names.sh", "#!/bin/sh\nexit 3\n");
    chmod(path("names.sh").c_str(), 0700);
    updateGameNames();
    EXPECT_EQ(uiState, kStateMessage);
    EXPECT_EQ(errorWindowText[1], "Or File Not Found");
    closeMessageBox();
    writeFile("names.sh", "#!/bin/sh\n[ -d \"$1\" ] || exit 1\n"
                          "printf 'Brick Out (New)|brickout\\r\\nFroggo II|froggo\\r\\n' > "
                          "console.nms\n");
    updateGameNames();
    EXPECT_EQ(uiState, kStateControlMenu);
    ASSERT_EQ(catalogueCount, 2);
    EXPECT_STREQ(gameCatalogue[0].description, "Brick Out (New)");
    EXPECT_STREQ(gameCatalogue[1].description, "Froggo II");
}

} // namespace
