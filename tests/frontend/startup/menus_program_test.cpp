// The popup menus in whole runs: talvoren headless in the demo cabinet's
// layout (MAME and the second emulator "Console" from demo/template),
// driven by scripted input against a running tlvbios, and read back from
// the settings file, the catalogue files, `tlvbios dump` and its shots.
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

class MenuRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        for (const char* g : {"astrobl", "towerup", "vecwars", "brickout", "froggo"})
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
        // as the demo's broken game: an archive without the game's ROM file
        writeZip("mame/roms/broken1.zip", {"readme.txt"});
        for (const char* g : {"brickout", "froggo", "digdown", "moonbase"})
            writeFile(std::string("console/roms/") + g + ".zip", "z");
    }
    // The custom list (bits 4 to 6 of its flags) of a game in a catalogue file.
    int listOfGame(const char* file, const char* game) {
        std::string rms = readFile(file);
        for (size_t at = 10; at + 240 <= rms.size(); at += 240)
            if (rms.compare(at, std::strlen(game), game) == 0 && rms[at + std::strlen(game)] == 0)
                return (static_cast<unsigned char>(rms[at + 96]) >> 4) & 7;
        return -1;
    }
};

// Start 2, "Change Emu" (entry 12 of MAME's menu), Down, Start 1: the
// second emulator's list is shown and `curremu` is written at the exit.
TEST_F(MenuRunTest, ChangeEmuShowsTheSecondEmulatorsList) {
    ASSERT_EQ(runMenu(entry(12) + "tap Down\nwait 50\ntap 1\nwait 300\n" + shot("console.png") +
                      "tap Esc\n"),
              0);
    EXPECT_EQ(saved("curremu"), "1");
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("console.png"),
                                          "frontend/startup/golden/run-console-list.png"));
}

// "Move to Custom List" (entry 4), list 3: the game's record says so after
// the exit; the menu closes back to the control menu, then the main list.
TEST_F(MenuRunTest, MoveToCustomListPutsTheGameInListThree) {
    ASSERT_EQ(runMenu(entry(4) + "tap Down\ntap Down\ntap Down\nwait 50\ntap 1\nwait 100\n" +
                      "tap Esc\nwait 100\ntap Esc\n"),
              0);
    EXPECT_EQ(listOfGame("MAME.rms", "ASTROBL"), 3);
    EXPECT_EQ(listOfGame("MAME.rms", "BRICKOUT"), 0);
}

// Help opened in the control menu shows that screen's section and closes
// back to the same menu; in the message box help does nothing.
TEST_F(MenuRunTest, HelpReturnsToTheControlMenuAndIsShutInTheMessageBox) {
    ASSERT_EQ(runMenu("wait 100\ntap 2\nwait 300\n" + shot("menu.png") + "tap Q\nwait 300\n" +
                      shot("help.png") + "tap 2\nwait 300\n" + shot("back.png") +
                      // "Update Game Names" of Console: it has no update program
                      "tap Esc\nwait 100\ntap 6\nwait 200\n" + entry(6) + "wait 300\n" +
                      shot("message.png") + "tap Q\nwait 300\n" + shot("still.png") +
                      "tap 2\nwait 100\ntap Esc\nwait 100\ntap Esc\n"),
              0);
    EXPECT_EQ(readFile("back.png"), readFile("menu.png"));
    EXPECT_NE(readFile("help.png"), readFile("menu.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("help.png"),
                                          "frontend/startup/golden/run-help-control-menu.png"));
    EXPECT_EQ(readFile("still.png"), readFile("message.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("message.png"),
                                          "frontend/startup/golden/run-update-names-missing.png"));
}

// "Check ROMS" (entry 2) checks the game under the cursor and shows the
// report over the control menu; Start 2 goes back to the menu.
TEST_F(MenuRunTest, CheckRomsShowsTheReportOfTheGame) {
    ASSERT_EQ(runMenu(entry(2) + "wait 300\n" + shot("report.png") + "tap 2\nwait 300\n" +
                      shot("menu.png")),
              0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("report.png"),
                                          "frontend/startup/golden/run-check-roms.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("menu.png"),
                                          "frontend/startup/golden/run-check-roms-closed.png"));
    // the broken game, three down (the list goes by description: Astro
    // Blaster, its Japanese set, Brick Out, Broken Demo): its report names
    // the missing file and lists the set's ROM files
    ASSERT_EQ(runMenu("wait 100\ntap Down\nwait 100\ntap Down\nwait 100\ntap Down\n" + entry(2) +
                      "wait 300\n" + shot("broken.png")),
              0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("broken.png"),
                                          "frontend/startup/golden/run-check-roms-broken.png"));
}

