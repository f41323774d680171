// The option window and the configuration pages: the editing rules, the
// items of the pages and their conditions, where closing puts the values,
// the watchers that rebuild a page, the page list's rebuild of the game
// list, and golden frames in tests/frontend/startup/golden/.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/menudrawing.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/launch/reload.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/configpages.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/mainscreen.h"
#include "frontend/startup/menuactions.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The order matters: tests address games by catalogue index, so index 2 is Dig Down. Brick Out and
// Froggo also appear in the description file that addConsole writes.
const char* const kGames[][2] = {{"ASTROBL", "Astro Blaster"}, {"BRICKOUT", "Brick Out"},
                                 {"DIGDOWN", "Dig Down"},      {"FOOTY88", "Footy '88"},
                                 {"FROGGO", "Froggo"},         {"TOWERUP", "Tower Up"}};
constexpr int kCount = sizeof kGames / sizeof kGames[0];

constexpr uint8_t kKeyAlt = 0x38; // kp1butt2: a step up

// Most of what the tests touch is global (settings, catalogue, item table, UI state), so each test
// gets its starting point from SetUp, and TearDown puts back the emulator choice. The helpers
// drive the option window directly with press, or through the whole loop with browsePass.
class ConfigPagesTest : public tlvtest::TempDirTest {
  protected:
    // The base class goes first because the files the tests write live in its directory. The
    // headless video setting has to be in the environment before start opens the display; the
    // fixed clock keeps the time from varying between runs.
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setenv("TALVOREN_VIDEO", "headless", 1);
        start(false);
    }
    // Brings display, settings, menus and catalogue to a known state in the given resolution.
    // SetUp runs it in low resolution; a test may call it again to change over to 640x480, which
    // throws away what it had put into startup, the menu selections and the catalogue.
    void start(bool hires) {
        tlvtest::startDisplay(hires, 0, 0);
        tlvtest::useBuiltInMame();
        settings.vga640x480 = hires ? 1 : 0;
        settings.savertime = 0;
        // Choice settings hold the base of their text group plus the number of the choice, not the
        // bare number. The same form returns below as kBaseCustomList + 8.
        settings.information = kBaseInformation + int(kInfoGames);
        // In memory 0 means on for this setting, as the yes/no test below shows, so assigning 0 to
        // the field would switch the effect on.
        applySettingsLine("explodewin=0");
        startup = StartupState();
        menuSelections = MenuSelections();
        resolveJoystickActions();
        fillSettingOptionLists(); // as the start-up does
        loadOptionDefs();         // no mame.dat: no options, no value texts
        loadOptionValues();
        for (int i = 0; i < kCount; ++i) {
            // The whole entry is replaced before it is filled, so own option values and the dirty
            // mark left by an earlier test cannot leak into this one.
            GameEntry& g = gameCatalogue[i];
            g = GameEntry();
            std::strcpy(g.name, kGames[i][0]);
            std::strcpy(g.description, kGames[i][1]);
        }
        catalogueCount = kCount;
        listCursor = 2;
        settings.offset[0] = 0;
        // Key states are emptied before the hook goes in, so no key held by an earlier test counts
        // as down when prepareLoop and the first pass run.
        clearKeyStates();
        installKeyboardHook();
        prepareLoop();
    }
    // The hook comes out before the state is put back. The emulator count and the current emulator
    // are reset because addConsole and changeEmulator leave a second emulator defined and
    // selected.
    void TearDown() override {
        removeKeyboardHook();
        uiState = kStateBrowse;
        emulatorCount = 1;
        settings.curremu = 0;
        TempDirTest::TearDown();
    }
    // MAME's option menu of the demo cabinet.
    void loadDemoOptions() {
        writeFile("mame.dat", tlvtest::sourceFile("demo/template/mame.dat"));
        loadOptionDefs();
        loadOptionValues();
    }
    // Defines a second emulator with two games. The built-in MAME stays at index 0 and this one
    // gets index 1, which a test selects with changeEmulator(1).
    void addConsole() {
        writeFile("console.app", "name=Console\npath=c:\\console\nzipfiles=1\ndirectories=0\n"
                                 "descfile=console.nms\n");
        writeFile("console.nms", "Brick Out|brickout\r\nFroggo|froggo\r\n");
        writeFile("console/brickout.zip", "z");
        writeFile("console/froggo.zip", "z");
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_EQ(loadEmulatorDefs(), 2);
    }
    // The option window on page p, as the page list opens it.
    static void openPage(int p) {
        uiState = kStateConfigPages;
        // Target and page are set before enterState, because entering the window builds its items
        // from them.
        optionWindowTarget = kOptionsOfPage;
        optionWindow.page = p;
        enterState(kStateOptionWindow);
    }
    // Finds an item by its exact label and gives -1 when the page does not have it, so the same
    // call serves to test that an item is present (>= 0) or absent (-1).
    static int item(const char* label) {
        for (int i = 0; i < settingItemCount; ++i)
            if (!std::strcmp(settingItems[i].label, label)) return i;
        return -1;
    }
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (int i = 0; i < settingItemCount; ++i)
            out.push_back(settingItems[i].label);
        return out;
    }
    // One pass of the window's input with a single action down.
    static bool press(int action) {
        // The actions go straight to the window without the key filter, so every call counts as a
        // fresh press. A negative action gives a pass with nothing down, which still lets the
        // window bring its repeat flag up to date.
        uint8_t a[kKeyActions] = {};
        if (action >= 0) a[action] = 1;
        return editOptionWindow(a);
    }
    static bool select(const char* label) {
        // A missing label leaves -1 as the selection and returns false, which is why many callers
        // wrap this in ASSERT_TRUE before they press anything.
        optionWindow.selected = item(label);
        return optionWindow.selected >= 0;
    }
    static void drawState(int state, bool opening = false) {
        uiState = state;
        browse.opening = opening;
        // Layers are drawn from back to front: a cleared frame, the main screen for states that
        // lie over it, then the state itself. Only after that is the frame presented for
        // comparison.
        clearFrame();
        if (uiStates[state].overMainScreen) drawMainScreen();
        uiStates[state].draw();
        presentFrame();
    }
    static std::string golden(const char* name) {
        return std::string("frontend/startup/golden/") + name;
    }
};

