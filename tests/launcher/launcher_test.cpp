#include "common/command_block.h"
#include "common/resident.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/input.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

pid_t start(const std::string& program, const std::vector<std::string>& args) {
    return tlvtest::startProgram(program, args);
}

class LauncherTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        setenv("TALVOREN_DRIVES", ("C=" + root).c_str(), 1);
        unsetenv("TALVOREN_KEYBOARD_FAKE");
        unsetenv("TALVOREN_PAD_FAKE");
        server = start(tlvtest::program("tlvbios"), {"serve"});
        for (int i = 0; i < 500 && !residentPresent(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(residentPresent());
        makeDir("emu");
        std::filesystem::copy_file(tlvtest::argEcho(), path("emu/emu"));
        // a game that runs until it is ended
        writeFile("emu/long", "#!/bin/sh\necho started > started.txt\nexec sleep 30\n");
        chmod(path("emu/long").c_str(), 0755);
    }
    void TearDown() override {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        unsetenv("TALVOREN_KEYBOARD_FAKE");
        unsetenv("TALVOREN_PAD_FAKE");
        unsetenv("TALVOREN_KEYBOARD_FAKE_OUT");
        TempDirTest::TearDown();
    }
    // Hands over a block from c:\emu, as the front-end would, and runs the launcher.
    int launch(const char* command, bool jukebox, std::chrono::milliseconds* took = nullptr,
               const char* remaps = "", bool start12esc = false) {
        EXPECT_EQ(dos::changeDirectory("c:\\emu"), 0);
        CommandBlockValues v;
        v.coinScan = 6;
        v.shifton = *remaps != 0;
        v.start12esc = start12esc;
        writeCommandBlock(v, command, 1, nullptr, "Game", jukebox, remaps);
        dos::changeDirectory("c:\\");
        auto t0 = std::chrono::steady_clock::now();
        pid_t l = start(tlvtest::program("tlvlaunch"), {});
        int status = -1;
        // a launcher that never ends fails the test instead of hanging it
        for (int i = 0; i < 1000 && waitpid(l, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(l, &status, WNOHANG) == 0) {
            kill(l, SIGKILL);
            waitpid(l, &status, 0);
        }
        if (took)
            *took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - t0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t server = -1;
};

TEST_F(LauncherTest, RunsTheCommandInTheFrontEndsDirectory) {
    EXPECT_EQ(launch("emu.exe pacman \"two words\" >out.txt", false), 0);
    EXPECT_EQ(readFile("emu/out.txt"), "[pacman]\n[two words]\nargecho: 2 argument(s)\n");
}

TEST_F(LauncherTest, JukeboxRunEndsAfterItsDelay) {
    ASSERT_EQ(residentCall('n', 1), 0);
    std::chrono::milliseconds took{};
    EXPECT_EQ(launch("long", true, &took), 0);
    EXPECT_TRUE(exists("emu/started.txt"));
    EXPECT_GE(took.count(), 900);
    EXPECT_LT(took.count(), 8000);
    EXPECT_EQ(residentCall('k'), 0);
}

TEST_F(LauncherTest, CoinPressKeepsTheJukeboxGameRunning) {
    ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
    setenv("TALVOREN_KEYBOARD_FAKE", path("keys").c_str(), 1);
    writeFile("emu/short", "#!/bin/sh\nsleep 4\necho done > done.txt\n");
    chmod(path("emu/short").c_str(), 0755);
    ASSERT_EQ(residentCall('n', 2), 0);
    std::thread coin([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int fd = open(path("keys").c_str(), O_WRONLY);
        struct input_event ev[2] = {};
        ev[0].type = EV_KEY;
        ev[0].code = KEY_5; // the coin key, scan code 6
        ev[0].value = 1;
        ev[1].type = EV_SYN;
        [[maybe_unused]] ssize_t w = write(fd, ev, sizeof ev);
        close(fd);
    });
    std::chrono::milliseconds took{};
    EXPECT_EQ(launch("short", true, &took), 0);
    coin.join();
    EXPECT_TRUE(exists("emu/done.txt")); // not ended after the 2 second delay
    EXPECT_EQ(residentCall('k'), kResidentYes);
}

TEST_F(LauncherTest, ABatchFilesProgramsRunUnderTheTimer) {
    writeFile("emu/game.bat", "@echo off\r\nlong\r\nemu after >after.txt\r\n");
    ASSERT_EQ(residentCall('n', 1), 0);
    std::chrono::milliseconds took{};
    EXPECT_EQ(launch("game.bat", true, &took), 0);
    EXPECT_TRUE(exists("emu/started.txt"));
    EXPECT_LT(took.count(), 8000);         // not the 30 seconds the game would run
    EXPECT_FALSE(exists("emu/after.txt")); // the rest of the batch file is dropped with it
}

TEST_F(LauncherTest, SelfNamingBatchFilesEnd) {
    // one that runs a program each time goes on like DOS until the timer ends it
    writeFile("emu/again.bat", "@echo off\r\nlong\r\nagain.bat\r\n");
    ASSERT_EQ(residentCall('n', 1), 0);
    std::chrono::milliseconds took{};
    EXPECT_EQ(launch("again.bat", true, &took), 0);
    EXPECT_TRUE(exists("emu/started.txt"));
    EXPECT_LT(took.count(), 8000);
    // one that runs nothing ends at once instead of spinning
    writeFile("emu/loop.bat", "@echo off\r\nloop.bat\r\n");
    EXPECT_EQ(launch("loop.bat", false, &took), 0);
    EXPECT_LT(took.count(), 8000);
}

// The keys the game gets: the fake keyboard's output, as input_event records.
std::vector<std::pair<int, int>> keysPassedOn(const std::string& file) {
    std::vector<std::pair<int, int>> out;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return out;
    struct input_event ev;
    while (std::fread(&ev, sizeof ev, 1, f) == 1)
        if (ev.type != EV_SYN) out.push_back({ev.type == EV_KEY ? ev.code : -ev.code, ev.value});
    std::fclose(f);
    return out;
}

TEST_F(LauncherTest, ABatchFilesGameIsRemappedAndPointerEventsPassUnchanged) {
    ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
    setenv("TALVOREN_KEYBOARD_FAKE", path("keys").c_str(), 1);
    setenv("TALVOREN_KEYBOARD_FAKE_OUT", path("out.ev").c_str(), 1);
    writeFile("emu/short", "#!/bin/sh\nsleep 1.5\n");
    chmod(path("emu/short").c_str(), 0755);
    writeFile("emu/game.bat", "@echo off\r\necho starting\r\nshort\r\n");
    std::thread keys([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int fd = open(path("keys").c_str(), O_WRONLY);
        struct input_event ev[4] = {};
        ev[0].type = EV_KEY, ev[0].code = KEY_A, ev[0].value = 1; // remapped to B
        ev[1].type = EV_REL, ev[1].code = REL_X, ev[1].value = 7; // a trackball on the keyboard
        ev[2].type = EV_KEY, ev[2].code = BTN_LEFT, ev[2].value = 1;
        ev[3].type = EV_SYN;
        [[maybe_unused]] ssize_t w = write(fd, ev, sizeof ev);
        close(fd);
    });
    EXPECT_EQ(launch("game.bat", false, nullptr, "30,48"), 0);
    keys.join();
    unsetenv("TALVOREN_KEYBOARD_FAKE_OUT");
    auto got = keysPassedOn(path("out.ev"));
    // B pressed in A's place, the motion and the button unchanged; what is
    // held is let go at the end
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {KEY_B, 1}, {-REL_X, 7}, {BTN_LEFT, 1}, {KEY_B, 0}, {BTN_LEFT, 0}}));
}

