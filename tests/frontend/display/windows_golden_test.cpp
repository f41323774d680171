// Windows, lists and the message box as the player sees them, against golden
// frames in tests/frontend/display/golden/ (TLV_REGENERATE_GOLDEN=1 rewrites
// them; look at every one before committing it).
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <cstring>

namespace {

class WindowGoldenTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
    }
    // A registered window is held by address, and the windows here are locals of the test bodies,
    // so the slot has to be emptied before anything else looks at it. The state goes back to
    // browsing because showMessage changes it and the MessageBox test leaves its box open.
    void TearDown() override {
        clearCurrentWindow();
        uiState = kStateBrowse;
        TempDirTest::TearDown();
    }
    void start(int fontsize) {
        tlvtest::startDisplay(true, fontsize, 0);
        applySettingsLine("explodewin=0");
    }
    void picture() { tlvtest::loadBandedPicture(); }
    static std::string golden(const char* name) {
        return std::string("frontend/display/golden/") + name;
    }
    // A menu as the screens draw it: window, cursor bar, entries, footer.
    // Entries from row 3, the footer on the row after them.
    void menu(PopupWindow& w, const char* title, int background, const char* const* entries,
              int count, int selected, int first, int visible, int cols) {
        drawWindow(w, background, true, false, title);
        drawCursorBar(selected, first, 16, 3, 3);
        // The second condition stops at the end of the list when fewer entries remain than visible
        // rows, so entries is not read past count. The footer still goes below all the visible
        // rows: nine rows from row 3 put it on row 12.
        for (int i = 0; i < visible && first + i < count; ++i)
            drawText(3, 3 + i, entries[first + i], settings.forecolour, true, 0, 0, 1);
        drawFooter(kFooterClose, 3 + visible, 2, cols);
    }
};

const char* const kEntries[] = {"Game Config",  "Default Config", "Talvoren Config",
                                "Add ROMs",     "Check ROMs",     "Emulator Menu",
                                "Custom Lists", "DOS Shell",      "Help"};

// The control menu over a picture: solid with its drop shadow, and
// see-through (the picture darkened, no shadow).
TEST_F(WindowGoldenTest, SolidAndSeeThroughWindowsOverAPicture) {
    struct Case {
        bool solid;
        int selected;
        const char* frame;
    } cases[] = {{true, 2, "window_solid.png"}, {false, 4, "window_seethrough.png"}};
    for (const Case& c : cases) {
        start(3);
        picture();
        clearFrame();
        PopupWindow w;
        // The height is the entry rows plus four: 9 + 4 = 13 here, 10 + 4 = 14 in the list window
        // below. A change in the number of rows has to change both.
        setWindowRect(w, 2, 1, 20, 13, 0, 0);
        registerWindow(w);
        // A background of -1 asks for the see-through window, a colour of the scheme for the solid
        // one.
        menu(w, "Control Menu", c.solid ? currentScheme.windowColour : -1, kEntries, 9, c.selected,
             0, 9, 20);
        presentFrame();
        EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden(c.frame))) << c.frame;
    }
}

TEST_F(WindowGoldenTest, ListWindowWithScrollBar) {
    start(0);
    static char names[40][20];
    const char* entries[40];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(names[i], sizeof names[i], "Emulator %d", i + 1);
        entries[i] = names[i];
    }
    clearFrame();
    PopupWindow w;
    setWindowRect(w, 2, 1, 22, 14, 0, 0); // 10 rows of 40 entries
    // Entries 12 to 21 are on show, "Emulator 13" to "Emulator 22", and entry 17 sits on row 3 +
    // (17 - 12) = 8. Registering keeps pointers to selected and count, so both must live as long
    // as the window is current.
    int selected = 17, first = 12, count = 40;
    registerWindow(w, &selected, &count);
    menu(w, "Emulators", currentScheme.windowColour, entries, count, selected, first, 10, 22);
    drawScrollBar(w, &selected, count, 0);
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("window_list.png")));
}

TEST_F(WindowGoldenTest, MessageBox) {
    start(3);
    clearFrame();
    // The first line has 35 characters against 19 in the second, so the first decides how wide the
    // box gets.
    showMessage("Emulator Frobnicator 2000 not found", "FileName - frob.exe");
    drawMessageBox();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("message_box.png")));
}