// ---- the editing rules ----

TEST_F(ConfigPagesTest, StepsWrapAtTheEndsAndResetsGiveTheResetValue) {
    enum Action { kDown = kp1butt1, kUp = kp1butt2, kReset = kp1butt3 };
    // Each case sets the setting to start, opens the page, performs one action and expects the
    // result. For example, Saver Time runs from 0 to 360, so a step up from 360 gives 0 and a step
    // down from 0 gives 360.
    struct Case {
        int page;
        const char* label;
        int32_t* setting;
        int32_t start;
        int action;
        int32_t expected;
    } cases[] = {
        {kPageSaver, "Saver Time", &settings.savertime, 360, kUp, 0},
        {kPageSaver, "Saver Time", &settings.savertime, 0, kDown, 360},
        {kPageColours, "Scheme", &settings.scheme, 720, kDown, 723},
        {kPageColours, "Scheme", &settings.scheme, 723, kUp, 720},
        {kPageMain, "Cocktail delay", &settings.cocktaildelay, 0, kDown, 50},
        {kPageDisplay, "Transparency", &settings.transparent, 100, kUp, 0},
        {kPageMain, "Skip Nag Scrns", &settings.skipnag, 0, kUp, 1},
        // the run action steps up too (player 1's Start 1)
        {kPageMain, "Run last game", &settings.startlastgame, 1007, kp1start, 1005},
        // a filter resets to its default, not to the value it had
        {kPageFilters, "Max Coin", &settings.maxslots[0], 2, kReset, 4},
        {kPageFilters, "Max X Res.", &settings.maxxres[0], 320, kReset, 1280},
        // a page item resets to the value of its setting when it was built
        {kPageSounds, "Exit Pitch", &settings.shutdownfreq, 70, kReset, 70},
    };
    for (const Case& c : cases) {
        *c.setting = c.start;
        // The page is opened after the setting is changed, since its items take their value, and
        // on most pages their reset value, from the setting at that moment.
        openPage(c.page);
        ASSERT_TRUE(select(c.label)) << c.label;
        // A reset needs something to undo, so the item is moved first: Exit Pitch goes 70, 71 and
        // back to 70, while Max Coin goes from 2 up a step and then to its default 4.
        if (c.action == kReset) press(kUp);
        EXPECT_TRUE(press(c.action)) << c.label;
        EXPECT_EQ(settingItems[optionWindow.selected].value, c.expected) << c.label;
        // written into the setting at once
        EXPECT_EQ(*c.setting, c.expected) << c.label;
    }
}

