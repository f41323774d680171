// What the cabinet remembers, in whole runs of the demo cabinet's layout:
// the play history through the cycle of `tlvbios run` (the seconds are the
// stand-in emulator's), a power cut in the middle of a game, the "Most
// Played" view, and a locked menu that `lockexit` keeps from being left.
#include "frontend/catalogue/history.h"
#include "tests/support/democabinet.h"
#include "tests/support/display.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class HistoryRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        for (const char* g : {"astrobl", "towerup", "vecwars", "brickout", "froggo"})
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
    }
    void TearDown() override {
        unsetenv("DEMOEMU_SECONDS");
        DemoCabinetTest::TearDown();
    }
    PlayHistory history() {
        PlayHistory h;
        EXPECT_TRUE(decodeHistory(readFile("MAME.hst"), h)) << "MAME.hst is not whole";
        return h;
    }
    // A whole cycle of `tlvbios run` under the script, each game playing
    // this many seconds.
    int cycle(const std::string& script, int seconds) {
        setenv("DEMOEMU_SECONDS", std::to_string(seconds).c_str(), 1);
        writeFile("input.txt", script);
        return runProgram("tlvbios", {"run"});
    }
};

// Back from a game: Start 1 is still held, then let go.
const char* const kBack = "held 1\nwait 200\nrelease 1\nwait 100\n";

// Two runs of a game give two starts and the seconds of both; the
// information window says so (the date as `dateformat` 1 writes it).
TEST_F(HistoryRunTest, TwoRunsThroughTheCycle) {
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "dateformat=1\n");
    ASSERT_EQ(cycle(std::string("wait 100\ntap 1\nnext\n") + kBack + "tap 1\nnext\n" + kBack +
                        "tap 5\nwait 300\n" + shot("info.png") + "tap Esc\nwait 100\ntap Esc\n",
                    2),
              0);
    PlayHistory h = history();
    ASSERT_EQ(h.records.size(), 1u);
    const PlayRecord& r = h.records[0];
    EXPECT_STREQ(r.name, "ASTROBL");
    EXPECT_EQ(r.starts, 2u);
    EXPECT_GE(r.seconds, 4u); // the stand-in's two seconds, twice
    EXPECT_LE(r.seconds, 20u);
    EXPECT_EQ(h.running, ""); // both came back
    EXPECT_EQ(playedLine(r, 1), "Played: 2 times, 0:00, last 01/06/2026");
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Play history ASTROBL: 2 starts"), std::string::npos) << log;
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("info.png"), "frontend/startup/golden/info-played.png"));
}

// A game known by a whole name of 20 characters: its two runs are kept
// under that name, the information window's line counts both, and "Most
// Played" holds it and starts it by that name.
TEST_F(HistoryRunTest, AWholeNameIsKeptAndMostPlayed) {
    writeZip("mame/roms/aardvarkattackdeluxe.zip", {"aardvarkattackdeluxe.1"});
    // "Aardvark Attack Deluxe" is the first game of the list
    ASSERT_EQ(cycle(std::string("wait 100\ntap 1\nnext\n") + kBack + "tap 1\nnext\n" + kBack +
                        "tap 5\nwait 300\n" + shot("info.png") + "tap Esc\nwait 100\ntap Esc\n",
                    1),
              0);
    PlayHistory h = history();
    const PlayRecord* r = findPlayRecord(h, "aardvarkattackdeluxe");
    ASSERT_NE(r, nullptr) << readFile("Talvoren.LOG");
    EXPECT_STREQ(r->name, "AARDVARKATTACKDELUXE");
    EXPECT_EQ(r->starts, 2u);
    EXPECT_GE(r->seconds, 2u);
    EXPECT_EQ(playedLine(*r, 1).substr(0, 15), "Played: 2 times");
    EXPECT_EQ(h.running, "");
    EXPECT_NE(readFile("Talvoren.LOG").find("Play history AARDVARKATTACKDELUXE: 2 starts"),
              std::string::npos);
    EXPECT_EQ(historyOrder(h, kMostPlayed, kHistoryViewGames),
              std::vector<std::string>{"AARDVARKATTACKDELUXE"});
    // Most Played (the ninth entry of the custom list menu) shows it, and its
    // first game is started by the whole name
    std::string choose = "wait 100\ntap 9\nwait 100\n";
    for (int i = 0; i < 8; ++i)
        choose += "tap Down\n";
    ASSERT_EQ(runMenu(choose + "wait 50\ntap 1\nwait 300\n" + shot("most.png") + "tap 1\n"), 0);
    EXPECT_EQ(saved("playview"), "1");
    std::string d = dump();
    EXPECT_NE(d.find("mame.exe AARDVARKATTACKDELUXE"), std::string::npos) << d;
}