// In 320x200 a short message gets a box as wide as its footer and frame (21
// columns from column 2; the footer in columns 3 to 21).
TEST_F(WindowGoldenTest, AShortMessageIn320x200) {
    // Called directly because start() asks for the other screen mode; the setting that start()
    // applies has to be repeated for the same reason.
    tlvtest::startDisplay(false, 0, 0);
    applySettingsLine("explodewin=0");
    clearFrame();
    // These 13 characters would need 13 + 3 = 16 columns, less than the minimum of 21, so the
    // minimum decides the width.
    showMessage("No ROM for it", "");
    drawMessageBox();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("message_box_320x200.png")));
    closeMessageBox();
}

TEST_F(WindowGoldenTest, GameRows) {
    start(0);
    applySettingsLine("information=2"); // "Full": the class letters
    currentEmulator().supportsrot = 1;
    struct Row {
        const char* description;
        int cls, kind, own;
    } rows[] = {
        {"Street Fighter II: The World Warrior (World 910522)", 0, 2, 0},
        {"Pac-Man", 0, 2, 0},
        {"Ms. Pac-Man (clone)", 1, 0x82, 0},
        {"Galaga", 2, 2, 1}, // its own options: the letter stands out
        {"Asteroids", 3, 2, 0},
        {"Broken Game (disabled)", 4, 2, 0},
        {"Final Fight: The Street Smart Action Game Of The Year", 0, 0x82, 1},
    };
    catalogueCount = 0;
    for (const Row& r : rows) {
        GameEntry& g = gameCatalogue[catalogueCount++];
        // The catalogue is a global array and a slot may still hold an earlier test's game.
        // Zeroing it keeps fields that are not set here from changing the picture.
        std::memset(&g, 0, sizeof g);
        std::snprintf(g.description, sizeof g.description, "%s", r.description);
        setGameClass(g, r.cls);
        g.kind = uint8_t(r.kind);
        g.ownOptions = uint8_t(r.own);
    }
    settings.offset[currentSlot()] = 0;
    // The first and last descriptions have 51 and 53 characters, more than this width, so the
    // frame also pins down how a long one is drawn.
    textGeometry.mainWidth = 40;
    clearFrame();
    EXPECT_EQ(drawGameRows(), 2 + 7);
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("game_rows.png")));
    // any value but 0 in the definition file supports rotation: the letters too
    currentEmulator().supportsrot = 2;
    clearFrame();
    drawGameRows();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("game_rows.png")));
    catalogueCount = 0;
    currentEmulator().supportsrot = 0;
}

TEST_F(WindowGoldenTest, SettingRows) {
    start(1);
    fillSettingOptionLists();
    struct Item {
        const char* label;
        int kind, minimum, maximum, offset, reset, value;
    } items[] = {
        {"Scheme", 1, 720, 723, 0, 720, 721},    {"Saver Time", 0, 0, 360, 0, 120, 120},
        {"Frame Skip", 2, 0, 9, 0, 0, 3},        {"Gamma Correction", 5, 50, 200, 0, 100, 125},
        {"Font Size", 1, 710, 713, 0, 713, 713}, {"Overall Volume", 0, 0, 15, 0, 15, 9},
    };
    settingItemCount = 0;
    for (const Item& it : items) {
        SettingItem& s = settingItems[settingItemCount++];
        s = SettingItem{};
        std::snprintf(s.label, sizeof s.label, "%s", it.label);
        s.kind = it.kind;
        s.minimum = it.minimum;
        s.maximum = it.maximum;
        s.textOffset = it.offset;
        s.resetValue = it.reset;
        s.value = int16_t(it.value);
    }
    // Has to agree with the first entry given to drawCursorBar below: with both at 0, the bar for
    // item 1 lies on "Saver Time".
    settingFirstShown = 0;
    clearFrame();
    PopupWindow w;
    setWindowRect(w, 3, 0, 27, settingItemCount, 0, 5);
    registerWindow(w);
    drawWindow(w, currentScheme.windowColour, true, false, "Main");
    drawCursorBar(1, 0, 24, 4, 2);
    drawSettingRows(14);
    // Six items starting on row 2 fill rows 2 to 7, so the footer lands on row 6 + 2 = 8.
    drawFooter(kFooterClose, settingItemCount + 2, 3, 27);
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("setting_rows.png")));
    settingItemCount = 0;
}

} // namespace