TEST_F(ConfigPagesTest, TheRandomActionResetsEveryItem) {
    openPage(kPageSounds);
    // Steps the first three items down by one and leaves item 2, the start-up pitch, selected. The
    // step up at the end of the test therefore lands on it: 50 becomes 51.
    for (int i = 0; i < 3; ++i) {
        optionWindow.selected = i;
        press(kp1butt1);
    }
    EXPECT_EQ(settings.soundvol, 14);
    EXPECT_EQ(settings.startupfreq, 49);
    press(kp2butt1);
    EXPECT_EQ(settings.soundvol, 15);
    EXPECT_EQ(settings.startupvol, 15);
    EXPECT_EQ(settings.startupfreq, 50);
    // with player 2 in control kp2butt1 is the run action: a step up
    settings.playercontrol = 1;
    press(kp2butt1);
    EXPECT_EQ(settings.startupfreq, 51);
    settings.playercontrol = 0;
}

TEST_F(ConfigPagesTest, WideRangesRepeatTheirButtons) {
    openPage(kPageSaver);
    select("Saver Time"); // 0 to 360
    // An empty pass is enough to set the flag, because it follows the range of the selected item
    // and not a key press.
    press(-1);
    EXPECT_TRUE(browse.buttonsRepeat);
    select("Shot Type"); // three texts
    press(-1);
    EXPECT_FALSE(browse.buttonsRepeat);
    // through the loop: Alt held on "Saver Time" steps it on pass 1 and
    // then on every pass from the repeat on (autorepeat 5)
    select("Saver Time");
    // "Shot Type" has just switched the repeat off, so it must be switched on again for "Saver
    // Time" before the loop filters the held key.
    press(-1);
    settings.autorepeat = 5;
    browsePass(); // the first pass holds back keys already down
    // Holds the key down for eight passes. With an autorepeat of 5 the action fires on pass 1 and
    // on 6, 7 and 8, which takes the saver time from 0 to 4.
    inp::virtualKey(kKeyAlt);
    for (int i = 0; i < 8; ++i)
        browsePass();
    // The scan code with bit 7 set is the release of the same key: 0x38 becomes 0xB8. One more
    // pass lets the loop see it.
    inp::virtualKey(kKeyAlt | 0x80);
    browsePass();
    EXPECT_EQ(settings.savertime, 4); // passes 1, 6, 7 and 8
    // closing the window ends the repeat
    closeOptionWindow();
    EXPECT_EQ(uiState, kStateConfigPages);
    EXPECT_FALSE(browse.buttonsRepeat);
}

TEST_F(ConfigPagesTest, AListWithoutItemsIgnoresTheButtons) {
    // The directory has no mame.dat here, so the emulator has no options and the default list
    // comes out empty.
    ASSERT_EQ(optionCount, 0);
    optionWindowTarget = kOptionsDefault;
    enterState(kStateOptionWindow);
    EXPECT_EQ(settingItemCount, 0);
    // Each action must report that nothing changed, and even Down must leave the selection at 0,
    // as there is no row to move to.
    for (int a : {kp1butt1, kp1butt2, kp1butt3, kp2butt1, kdown})
        EXPECT_FALSE(press(a));
    EXPECT_EQ(optionWindow.selected, 0);
    drawState(kStateOptionWindow); // a window of no rows
    closeOptionWindow();
    EXPECT_EQ(uiState, kStateControlMenu);
}

