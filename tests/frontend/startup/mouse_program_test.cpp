// The mouse in whole runs: talvoren headless in the demo cabinet's layout
// in 320x200, a scripted pointer clicking, double clicking and dragging in
// the main list and its windows, read back from the settings file,
// `tlvbios dump` and shots. In 320x200 with the 6x8 font a small cell (c,
// r) starts at frame pixel (12 + 6c, 8 + 8r) and list row i (entry
// offset + i) covers y = 24 + 8i to 31 + 8i; the main window is 47 small
// cells wide and 22 high, so its scroll bar is in column 45 (x = 282 to
// 287): up arrow row 2, track rows 3 to 19, down arrow row 20. The close
// box of that column's row 0 is drawn 2 pixels right and 4 down, at x 284
// to 291, y 12 to 19 (as the frame shows it): its middle is (288, 16).
#include "tests/support/democabinet.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

const char* const kGames[] = {
    "astrobl",  "brickout", "digdown", "footy88", "froggo",   "gridrun", "kongclimb", "kongclmb2",
    "moonbase", "neobash",  "neokick", "outrun9", "pinchase", "rallyx9", "sfight",    "shinobi9",
    "spindle",  "starfox9", "tankbat", "towerup", "vecrace",  "vecwars", "wizquest"};

class MouseRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        writeFile("talvoren.cfg", readFile("talvoren.cfg") + "640x480=0\nlogging=2\n");
        // more games than the 320x200 list shows: it has a scroll bar
        for (const char* g : kGames)
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
    }
    std::string handedOverGame() {
        std::string d = dump();
        size_t at = d.find("$name$");
        if (at == std::string::npos) return "";
        return d.substr(at, d.find('\n', at) - at);
    }
};

// The pointer on a list row: x 60, y in the middle of row i.
std::string onRow(int i) {
    return "move 60 " + std::to_string(28 + 8 * i) + "\n";
}