// "DOS Shell" (entry 11) hands "command.com" over with return code 0.
TEST_F(MenuRunTest, DosShellHandsOverCommandCom) {
    ASSERT_EQ(runMenu(entry(11)), 0);
    std::string d = dump();
    EXPECT_EQ(d.rfind("command block:\n::$$Talvoren Command$$::\n$rets$0\n", 0), 0u) << d;
    EXPECT_NE(d.find("\n$com$command.com\n"), std::string::npos) << d;
    EXPECT_NE(readFile("Talvoren.LOG").find("Running - command.com"), std::string::npos);
    EXPECT_EQ(saved("runstate"), "0");
}

// The whole cycle through the shell: the launcher starts the user's $SHELL
// (a stand-in here, never the test's terminal) and the menu comes back.
TEST_F(MenuRunTest, TheCycleComesBackAfterTheShell) {
    writeFile("shell.sh",
              "#!/bin/sh\necho \"the shell ran\" > \"" + path("shell-ran.txt") + "\"\n");
    chmod(path("shell.sh").c_str(), 0700);
    setenv("SHELL", path("shell.sh").c_str(), 1);
    writeFile("input.txt", entry(11) + "next\nwait 300\n" + shot("back.png") + "tap Esc\n");
    int code = runProgram("tlvbios", {"run"});
    unsetenv("SHELL");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(readFile("shell-ran.txt"), "the shell ran\n");
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("back.png"),
                                          "frontend/startup/golden/run-back-from-shell.png"));
}

// "Update Game Names" of Console (entry 6) runs its update program with
// the emulator's path and ROM directory; the names it writes are shown.
TEST_F(MenuRunTest, UpdateGameNamesRunsTheUpdateProgram) {
    writeFile("console.app", readFile("console.app") + "update=names.sh\n");
    writeFile("names.sh",
              "#!/bin/sh\n# the emulator's path (a host path) and its ROM directory in it\n"
              "[ -d \"$1$2\" ] || exit 1\n"
              "printf 'Brick Out Deluxe|brickout\\r\\nFroggo Returns|froggo\\r\\n"
              "Dig Down|digdown\\r\\nMoon Base|moonbase\\r\\n' > console.nms\n");
    chmod(path("names.sh").c_str(), 0700);
    ASSERT_EQ(runMenu("wait 100\ntap 6\nwait 200\n" + entry(6) + "wait 300\ntap Esc\nwait 300\n" +
                      shot("updated.png") + "tap Esc\n"),
              0);
    std::string rms = readFile("Console.rms");
    EXPECT_NE(rms.find("Brick Out Deluxe"), std::string::npos);
    EXPECT_NE(rms.find("Froggo Returns"), std::string::npos);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("updated.png"),
                                          "frontend/startup/golden/run-names-updated.png"));
}

// ---- the configuration pages ----

// Down `n` times.
std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "tap Down\n";
    return s;
}
// "Talvoren Config" (entry 7 of MAME's menu): the page list.
std::string pageList() {
    return "wait 100\ntap 2\nwait 100\n" + downs(7) + "wait 100\ntap 1\nwait 100\n";
}
// From the page list's cursor, `n` pages down, opened.
std::string openPage(int n) {
    return downs(n) + "wait 50\ntap 1\nwait 100\n";
}
const std::string kClose = "wait 50\ntap 2\nwait 100\n";

// "Font Size" (Display), "Scheme" (Colours), "Saver Time" (Screen Saver)
// and the key of "Lock Talvoren" (Keyboard) changed on their pages are in
// the settings file after the exit.
TEST_F(MenuRunTest, PageChangesAreInTheSettingsFile) {
    ASSERT_EQ(runMenu(pageList() +
                      // Display: "Font Size" is its second item, one up (8x8)
                      openPage(1) + "tap Down\ntap Alt\n" + kClose +
                      // Colours: "Scheme" one down from Standard (Blue)
                      openPage(1) + "tap Ctrl\n" + kClose +
                      // Screen Saver: "Saver Time" one up
                      openPage(3) + "tap Down\ntap Alt\n" + kClose +
                      // Keyboard: "Lock Talvoren" from L to ;
                      openPage(1) + downs(8) + "tap Alt\n" + kClose + kClose),
              0);
    EXPECT_EQ(saved("fontsize"), "1");
    EXPECT_EQ(saved("scheme"), "3");
    EXPECT_EQ(saved("savertime"), "181");
    EXPECT_EQ(saved("klock"), "39");
    EXPECT_EQ(saved("kup"), "72");
}