// ---- "Game Config" and "Default Config" ----

TEST_F(ConfigPagesTest, AGameSteppedBackToItsDefaultsLosesItsOwnValues) {
    loadDemoOptions();
    browse.controlMenuGame = 2;
    uiState = kStateControlMenu;
    runControlEntry(kEntryGameConfig);
    ASSERT_EQ(uiState, kStateOptionWindow);
    GameEntry& g = gameCatalogue[2];
    // Opening the window already marks the game as dirty, before any value is stepped.
    EXPECT_EQ(g.dirty, 1);
    ASSERT_TRUE(select("window"));
    // Items, options and the game's own values share one index in this window, so w can be used
    // for all three arrays below.
    const int w = optionWindow.selected;
    const int16_t def = settingItems[w].value;
    press(kp1butt1);
    // The mark for own values follows a comparison with the emulator's values after each step: it
    // is set while any value differs and cleared once all are equal again.
    EXPECT_EQ(g.ownOptions, 1);
    press(kp1butt1); // a choice of two: back where it was
    EXPECT_EQ(settingItems[w].value, def);
    EXPECT_EQ(g.ownOptions, 0);
    press(kp1butt2);
    ASSERT_EQ(g.ownOptions, 1);
    closeOptionWindow();
    EXPECT_EQ(uiState, kStateControlMenu);
    EXPECT_EQ(g.optionValues[w], def == 0 ? 1 : 0);
    // All other values must have been stored too, equal to the emulator's, because a game with own
    // values carries a full set and not just the changed ones.
    for (int i = 0; i < optionCount; ++i)
        if (i != w) {
            EXPECT_EQ(g.optionValues[i], options[i].value) << options[i].key;
        }
    // opened again it starts from the game's values; the emulator's stay
    EXPECT_EQ(options[w].value, def);
    runControlEntry(kEntryGameConfig);
    EXPECT_EQ(settingItems[w].value, g.optionValues[w]);
    // The reset value is the emulator's value, not the game's own, so resetting brings a game back
    // to its defaults.
    EXPECT_EQ(settingItems[w].resetValue, def);
    press(kp2butt1); // all reset
    EXPECT_EQ(g.ownOptions, 0);
    closeOptionWindow();
    EXPECT_EQ(g.ownOptions, 0);
}

TEST_F(ConfigPagesTest, DefaultConfigWritesTheValueFile) {
    loadDemoOptions();
    // Kept so that the last check can show that closing the window really changed the file.
    std::string before = readFile("mame.lfg");
    optionWindowTarget = kOptionsDefault;
    uiState = kStateControlMenu;
    runControlEntry(kEntryDefaultConfig);
    ASSERT_EQ(uiState, kStateOptionWindow);
    ASSERT_TRUE(select("frameskip"));
    const int f = optionWindow.selected;
    press(kp1butt2);
    press(kp1butt2);
    // Unlike the configuration pages, whose items mostly write their setting at each step, this
    // window holds its changes in the items until it closes. Two steps up from 0 then arrive
    // together as 2.
    EXPECT_EQ(options[f].value, 0); // nothing happens before the close
    closeOptionWindow();
    EXPECT_EQ(uiState, kStateControlMenu);
    EXPECT_EQ(options[f].value, 2);
    EXPECT_EQ(loadedOptionValues[f], 2);
    // The stored value becomes the new reset value, so a later reset gives 2 and not the 0 from
    // before.
    EXPECT_EQ(settingItems[f].resetValue, 2);
    EXPECT_NE(readFile("mame.lfg").find("frameskip=2"), std::string::npos) << readFile("mame.lfg");
    EXPECT_NE(readFile("mame.lfg"), before);
}

// ---- the pages ----