TEST_F(MouseRunTest, AClickSelectsTheRowUnderThePointer) {
    ASSERT_EQ(runMenu("wait 200\n" + onRow(3) + "wait 100\nclick left\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "3");
    EXPECT_EQ(handedOverGame(), "");
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Found Mouse\r\nMouse Max - x:640  y:480\r\n"), std::string::npos) << log;
}

TEST_F(MouseRunTest, ADoubleClickRunsTheRow) {
    ASSERT_EQ(runMenu("wait 200\n" + onRow(2) + "wait 100\nclick left\nclick left\nwait 300\n"), 0);
    EXPECT_NE(handedOverGame(), "");
    EXPECT_EQ(saved("lastgame"), "2");
    EXPECT_EQ(saved("runstate"), "1");
}

// A click whose press and release both fall between two passes (a quick
// tap, `xdotool click 1`) still selects its row; two of them run it.
TEST_F(MouseRunTest, QuickClicksBetweenTwoPassesCount) {
    const std::string quick = "button left down\nbutton left up\n";
    ASSERT_EQ(runMenu("wait 200\n" + onRow(3) + "wait 100\n" + quick + "wait 200\n"), 0);
    EXPECT_EQ(saved("lastgame"), "3");
    EXPECT_EQ(handedOverGame(), "");
    ASSERT_EQ(runMenu("wait 200\n" + onRow(2) + "wait 100\n" + quick + "wait 100\n" + quick +
                      "wait 300\n"),
              0);
    EXPECT_NE(handedOverGame(), "");
    EXPECT_EQ(saved("lastgame"), "2");
}

// A trackball's button tapped between two passes runs the game as well.
TEST_F(MouseRunTest, AQuickTrackballButtonRuns) {
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "mousetype=2\nlastgame=1\n");
    ASSERT_EQ(runMenu("wait 200\nbutton left down\nbutton left up\nwait 300\n"), 0);
    EXPECT_NE(handedOverGame(), "");
    EXPECT_EQ(saved("lastgame"), "1");
}

// Two clicks further apart than `dblclick` polls are two single clicks.
TEST_F(MouseRunTest, SlowClicksDoNotRun) {
    ASSERT_EQ(runMenu("wait 200\n" + onRow(2) +
                      "wait 100\nclick left\nwait 400\nclick left\n"
                      "wait 100\n"),
              0);
    EXPECT_EQ(handedOverGame(), "");
    EXPECT_EQ(saved("lastgame"), "2");
}

// The thumb (row 3 at the first entry) dragged to the bottom of the track:
// the cursor follows it to the last games, and the view with it.
TEST_F(MouseRunTest, DraggingTheThumbMovesTheView) {
    ASSERT_EQ(runMenu("wait 200\nmove 284 35\nwait 100\nbutton left down\nwait 100\n"
                      "move 284 90\nwait 100\nmove 284 162\nwait 100\nbutton left up\n"
                      "wait 100\n" +
                      shot("dragged.png")),
              0);
    int last = std::stoi(saved("lastgame"));
    EXPECT_GE(last, 20);
    // the view came along: its first row is a later game than the first
    ASSERT_EQ(runMenu("wait 200\n" + onRow(0) + "wait 100\nclick left\nwait 100\n"), 0);
    int top = std::stoi(saved("lastgame"));
    EXPECT_GT(top, 0);
    EXPECT_LT(top, last);
    EXPECT_GE(top, last - 18); // the cursor's game was in view (19 rows)
}

// The down arrow steps, the track below the thumb pages.
TEST_F(MouseRunTest, TheScrollBarsArrowAndTrack) {
    ASSERT_EQ(runMenu("wait 200\nmove 284 171\nwait 100\nclick left\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "1");
    ASSERT_EQ(runMenu("wait 200\nmove 284 120\nwait 100\nclick left\nwait 100\n"), 0);
    EXPECT_GE(std::stoi(saved("lastgame")), 18);
}

// A click on the main list's close box ends the menu; a press that slides
// off the box before its release does not.
TEST_F(MouseRunTest, TheCloseBoxEndsTheMenu) {
    writeFile("input.txt", "wait 200\nmove 288 16\nwait 100\nclick left\nwait 300\ntap Down\n"
                           "wait 100\ntap Down\nwait 100\ntap Esc\n");
    startServer();
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    EXPECT_EQ(saved("lastgame"), "0"); // ended before the keys came
    EXPECT_EQ(handedOverGame(), "");
    ASSERT_EQ(runMenu("wait 200\nmove 288 16\nwait 100\nbutton left down\nwait 100\n"
                      "move 240 16\nwait 100\nbutton left up\nwait 100\ntap Down\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "1");
}

// The control menu (small cells 1 to 21, rows 2 to 20): its close box of
// column 20, row 2 (drawn at x 134 to 141, y 28 to 35) closes it, and the
// cursor keys move the list again.
TEST_F(MouseRunTest, TheCloseBoxClosesAWindow) {
    ASSERT_EQ(runMenu("wait 200\ntap 2\nwait 200\nmove 138 32\nwait 100\nclick left\n"
                      "wait 200\ntap Down\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "1");
}

// The right button opens the control menu on the row under the pointer
// (Down then moves the menu's cursor, not the list's); a locked menu
// stays shut and its cursor stays.
TEST_F(MouseRunTest, TheRightButtonOpensTheControlMenuUnlessLocked) {
    ASSERT_EQ(runMenu("wait 200\n" + onRow(3) + "wait 100\nclick right\nwait 200\n" +
                      shot("control.png") + "tap Down\nwait 100\ntap 2\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "3");
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "menulocked=1\n");
    ASSERT_EQ(
        runMenu("wait 200\n" + onRow(6) + "wait 100\nclick right\nwait 200\ntap Down\nwait 100\n"),
        0);
    EXPECT_EQ(saved("lastgame"), "4"); // from 3, one down: no row was picked
}

// Through the windows by mouse alone: the right button opens the control
// menu, a double click on "Talvoren Config" (entry 7, row 11) opens the page
// list, one on "Mouse" (page 8, row 15) its page, and a click picks its third
// item, "Double Click" (row 4), which Ctrl then lowers.
TEST_F(MouseRunTest, DoubleClicksOpenTheConfigurationPages) {
    ASSERT_EQ(runMenu("wait 200\n" + onRow(4) + "wait 100\nclick right\nwait 200\n" +
                      "move 40 100\nwait 100\nclick left\nclick left\nwait 200\n" +
                      "move 40 132\nwait 100\nclick left\nclick left\nwait 200\n" +
                      "move 60 44\nwait 100\nclick left\nwait 100\ntap Ctrl\nwait 100\n" +
                      "tap 2\nwait 100\ntap 2\nwait 100\ntap 2\nwait 100\n"),
              0);
    EXPECT_EQ(saved("dblclick"), "3");
    EXPECT_EQ(saved("lastgame"), "4");
}

// A trackball steps the cursor as it rolls up and down and not sideways;
// its left button runs the game. A spinner steps it as it turns.
TEST_F(MouseRunTest, TrackballAndSpinnerMoveTheCursor) {
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "mousetype=2\n");
    // from the centre: down, down, sideways, up, down
    ASSERT_EQ(runMenu("wait 200\nmove 160 150\nwait 100\nmove 160 190\nwait 100\n"
                      "move 20 190\nwait 100\nmove 160 170\nwait 100\nmove 160 190\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "2");
    EXPECT_EQ(handedOverGame(), "");
    ASSERT_EQ(runMenu("wait 200\nclick left\nwait 300\n"), 0);
    EXPECT_NE(handedOverGame(), "");
    EXPECT_EQ(saved("lastgame"), "2");
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "mousetype=3\nlastgame=0\n");
    // right (down), up and down (nothing), left (up), right (down)
    ASSERT_EQ(runMenu("wait 200\nmove 300 100\nwait 100\nmove 300 20\nwait 100\n"
                      "move 300 180\nwait 100\nmove 10 180\nwait 100\nmove 200 180\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "1");
}

// The pointer and its trails, moved on four passes in a row.
TEST_F(MouseRunTest, ThePointerAndItsTrails) {
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "mousetrails=1\n");
    ASSERT_EQ(runMenu("wait 500\nmove 150 60\nwait 55\nmove 170 72\nwait 55\nmove 190 84\n"
                      "wait 55\nmove 210 96\nwait 55\nmove 230 108\nwait 55\n" +
                      shot("trails.png")),
              0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("trails.png"),
                                          "frontend/startup/golden/pointer-trails.png"));
}

} // namespace