// A game pad's Start and Select held a moment while the game runs send
// Escape through the virtual keyboard (start12esc on); the pad itself is
// only read. With start12esc off the same hold sends nothing.
TEST_F(LauncherTest, APadsTwoStartButtonsHeldSendEscape) {
    ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("pad").c_str(), 0600), 0);
    setenv("TALVOREN_KEYBOARD_FAKE", path("keys").c_str(), 1);
    setenv("TALVOREN_PAD_FAKE", path("pad").c_str(), 1);
    writeFile("emu/short", "#!/bin/sh\nsleep 2.5\n");
    chmod(path("emu/short").c_str(), 0755);
    for (bool on : {true, false}) {
        std::string out = path(on ? "on.ev" : "off.ev");
        setenv("TALVOREN_KEYBOARD_FAKE_OUT", out.c_str(), 1);
        std::thread pad([this] {
            auto button = [](int fd, int code, int value) {
                struct input_event ev[2] = {};
                ev[0].type = EV_KEY, ev[0].code = static_cast<uint16_t>(code), ev[0].value = value;
                ev[1].type = EV_SYN;
                [[maybe_unused]] ssize_t w = write(fd, ev, sizeof ev);
            };
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            int fd = open(path("pad").c_str(), O_WRONLY);
            button(fd, BTN_START, 1);
            button(fd, BTN_SELECT, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1400));
            button(fd, BTN_SELECT, 0);
            button(fd, BTN_START, 0);
            close(fd);
        });
        EXPECT_EQ(launch("short", false, nullptr, "", on), 0);
        pad.join();
        auto got = keysPassedOn(out);
        if (on)
            EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{KEY_ESC, 1}, {KEY_ESC, 0}}));
        else
            EXPECT_TRUE(got.empty());
    }
}

} // namespace