TEST_F(ConfigPagesTest, ThePagesOfMameAndOfAnotherEmulator) {
    const std::vector<std::string> mameMain = {
        "Skip Nag Scrns", "Cocktail mode",  "Cocktail delay", "Diagonals",     "Button 1",
        "Button 2",       "Button 3",       "NeoGeo C.List",  "Vector C.List", "Quick Start",
        "ROMless Games",  "Auto Disable",   "Auto Rotate",    "Easy Center",   "Use CRC32's",
        "Run last game",  "FileMenu Drive", "Lock Exit",      "Letter Jump"};
    buildConfigPage(kPageMain);
    EXPECT_EQ(labels(), mameMain);
    EXPECT_STREQ(optionText(kBaseCustomList), "Standard");
    EXPECT_STREQ(optionText(kBaseCustomList + 8), "Don't Move");
    buildConfigPage(kPageSaver);
    EXPECT_EQ(settingItems[item("Saver Type")].maximum, kBaseSavertype + 11);
    EXPECT_STREQ(optionText(kBaseSavertype + 11), "JukeBox");
    EXPECT_GE(item("JBox Delay"), 0);
    buildConfigPage(kPageInformation);
    EXPECT_GE(item("Filters Active"), 0);
    EXPECT_GE(item("Merged ROMs"), 0);
    buildConfigPage(kPageFilters); // what a cabinet does not play, after the 30 filters
    EXPECT_EQ(item("Arcade Only"), 30);
    EXPECT_EQ(item("Hide Mature"), 31);

    addConsole();
    changeEmulator(1);
    buildConfigPage(kPageMain);
    std::vector<std::string> otherMain = mameMain;
    otherMain.erase(otherMain.begin() + 10); // "ROMless Games": MAME's lists alone know them
    otherMain.erase(otherMain.begin() + 7, otherMain.begin() + 9);
    EXPECT_EQ(labels(), otherMain);
    buildConfigPage(kPageSaver);
    EXPECT_EQ(settingItems[item("Saver Type")].maximum, kBaseSavertype + 10);
    EXPECT_STREQ(optionText(kBaseSavertype + 10), "Blank");
    EXPECT_EQ(item("JBox Delay"), -1);
    buildConfigPage(kPageInformation);
    EXPECT_EQ(item("Filters Active"), -1);
    EXPECT_EQ(item("Merged ROMs"), -1); // its definition has no merged sets
    buildConfigPage(kPageFilters);
    EXPECT_EQ(item("Arcade Only"), -1);
}

TEST_F(ConfigPagesTest, TheDisplayPageFollowsTheModeAndTheOutput) {
    // Each row names one item that must be on the page and one that must not, for one combination
    // of extension display mode, SVGA flag and resolution.
    struct Case {
        int displayMode, svga, hires;
        const char* present;
        const char* absent;
    } cases[] = {
        {0, 0, 0, "320x200 mode", "Font Size"}, {0, 0, 0, "Scanlines", "H.Timing"},
        {0, 0, 1, "Font Size", "Scanlines"},    {1, 0, 0, "H.Timing", "320x200 mode"},
        {1, 1, 0, "320x200 mode", "Font Size"}, {1, 1, 1, "V.Timing", "Scanlines"},
        {2, 0, 0, "Transparency", "V.Timing"},
    };
    for (const Case& c : cases) {
        startup.extensionDisplayMode = c.displayMode;
        startup.svgaFlag = c.svga;
        settings.vga640x480 = c.hires;
        buildConfigPage(kPageDisplay);
        EXPECT_GE(item(c.present), 0) << c.present << " " << c.displayMode << c.svga << c.hires;
        EXPECT_EQ(item(c.absent), -1) << c.absent << " " << c.displayMode << c.svga << c.hires;
    }
    startup.extensionDisplayMode = 0;
    settings.vga640x480 = 0;
    buildConfigPage(kPageDisplay);
    ASSERT_GE(item("320x200 mode"), 0);
    ASSERT_GE(item("Main Width"), 0);
    const SettingItem& width = settingItems[item("Main Width")];
    EXPECT_EQ(width.minimum, 24);
    EXPECT_EQ(width.maximum, textGeometry.textCols - 2);
    EXPECT_EQ(width.value, settings.widthhor);
    // yes means 320x200: the choice holds the memory value of `640x480`
    EXPECT_EQ(settingItems[item("320x200 mode")].value, 0);
}

