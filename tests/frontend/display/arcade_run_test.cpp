// Whole cycles of `tlvbios run` in full screen on an X server (Xvfb) with an
// arcade monitor's or a TV's timings: what `xrandr` reports while the menu
// runs, after a Center Screen step, after Esc, and after the front-end was
// killed with -9 once the cycle has ended.
#include "tests/support/democabinet.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The monitor's mode as `xrandr --verbose` tells it.
struct ScreenMode {
    std::string name;         // of the current mode
    std::string hLine, vLine; // "640 760 824 880" and "480 502 508 525"
    bool anyOurs = false;     // a "tlv-" modeline is still there
    std::set<std::string> ours;
};

class ArcadeRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        // a game, so that no box of where the games go comes first
        writeZip("mame/roms/astrobl.zip", {"astrobl.1"});
        std::string why = "xrandr is not installed";
        if (access("/usr/bin/xrandr", X_OK) == 0) xvfb = tlvtest::startXvfb(why);
        if (xvfb < 0) GTEST_SKIP() << why;
        setenv("TALVOREN_VIDEO", "sdl", 1);
        setenv("TALVOREN_FULLSCREEN", "1", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // the real clock: each wait of the script is a stretch of time in
        // which the screen is looked at
        unsetenv("TALVOREN_CLOCK");
        ScreenMode before = screen();
        ASSERT_EQ(before.name, "1024x768");
    }
    void TearDown() override {
        if (cycle > 0) {
            kill(cycle, SIGTERM);
            waitpid(cycle, nullptr, 0);
        }
        unsetenv("TALVOREN_FULLSCREEN");
        tlvtest::stopXvfb(xvfb);
        DemoCabinetTest::TearDown();
    }

    ScreenMode screen() {
        std::string out = path("xrandr.txt");
        tlvtest::runToEnd("/usr/bin/xrandr", {"--verbose"}, out);
        std::istringstream in(readFile("xrandr.txt"));
        ScreenMode m;
        std::string line;
        bool current = false;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (line.rfind("  ", 0) == 0 && line.find(" (0x") != std::string::npos) {
                if (first.rfind("tlv-", 0) == 0) {
                    m.anyOurs = true;
                    m.ours.insert(first);
                }
                current = line.find("*current") != std::string::npos;
                if (current) m.name = first;
            } else if (current && (first == "h:" || first == "v:")) {
                // h: width 640 start 760 end 824 total 880 ...
                std::string label[4], value[4];
                for (int k = 0; k < 4; ++k)
                    words >> label[k] >> value[k];
                (first == "h:" ? m.hLine : m.vLine) =
                    value[0] + " " + value[1] + " " + value[2] + " " + value[3];
            }
        }
        return m;
    }

    void startCycle(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"tlvbios", "run"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::string prog = tlvtest::program("tlvbios"), err = path("tlvbios.err");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&cycle, prog.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
    }

    // Looks at the screen until the cycle ends (or a minute has passed),
    // keeping each mode it showed in order; `seen` returns true to stop.
    template <typename Stop> std::vector<ScreenMode> watch(Stop stop) {
        std::vector<ScreenMode> shown;
        for (int i = 0; i < 1200; ++i) {
            ScreenMode m = screen();
            if (shown.empty() || shown.back().name != m.name || shown.back().hLine != m.hLine ||
                shown.back().vLine != m.vLine)
                shown.push_back(m);
            if (stop(m)) break;
            int status;
            if (waitpid(cycle, &status, WNOHANG) == cycle) {
                cycle = -1;
                cycleCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shown;
    }

    bool shownIn(const std::vector<ScreenMode>& shown, const std::string& name,
                 const std::string& h, const std::string& v) {
        // a modeline that moved comes under the second of its two names
        for (const ScreenMode& m : shown)
            if ((m.name == name || m.name == name + "'") && m.hLine == h && m.vLine == v)
                return true;
        return false;
    }

    pid_t xvfb = -1, cycle = -1;
    int cycleCode = -1;
};

TEST_F(ArcadeRunTest, ArcadeMonitorTheMenusModelineACentringStepAndEscGiveItBack) {
    // the Center Screen (the tenth entry for MAME), one step left (the sync
    // a character later) and one up (a line later), then out and Esc
    writeFile("input.txt", "wait 3000\n" + entry(9) +
                               "wait 2000\ntap Left\nwait 100\ntap Up\nwait 3000\n"
                               "tap 2\nwait 500\ntap Esc\nwait 300\ntap Esc\n");
    startCycle({"-incabinet", "1"});
    std::vector<ScreenMode> shown = watch([](const ScreenMode&) { return false; });
    ASSERT_EQ(cycle, -1) << "the cycle did not end";
    EXPECT_EQ(cycleCode, 0);
    // the demo's 640x480 on a 15 kHz monitor is interlaced: 880 dots at
    // 13.846 MHz, the sync at character 95 and 11 lines below the picture
    EXPECT_TRUE(shownIn(shown, "tlv-640x480i", "640 760 824 880", "480 502 508 525"))
        << readFile("xrandr.txt");
    EXPECT_TRUE(shownIn(shown, "tlv-640x480i", "640 768 832 880", "480 504 510 525"))
        << "the centring moves the syncs";
    // given back by the front-end itself, with nothing of ours left
    ScreenMode after = screen();
    EXPECT_EQ(after.name, "1024x768");
    EXPECT_FALSE(after.anyOurs);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Monitor timings: screen in Modeline \"tlv-640x480i\" 13.846 640 760 824 "
                       "880 480 502 508 525 -hsync -vsync interlace (15.73 kHz, 59.94 Hz)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Monitor timings: screen back in 1024x768"), std::string::npos) << log;
    EXPECT_EQ(readFile("tlvbios.err").find("tlvbios: screen"), std::string::npos)
        << "nothing was left for the cycle's end";
}

