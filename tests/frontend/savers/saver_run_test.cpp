// The savers in whole runs of the demo cabinet through `tlvbios run`: a
// saver over an idle menu that a key ends, the jukebox playing games by
// itself, and Blank switching the cabinet off and on.
#include "tests/support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class SaverRunTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bin = tlvtest::program("tlvbios");
        if (bin.empty()) GTEST_SKIP() << "no build tree";
        std::string build = std::filesystem::path(bin).parent_path().parent_path();
        std::string layout = "cd '" + std::string(TLV_SOURCE_DIR) + "' && TLV_BUILD_DIR='" + build +
                             "' tools/make-demo.sh '" + path("cabinet") + "' >/dev/null";
        ASSERT_EQ(std::system(layout.c_str()), 0) << layout;
        std::filesystem::copy_file(std::string(TLV_SOURCE_DIR) + "/demo/template/talvoren.cfg",
                                   path("cabinet/talvoren.cfg"),
                                   std::filesystem::copy_options::overwrite_existing);
        makeDir("run");
        std::filesystem::permissions(path("run"), std::filesystem::perms::owner_all);
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
        setenv("TALVOREN_VIDEO", "headless", 1);
        setenv("TALVOREN_AUDIO", "null", 1);
        setenv("TALVOREN_CLOCK", "2026-06-01 12:00:00", 1);
        unsetenv("TALVOREN_INPUT_RUN");
        unsetenv("TALVOREN_DRIVES");
        unsetenv("TALVOREN_FRONTEND");
        unsetenv("TALVOREN_LAUNCHER");
    }
    void TearDown() override {
        for (const char* v : {"TALVOREN_INPUT", "TALVOREN_VIDEO", "TALVOREN_AUDIO",
                              "TALVOREN_CLOCK", "TALVOREN_RUNTIME_DIR", "DEMOEMU_SECONDS"})
            unsetenv(v);
        TempDirTest::TearDown();
    }
    void settings(const std::string& lines) {
        writeFile("cabinet/talvoren.cfg", readFile("cabinet/talvoren.cfg") + lines);
    }
    // `tlvbios run` in the cabinet, stopped after a minute; its exit code.
    int runCabinet() {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, path("cabinet").c_str());
        posix_spawn_file_actions_addopen(&fa, 1, path("out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {bin.data(), const_cast<char*>("run"), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv, environ) != 0) return -1;
        posix_spawn_file_actions_destroy(&fa);
        int status = -1;
        for (int i = 0; i < 1200; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the cycle did not end within a minute";
        return -1;
    }
    std::string saved(const char* key) {
        return tlvtest::settingInFile(readFile("cabinet/talvoren.cfg"), key);
    }
    std::string bin;
};

// After `savertime` idle seconds the saver covers the menu; the key that
// ends it does nothing else: the menu comes back as it was.
TEST_F(SaverRunTest, ASaverCoversTheIdleMenuUntilAKey) {
    settings("savertime=2\nsavertype=2\n");
    writeFile("input.txt", "wait 200\ntap Down\nwait 1000\nshot " + path("menu.png") +
                               "\nwait 2500\nshot " + path("saver.png") +
                               "\ntap PgDn\nwait 500\nshot " + path("after.png") + "\ntap Esc\n");
    ASSERT_EQ(runCabinet(), 0);
    std::string menu = readFile("menu.png"), saver = readFile("saver.png");
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(saver, menu);
    EXPECT_EQ(readFile("after.png"), menu); // the page down was swallowed
    EXPECT_EQ(saved("lastgame"), "1");
}

// The jukebox: no input, the saver starts a random game, the launcher ends
// it after `jukedelay`, the front-end comes back in its jukebox form and
// the next game follows after 3 idle seconds; a key keeps the menu, and the
// settings file has its own saver time again.
TEST_F(SaverRunTest, TheJukeboxPlaysGamesUntilAKey) {
    setenv("DEMOEMU_SECONDS", "0", 1); // a game runs until it is ended
    settings("savertime=4\nsavertype=11\njukedelay=2\n");
    writeFile("input.txt", "next\n"
                           "next\n"
                           "wait 1000\ntap Down\nwait 2000\ntap Esc\n");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runCabinet(), 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string log = readFile("cabinet/Talvoren.LOG");
    size_t first = log.find(">>Start Game<<");
    ASSERT_NE(first, std::string::npos) << log;
    size_t second = log.find(">>Start Game<<", first + 1);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_EQ(log.find(">>Start Game<<", second + 1), std::string::npos) << log;
    // each game ran until the launcher ended it
    EXPECT_GE(seconds, 4.0);
    EXPECT_EQ(saved("savertime"), "4");
    EXPECT_EQ(saved("jukedelay"), "2");
    // under the test clock: the first game after the 4 idle seconds of the
    // settings, the next after the 3 of the jukebox return
    EXPECT_EQ(log.substr(log.find('\r', first) - 8, 8), "12:00:04") << log;
    EXPECT_EQ(log.substr(log.find('\r', second) - 8, 8), "12:00:03") << log;
    // the jukebox is not play: no history, a line of the log for each game
    EXPECT_FALSE(exists("cabinet/MAME.hst"));
    size_t juke = log.find("JukeBox played ");
    ASSERT_NE(juke, std::string::npos) << log;
    EXPECT_NE(log.find("JukeBox played ", juke + 1), std::string::npos) << log;
}

// Blank switches the cabinet off while the screen is dark and on again at
// the key that ends it.
TEST_F(SaverRunTest, BlankSwitchesTheCabinetOffAndOn) {
    writeFile("power.sh", "#!/bin/sh\necho \"$1\" >> '" + path("power.log") + "'\n");
    chmod(path("power.sh").c_str(), 0755);
    settings("savertime=1\nsavertype=10\nextrahardware=1\nswitchoff=" + path("power.sh") +
             " off\nswitchon=" + path("power.sh") + " on\n");
    writeFile("input.txt", "wait 4000\ntap Down\nwait 300\ntap Esc\n");
    ASSERT_EQ(runCabinet(), 0);
    EXPECT_EQ(readFile("power.log"), "off\non\n");
    EXPECT_EQ(saved("lastgame"), "0");
}

} // namespace