TEST_F(ConfigPagesTest, YesNoItemsShowTheEmulatorsTextsOrTheirOwn) {
    settings.explodewin = 0; // on
    settings.flipx = 1;      // off
    buildConfigPage(kPageDisplay);
    EXPECT_EQ(settingValueText(settingItems[item("Explode Window")]), "Yes");
    EXPECT_EQ(settingValueText(settingItems[item("Flip X")]), "No");
    // Once the emulator's definitions are loaded, their lower-case value texts take the place of
    // the built-in "Yes" and "No".
    loadDemoOptions();
    buildConfigPage(kPageDisplay);
    EXPECT_EQ(settingValueText(settingItems[item("Explode Window")]), "yes");
    EXPECT_EQ(settingValueText(settingItems[item("Flip X")]), "no");
}

TEST_F(ConfigPagesTest, TheKeyPagesStoreTheirChoicesWhenTheyClose) {
    openPage(kPageKeyboard);
    // One item of its own, followed by one for each key action.
    ASSERT_EQ(settingItemCount, 1 + kKeyActions);
    ASSERT_TRUE(select("Move Up"));
    press(kp1butt2);
    EXPECT_EQ(settings.keys[kup], 72); // not before the page closes
    closeOptionWindow();
    EXPECT_EQ(settings.keys[kup], 73);
    EXPECT_EQ(uiState, kStateConfigPages);

    // Run, Close, Up and Down all None: they keep their keys, and the
    // window says how many choices were refused
    openPage(kPageKeyboard);
    // The value 0 stands for None. It is put into the four items directly instead of being stepped
    // there; the check of the combination takes place when the page closes.
    for (const char* l : {"Move Up", "Move Down", "Close popups", "Run Game"}) {
        ASSERT_TRUE(select(l));
        settingItems[optionWindow.selected].value = 0;
    }
    closeOptionWindow();
    EXPECT_EQ(settings.keys[kp1start], 2);
    EXPECT_EQ(uiState, kStateMessage);
    EXPECT_EQ(errorWindowText[1], "not all None: 4 Kept");
    // The message stands in place of the closed window, so dismissing it leads back to the page
    // list and not to the key page.
    closeMessageBox();
    EXPECT_EQ(uiState, kStateConfigPages);
}

// ---- the watchers ----