// "Filters Active" (Information, fourth item) builds the game list again
// when the page list closes; its page shows "yes" for it before the step.
// "Transparency" (Display) does not.
TEST_F(MenuRunTest, FiltersActiveRebuildsTheGameListAndTransparencyDoesNot) {
    ASSERT_EQ(runMenu(pageList() + openPage(4) + downs(3) + "wait 300\n" + shot("info.png") +
                      "tap Ctrl\n" + kClose + kClose),
              0);
    EXPECT_EQ(saved("filtersactive"), "0");
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Reloading Game List"), std::string::npos) << log;
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("info.png"),
                                          "frontend/startup/golden/run-information-page.png"));

    ASSERT_EQ(runMenu(pageList() + openPage(1) + downs(4) + "tap Ctrl\n" + kClose + kClose), 0);
    EXPECT_EQ(saved("transparent"), "37");
    log = readFile("Talvoren.LOG");
    EXPECT_EQ(log.find("Reloading Game List"), std::string::npos) << log;
}

// A game's own option ("autoframeskip" on, the first of "Game Config") is
// on its command line when it runs: today's MAME takes every option there.
// The catalogue keeps the game's values.
TEST_F(MenuRunTest, GameConfigReachesTheCommandLine) {
    tlvtest::layOutTodaysMame(path("mame"), path("mame/roms"));
    writeFile("mame/roms/asteroid.zip", "z");
    writeFile("mame/roms/puckman.zip", "z");
    ASSERT_EQ(runMenu("wait 100\ntap 2\nwait 100\ntap 1\nwait 100\ntap Ctrl\n" + kClose +
                      "tap Esc\nwait 100\ntap 1\nwait 300\n"),
              0);
    std::string d = dump();
    EXPECT_NE(d.find("$com$mame.exe ASTEROID "), std::string::npos) << d;
    EXPECT_NE(d.find(" -autoframeskip "), std::string::npos) << d;
    EXPECT_EQ(d.find("-noautoframeskip"), std::string::npos) << d;
    std::string rms = readFile("MAME.rms");
    ASSERT_GE(rms.size(), 10u + 240);
    EXPECT_EQ(rms.compare(10, 9, std::string("ASTEROID\0", 9)), 0);
    EXPECT_EQ(rms[10 + 230], 1); // its own option values
}

} // namespace

namespace {

// "File Menu" (entry 8), "Add ROMS to MAME": the three archives of the stick
// mapped as drive A are copied into MAME's first ROM directory (".", its
// own directory) and listed.
TEST_F(MenuRunTest, AddRomsFromAStick) {
    for (const char* g : {"vecrace", "neobash", "pinchase"})
        writeZip(std::string("usb/") + g + ".zip", {std::string(g) + ".1"});
    setenv("TALVOREN_DRIVES", ("A=" + path("usb")).c_str(), 1);
    int code = runMenu(entry(8) + "tap 1\nwait 500\n" + shot("added.png"));
    unsetenv("TALVOREN_DRIVES");
    ASSERT_EQ(code, 0);
    for (const char* g : {"vecrace", "neobash", "pinchase"})
        EXPECT_TRUE(exists(std::string("mame/") + g + ".zip")) << g;
    std::string rms = readFile("MAME.rms");
    for (const char* g : {"VECRACE", "NEOBASH", "PINCHASE"})
        EXPECT_NE(rms.find(g), std::string::npos) << g;
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("added.png"), "frontend/startup/golden/run-roms-added.png"));
    // without the stick: the disk error
    code = runMenu(entry(8) + "tap 1\nwait 300\n" + shot("nostick.png") +
                   "tap Esc\n"); // the message box is one window more to close
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("nostick.png"),
                                          "frontend/startup/golden/run-roms-no-stick.png"));
}

// A stick with names the emulator cannot use: the good archive is added, the
// others are refused, and the message box says how many were not added.
TEST_F(MenuRunTest, AddRomsSaysWhatWasNotAdded) {
    for (const char* g : {"vecrace", "-cc", "a\"b"})
        writeZip(std::string("usb/") + g + ".zip", {"game.1"});
    ASSERT_EQ(symlink("/etc/passwd", path("usb/passwd.zip").c_str()), 0);
    setenv("TALVOREN_DRIVES", ("A=" + path("usb")).c_str(), 1);
    int code = runMenu(entry(8) + "tap 1\nwait 500\n" + shot("refused.png") + "tap Esc\n");
    unsetenv("TALVOREN_DRIVES");
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(exists("mame/vecrace.zip"));
    EXPECT_FALSE(exists("mame/passwd.zip"));
    EXPECT_FALSE(exists("mame/-cc.zip"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("refused.png"),
                                          "frontend/startup/golden/run-roms-refused.png"));
}

} // namespace