// A power cut while a game runs: the file holds the start, whole, and the
// next cycle counts on from it.
TEST_F(HistoryRunTest, APowerCutDuringARunLeavesTheFileWhole) {
    setenv("DEMOEMU_SECONDS", "3", 1);
    writeFile("input.txt", "wait 100\ntap Down\nwait 100\ntap 1\nnext\nwait 100\ntap Esc\n");
    // the cycle in a process group of its own, all of it killed at once
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    std::string prog = tlvtest::program("tlvbios");
    char run[] = "run";
    char* argv[] = {prog.data(), run, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, prog.c_str(), nullptr, &attr, argv, environ), 0);
    posix_spawnattr_destroy(&attr);
    // the game is handed over: its start is in the file
    bool started = false;
    for (int i = 0; i < 1000 && !started; ++i) {
        PlayHistory h;
        started = decodeHistory(readFile("MAME.hst"), h) && !h.running.empty();
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the orphaned game ends by itself
    PlayHistory h = history();
    ASSERT_EQ(h.records.size(), 1u);
    const std::string game = h.records[0].name;
    EXPECT_EQ(h.running, game);
    EXPECT_EQ(h.records[0].starts, 1u);
    EXPECT_EQ(h.records[0].seconds, 0u); // started, never back: not played
    // the next cycle starts on the same game: once more, and back
    ASSERT_EQ(cycle(std::string("wait 100\ntap 1\nnext\n") + kBack + "tap Esc\n", 1), 0);
    h = history();
    ASSERT_EQ(h.records.size(), 1u);
    EXPECT_EQ(h.records[0].starts, 2u);
    EXPECT_GE(h.records[0].seconds, 1u);
    EXPECT_EQ(h.running, "");
}

// Three games played 1, 5 and 3 seconds: "Most Played" (the custom list
// menu's ninth entry) shows them by their time, and its first game runs.
TEST_F(HistoryRunTest, MostPlayedOrdersThreeGamesByTheirTime) {
    const int seconds[3] = {1, 5, 3}; // two seconds apart: a loaded machine keeps the order
    for (int g = 0; g < 3; ++g) {
        std::string down;
        for (int i = 0; i < g; ++i)
            down += "tap Down\nwait 50\n";
        ASSERT_EQ(cycle("wait 100\n" + down + "tap 1\nnext\n" + kBack + "tap Esc\n", seconds[g]),
                  0);
    }
    std::vector<std::string> order = historyOrder(history(), kMostPlayed, kHistoryViewGames);
    ASSERT_EQ(order.size(), 3u);
    std::string choose = "wait 100\ntap 9\nwait 100\n";
    for (int i = 0; i < 8; ++i)
        choose += "tap Down\n";
    ASSERT_EQ(runMenu(choose + "wait 50\ntap 1\nwait 300\n" + shot("most.png") + "tap 1\n"), 0);
    EXPECT_EQ(saved("playview"), "1");
    // the second game played longest, then the third, then the first
    std::string d = dump(), game = order[0];
    for (std::string* t : {&d, &game})
        for (char& ch : *t)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(d.find("mame.exe " + game), std::string::npos) << d;
    PlayHistory h = history();
    const PlayRecord* second = findPlayRecord(h, order[0].c_str());
    ASSERT_NE(second, nullptr);
    for (const PlayRecord& r : h.records)
        EXPECT_LE(r.seconds, second->seconds);
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("most.png"), "frontend/startup/golden/most-played.png"));
}

// Locked (L) with `lockexit` 1, Esc stays in the menu (the frame after it
// is still shot); unlocked, Esc leaves. Without `lockexit` a locked menu is
// left as before.
TEST_F(HistoryRunTest, ALockedMenuIsNotLeftWithLockExit) {
    struct Case {
        int lockexit;
        bool staysLocked;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        std::remove(path("after-esc.png").c_str());
        writeFile("talvoren.cfg",
                  readFile("talvoren.cfg") + "lockexit=" + std::to_string(c.lockexit) + "\n");
        writeFile("input.txt", "wait 100\ntap L\nwait 100\ntap Esc\nwait 200\n" +
                                   shot("after-esc.png") + "tap L\nwait 100\ntap Esc\n");
        if (server <= 0) startServer();
        ASSERT_EQ(runProgram("talvoren", {"1"}), 0) << c.lockexit;
        EXPECT_EQ(exists("after-esc.png"), c.staysLocked) << c.lockexit;
        // the second L unlocked it when the first Esc did not leave
        EXPECT_EQ(saved("menulocked"), c.staysLocked ? "0" : "1") << c.lockexit;
    }
}

} // namespace