TEST_F(ConfigPagesTest, WatchersBuildTheMouseJoystickAndShiftPagesAgain) {
    openPage(kPageMouse);
    browse.drawnState = uiState;
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Mouse Type", "Mouse Trails", "Double Click",
                                        "Swap Buttons", "Mouse X Sens.", "Mouse Y Sens."}));
    select("Mouse Type");
    press(kp1butt2); // Trackball
    browsePass();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Mouse Type", "Double Click", "Swap Buttons",
                                                  "Trac Sens."}));
    press(kp1butt2); // Spinner
    press(kp1butt2); // None
    browsePass();
    EXPECT_EQ(labels(), std::vector<std::string>{"Mouse Type"});
    closeOptionWindow();

    // the shift keys appear with "Shift/Remap On"; a key stepped before the
    // page was built again keeps its new value
    openPage(kPageShiftKeys);
    EXPECT_EQ(settingItemCount, 2);
    select("Shift/Remap On");
    press(kp1butt1); // yes
    browsePass();
    ASSERT_EQ(settingItemCount, 3 + kShiftKeys);
    EXPECT_EQ(settingValueText(settingItems[item("Shift Key")]), "Start 1");
    select("Shift+Pl b1");
    press(kp1butt2);
    const int16_t stepped = settingItems[optionWindow.selected].value;
    select("Shift/Remap On");
    press(kp1butt1); // no
    browsePass();
    press(kp1butt1); // yes
    browsePass();
    ASSERT_GE(item("Shift+Pl b1"), 0);
    EXPECT_EQ(settingItems[item("Shift+Pl b1")].value, stepped);
    closeOptionWindow();
    EXPECT_EQ(currentEmulator().shift[0], stepped);

    // the joystick's buttons appear with a type; the stick is looked for
    // once, when the page closes (none here: the type goes back to 0)
    openPage(kPageJoystick);
    EXPECT_EQ(settingItemCount, 1);
    select("Joy Type");
    press(kp1butt2);
    press(kp1butt2);
    browsePass();
    EXPECT_EQ(settings.joytype, 2);
    EXPECT_EQ(settingItemCount, 21);
    EXPECT_STREQ(settingItems[20].label, "J2 Start");
    closeOptionWindow();
    EXPECT_EQ(settings.joytype, 0);
    EXPECT_STREQ(settings.j1start, "kp1start");
    // the file keeps the type; the page left at that None chooses nothing
    EXPECT_EQ(ownersJoytype(), 2);
    openPage(kPageJoystick);
    closeOptionWindow();
    EXPECT_EQ(ownersJoytype(), 2);
}

TEST_F(ConfigPagesTest, MainWidthShowsAtOnce) {
    startup.extensionDisplayMode = 0;
    openPage(kPageDisplay);
    browse.drawnState = uiState;
    ASSERT_TRUE(select("Main Width"));
    const int before = textGeometry.mainWidth;
    press(kp1butt1);
    browsePass();
    EXPECT_EQ(textGeometry.mainWidth, before - 1);
    EXPECT_EQ(settings.widthhor, before - 1);
}

TEST_F(ConfigPagesTest, The320x200ChoiceSwitchesTheModeAndTheDisplayPage) {
    // SetUp has already started in low resolution; this second start changes to 640x480, where the
    // choice begins at 1, meaning no.
    start(true);
    startup.extensionDisplayMode = 0;
    openPage(kPageDisplay);
    browse.drawnState = uiState;
    ASSERT_GE(item("Font Size"), 0);
    ASSERT_TRUE(select("320x200 mode"));
    press(kp1butt1); // yes
    // The setting changes with the key press, but the surface and the items follow only in the
    // next pass.
    EXPECT_EQ(settings.vga640x480, 0);
    browsePass();
    EXPECT_EQ(surface.width, 320);
    EXPECT_EQ(item("Font Size"), -1);
    EXPECT_GE(item("Scanlines"), 0);
    EXPECT_EQ(settingItems[item("320x200 mode")].value, 0);
    // the item is reset to what it was when the page was first built
    EXPECT_EQ(settingItems[item("320x200 mode")].resetValue, 1);
}

// ---- the page list ----

TEST_F(ConfigPagesTest, WhatRebuildsTheGameList) {
    // A snapshot holds the settings the game list depends on; comparing two of them tells whether
    // the list must be built again.
    ConfigSnapshot a = takeConfigSnapshot();
    struct Case {
        int32_t* setting;
        int32_t value;
        bool rebuild;
    } cases[] = {
        {&settings.filtersactive, 1, true},
        {&settings.unknowns, 0, true},
        {&settings.capitalise, kBaseCapitalise, true},
        {&settings.mergedroms[0], 1, true},
        {&settings.customiscopy[0], 0, true},
        {&settings.customneo, kBaseCustomList + 2, true},
        {&settings.customneo, kBaseCustomList + 8, false}, // "Don't Move"
        {&settings.customvector, kBaseCustomList + 8, false},
        {&settings.maxslots[0], 3, true},
        {&settings.maxslots[1], 3, false}, // another list's filters
        {&settings.transparent, 10, false},
    };
    for (const Case& c : cases) {
        // Saved before both list settings are moved to "Don't Move", so a case that changes
        // customneo or customvector puts back the original value and not that baseline.
        int32_t kept = *c.setting;
        settings.customneo = settings.customvector = kBaseCustomList + 8;
        a = takeConfigSnapshot();
        *c.setting = c.value;
        EXPECT_EQ(catalogueChangeBetween(a, takeConfigSnapshot()), c.rebuild) << c.value;
        *c.setting = kept;
    }
}

