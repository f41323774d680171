// "Make Screen Shots" in whole runs of the demo cabinet's layout with the
// stand-in emulator, which writes a snapshot as today's MAME does: the
// snapshots appear in MAME's snap folder and behind the list, a failing game
// is skipped and logged, a button stops the runs, and the next run goes on
// from where they stopped.
#include "frontend/emulators/emulators.h"
#include "frontend/launch/snapmaker.h"
#include "tests/support/democabinet.h"
#include "tests/support/display.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SnapRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        for (const char* g : {"astrobl", "brickout", "froggo", "towerup", "vecwars"})
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
        // an archive without the game's ROM file: its run fails
        writeZip("mame/roms/broken1.zip", {"readme.txt"});
    }
    void settingsLine(const std::string& line) {
        writeFile("talvoren.cfg", readFile("talvoren.cfg") + line + "\n");
    }
    // the stand-in names the folder as its game list does: lower case
    bool snap(const char* game) { return exists(std::string("mame/snap/") + game + "/0000.png"); }
    // "File Menu" (the control menu's ninth entry), "Make Screen Shots" (its
    // fourth), then what follows.
    static std::string makeShots(const std::string& then) {
        return entry(8) + "tap Down\ntap Down\ntap Down\nwait 50\ntap 1\n" + then;
    }
    // What is left of the runs: none of their outputs or folders.
    void expectNothingLeft() {
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(exists("s$" + std::to_string(i) + ".tmp")) << i;
            EXPECT_FALSE(exists("mame/snap/tlvsnap" + std::to_string(i) + ".tmp")) << i;
        }
    }
};

// Every game without a screen shot gets one (the clone too: its parent has
// none); the broken game is skipped and logged; the first game's new
// snapshot shows behind the list.
TEST_F(SnapRunTest, MakesTheMissingScreenShots) {
    settingsLine("snapseconds=5");
    // the runs, then their count for three seconds; Esc twice back to the list
    ASSERT_EQ(
        runMenu(makeShots("wait 6000\ntap Esc\nwait 100\ntap Esc\nwait 300\n" + shot("list.png"))),
        0);
    for (const char* g : {"astrobl", "astroblj", "brickout", "froggo", "towerup", "vecwars"})
        EXPECT_TRUE(snap(g)) << g;
    EXPECT_FALSE(snap("broken1"));
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Make Screen Shots: BROKEN1 (Broken Demo (not working)) failed: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("-video none -sound none -nothrottle -skip_gameinfo -seconds_to_run 5 "
                       "-snapshot_directory "),
              std::string::npos)
        << log;
    EXPECT_FALSE(exists("MAME.snp")); // all done: the next run starts afresh
    expectNothingLeft();
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("list.png"),
                                          "frontend/startup/golden/snaps-behind-the-list.png"));
}

// A button stops the runs between games: those running are ended and not
// counted, and their place is kept; the next run goes on from there, not
// from the start; once done, the place is forgotten.
TEST_F(SnapRunTest, AButtonStopsAndTheNextRunGoesOn) {
    settingsLine("snapseconds=240"); // twelve seconds a game for the stand-in
    ASSERT_EQ(runMenu(makeShots("wait 500\n" + shot("running.png") + "tap Space\nwait 300\n" +
                                shot("stopped.png") + "tap Esc\nwait 100\n")),
              0);
    EXPECT_TRUE(readFile("MAME.snp").rfind("ASTROBL", 0) == 0) << readFile("MAME.snp");
    for (const char* g : {"astrobl", "astroblj", "brickout", "froggo"})
        EXPECT_FALSE(snap(g)) << g;
    expectNothingLeft();
    EXPECT_NE(readFile("Talvoren.LOG").find("Make Screen Shots stopped: 0 made, 1 failed"),
              std::string::npos)
        << readFile("Talvoren.LOG");
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("running.png"),
                                          "frontend/startup/golden/snaps-running.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("stopped.png"),
                                          "frontend/startup/golden/snaps-stopped.png"));

    // as if it had stopped on Froggo: the games before it wait for a run
    // from the start
    writeFile("MAME.snp", "FROGGO\r\n");
    settingsLine("snapseconds=5");
    ASSERT_EQ(runMenu(makeShots("wait 6000\n")), 0);
    for (const char* g : {"astrobl", "astroblj", "brickout"})
        EXPECT_FALSE(snap(g)) << g;
    for (const char* g : {"froggo", "towerup", "vecwars"})
        EXPECT_TRUE(snap(g)) << g;
    EXPECT_FALSE(exists("MAME.snp"));
    ASSERT_EQ(runMenu(makeShots("wait 6000\n")), 0);
    for (const char* g : {"astrobl", "astroblj", "brickout"})
        EXPECT_TRUE(snap(g)) << g;
}

// The button that stops the runs, and the one that ends their count, do
// nothing more: the File Menu stays, its entry chosen again makes new runs.
TEST_F(SnapRunTest, TheButtonsThatStopDoNothingMore) {
    settingsLine("snapseconds=240");
    ASSERT_EQ(runMenu(makeShots("wait 500\ntap Esc\nwait 500\ntap Esc\nwait 500\ntap 1\n"
                                "wait 500\ntap Esc\nwait 500\ntap Esc\nwait 500\n")),
              0);
    std::string log = readFile("Talvoren.LOG");
    auto count = [&log](const std::string& what) {
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("games without one"), 2) << log;
    EXPECT_EQ(count("Make Screen Shots stopped"), 2) << log;
    expectNothingLeft();
}

// The command of a run: words the command interpreter takes as they are,
// no shell; a name a command line cannot hold is never run.
TEST(SnapCommand, PlainWords) {
    EmulatorDef e{};
    std::strcpy(e.exe, "mame.exe");
    e.lowercase = 1;
    EXPECT_EQ(snapCommand(e, "PONG", 30, "c:\\snap dir\\", "c:\\snap dir\\tlvsnap0.tmp\\"),
              "mame.exe pong -video none -sound none -nothrottle -skip_gameinfo -seconds_to_run 30 "
              "-snapshot_directory \"c:\\snap dir\" -snapname %g/%i -cfg_directory "
              "\"c:\\snap dir\\tlvsnap0.tmp\" -nvram_directory \"c:\\snap dir\\tlvsnap0.tmp\" "
              "-diff_directory \"c:\\snap dir\\tlvsnap0.tmp\" -state_directory "
              "\"c:\\snap dir\\tlvsnap0.tmp\" -homepath \"c:\\snap dir\\tlvsnap0.tmp\"");
    EXPECT_EQ(snapCommand(e, "a\"b", 30, "c:\\snap\\", "c:\\snap\\x\\"), "");
    EXPECT_GE(snapSideBySide(), 1);
    EXPECT_LE(snapSideBySide(), 4);
}

} // namespace