TEST_F(ArcadeRunTest, PalTvAFrontEndKilledLeavesItsModeToTheCyclesEnd) {
    writeFile("input.txt", "wait 60000\n");
    startCycle({"-incabinet", "2", "-640x480", "0", "-gamemodes", "1"});
    // PAL's 320x200: 6.875 MHz, 312 lines, the picture centred in 288
    auto pal = [](const ScreenMode& m) {
        return m.name == "tlv-320x200" && m.hLine == "320 380 412 440" &&
               m.vLine == "200 255 258 312";
    };
    std::vector<ScreenMode> shown = watch(pal);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(pal(shown.back())) << readFile("xrandr.txt");
    // gamemodes 1: the arcade resolutions beside the menu's, at 60 and 50 Hz
    EXPECT_EQ(shown.back().ours.size(), 13u) << readFile("xrandr.txt");
    EXPECT_EQ(shown.back().ours.count("tlv-256x224-60"), 1u);
    EXPECT_EQ(shown.back().ours.count("tlv-384x224-50"), 1u);
    // the front-end is the cycle's one child now
    std::ifstream children("/proc/" + std::to_string(cycle) + "/task/" + std::to_string(cycle) +
                           "/children");
    pid_t frontend = 0;
    children >> frontend;
    ASSERT_GT(frontend, 0);
    ASSERT_EQ(kill(frontend, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(cycle, &status, 0), cycle);
    cycle = -1;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGKILL);
    ScreenMode after = screen();
    EXPECT_EQ(after.name, "1024x768");
    EXPECT_FALSE(after.anyOurs) << readFile("xrandr.txt");
    EXPECT_NE(
        readFile("tlvbios.err").find("tlvbios: screen back in 1024x768, 13 modelines removed"),
        std::string::npos)
        << readFile("tlvbios.err");
}

} // namespace

namespace {

TEST_F(ArcadeRunTest, InAWindowNothingIsSetAndTheLogSaysWhy) {
    unsetenv("TALVOREN_FULLSCREEN");
    writeFile("input.txt", "wait 1500\ntap Esc\nwait 300\ntap Esc\n");
    startCycle({"-incabinet", "1"});
    std::vector<ScreenMode> shown = watch([](const ScreenMode&) { return false; });
    ASSERT_EQ(cycle, -1) << "the cycle did not end";
    ASSERT_EQ(shown.size(), 1u) << shown.back().name;
    EXPECT_EQ(shown[0].name, "1024x768");
    EXPECT_FALSE(shown[0].anyOurs);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Monitor timings: no modelines are set, the menu is in a window "
                       "(TALVOREN_FULLSCREEN=1 sets them)"),
              std::string::npos)
        << log;
}

} // namespace