TEST_F(ConfigPagesTest, ClosingThePageListRebuildsOnceForAChangeOnAnyPage) {
    addConsole();
    changeEmulator(1);
    uiState = kStateControlMenu;
    buildOptionItems(nullptr);
    // Pages and control menu share one item table, so closing the page list has to fill it with
    // the emulator's options again; this count is what must come back.
    const int emulatorItems = settingItemCount;
    enterState(kStateConfigPages);
    // "Unknowns" on one page, then another page visited: the change counts
    configPageSelected = kPageInformation;
    openPage(kPageInformation);
    select("Unknowns");
    press(kp1butt1);
    closeOptionWindow();
    openPage(kPageColours);
    closeOptionWindow();
    // The cursor serves as a probe: a rebuild moves it to 0, and without one it stays at 1, the
    // second of the console's two games.
    listCursor = 1;
    closeConfigPages();
    EXPECT_EQ(uiState, kStateControlMenu);
    EXPECT_EQ(listCursor, 0); // the list was built again from the top
    EXPECT_EQ(settingItemCount, emulatorItems);
    // "Transparency" changes nothing the list holds
    enterState(kStateConfigPages);
    // This second visit also shows that the comparison starts afresh on entering the page list;
    // otherwise the earlier change of "Unknowns" would cause another rebuild.
    openPage(kPageDisplay);
    select("Transparency");
    press(kp1butt1);
    closeOptionWindow();
    listCursor = 1;
    closeConfigPages();
    EXPECT_EQ(listCursor, 1);
}

// ---- golden frames ----

TEST_F(ConfigPagesTest, PageListFrame) {
    uiState = kStateControlMenu;
    enterState(kStateConfigPages);
    configPageSelected = kPageScreenShots;
    drawState(kStateConfigPages);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("config-pages.png")));
}

TEST_F(ConfigPagesTest, DisplayPageFrames) {
    for (bool hires : {false, true}) {
        start(hires);
        loadDemoOptions();
        // These go in after start, which assigns a new StartupState, and before openPage, which
        // picks the items by them. With the SVGA flag set, mode 1 offers the "320x200 mode" item.
        startup.extensionDisplayMode = 1;
        startup.svgaFlag = 1;
        settings.transparent = 50;
        openPage(kPageDisplay);
        select("Transparency");
        press(kp1butt2); // 51: not the value it had
        drawState(kStateOptionWindow);
        EXPECT_TRUE(tlvtest::matchesGoldenFrame(
            golden(hires ? "config-display-640x480.png" : "config-display-320x200.png")));
    }
}

TEST_F(ConfigPagesTest, GameConfigWithTheGamesOwnValuesFrame) {
    loadDemoOptions();
    GameEntry& g = gameCatalogue[2];
    // The game first gets a copy of all the emulator's values, so that only frameskip and video
    // differ from the defaults in the picture.
    for (int i = 0; i < optionCount; ++i)
        g.optionValues[i] = options[i].value;
    for (int i = 0; i < optionCount; ++i) {
        if (!std::strcmp(options[i].key, "frameskip")) g.optionValues[i] = 3;
        if (!std::strcmp(options[i].key, "video")) g.optionValues[i] = 4;
    }
    // Marks the array as the game's own values, as stepping an item would, so the window opens
    // with 3 and 4 for the two changed options.
    g.ownOptions = 1;
    browse.controlMenuGame = 2;
    uiState = kStateControlMenu;
    runControlEntry(kEntryGameConfig);
    drawState(kStateOptionWindow);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("game-config-own-values.png")));
}

} // namespace
