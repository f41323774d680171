// The menu in an SDL window (run by tools/bench-window.sh under Xvfb): the
// CPU of one presented frame, the process's share of a core with the idle
// menu at Christmas and with Down held (every thread counted: a renderer's
// own threads are the window's cost too), the time from start to the first
// frame in the window, the peak memory of that process, and a start-up on
// the lists of Debian's MAME, headless. Without an X display it says so and
// skips.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/bench/cabinet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds(clockid_t which) {
    timespec t;
    clock_gettime(which, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool prepareMenu(bool christmas) {
    int count = 0;
    return buildCatalogue(count, 0, 0, true) == 6000 && tlvbench::showMenu(christmas);
}

// Passes of the browse loop for `seconds` after a settling second and a
// half; the process's CPU share over them (all threads).
double loopShare(double seconds, double* rate) {
    auto settle = Clock::now();
    while (Clock::now() - settle < std::chrono::milliseconds(1500))
        browsePass();
    int passes0 = browse.passes;
    auto wall0 = Clock::now();
    double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    while (std::chrono::duration<double>(Clock::now() - wall0).count() < seconds)
        browsePass();
    double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    *rate = (browse.passes - passes0) / wall;
    return 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / wall;
}

// The CPU (all threads) of presenting a frame: frames that differ in every
// row from the one before, and frames that do not differ at all. What the
// drawing costs on this thread is taken off.
void frameCost(double* changed, double* same) {
    const int frames = 200;
    for (int pass = 0; pass < 2; ++pass) {
        double drawing = 0;
        double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int i = 0; i < frames; ++i) {
            double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            if (pass == 0)
                for (size_t p = 0; p < surface.frame.size(); p += 97)
                    surface.frame[p] = uint8_t(i + p);
            drawing += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
            presentFrame();
        }
        double ms = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - drawing) * 1000 / frames;
        (pass == 0 ? *changed : *same) = ms;
    }
}

// Starts of the front-end in dir: the median time to the first frame and
// the largest peak memory.
bool starts(const std::string& dir, int runs, double* firstMs, double* peakMb) {
    tlvbench::StartFigures f;
    if (!tlvbench::startsOfFrontEnd(dir, runs, f, 300)) return false;
    *firstMs = f.firstFrameMs;
    *peakMb = f.peakMb;
    return true;
}

std::string findMame() {
    for (const char* p : {"/usr/games/mame", "/usr/bin/mame"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

} // namespace

int main() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("bench_window: skipped, no X display (tools/bench-window.sh starts Xvfb)\n");
        return 0;
    }
    std::string bin = tlvbench::binDir();
    std::string dir = tlvbench::freshDirectory("window");
    tlvbench::makeCabinet(dir, 6000);
    fs::copy_file(bin + "/../talvoren.fnt", dir + "/talvoren.fnt");
    setenv("TALVOREN_VIDEO", "sdl", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    unsetenv("TALVOREN_CLOCK");
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1; // merged sets off: 6000 games, no clones added
    dos::useRealClock();
    if (!prepareMenu(true)) {
        std::printf("bench_window: the menu did not come up\n");
        return 1;
    }
    double changed = 0, same = 0, idleRate = 0, heldRate = 0;
    frameCost(&changed, &same);
    std::printf("%-56s %6.2f ms (goal <= 1.0 ms)\n",
                "CPU of one presented frame, every row changed", changed);
    std::printf("%-56s %6.2f ms\n", "CPU of one presented frame, nothing changed", same);
    double idle = loopShare(4, &idleRate);
    std::printf("%-56s %6.1f %%  (%.1f passes/s; goal <= 3 %%)\n",
                "idle menu at Christmas, share of a core", idle, idleRate);
    inp::virtualKey(0x50); // Down held: the list scrolls on every pass
    double held = loopShare(4, &heldRate);
    inp::virtualKey(0xD0);
    browsePass();
    std::printf("%-56s %6.1f %%  (%.1f passes/s; goal <= 5 %%)\n", "Down held, share of a core",
                held, heldRate);
    removeKeyboardHook();

    // whole starts: the catalogue is made by the first, then used as it is
    std::string run = dir + "/run";
    mkdir(run.c_str(), 0700);
    setenv("TALVOREN_RUNTIME_DIR", run.c_str(), 1);
    tlvbench::writeFile(dir + "/talvoren.cfg", "instantstart=0\nlogging=0\n");
    pid_t server = tlvbench::startServer();
    double firstMs = 0, peakMb = 0;
    bool ok = starts(dir, 1, &firstMs, &peakMb);
    tlvbench::writeFile(dir + "/talvoren.cfg", "instantstart=1\nlogging=0\n");
    ok = ok && starts(dir, 5, &firstMs, &peakMb);
    if (ok) {
        std::printf("%-56s %6.1f ms (goal <= 100 ms)\n",
                    "start to the first frame in the window (catalogue kept)", firstMs);
        std::printf("%-56s %6.1f MB (goal <= 32 MB)\n", "peak RSS in the window", peakMb);
        setenv("TALVOREN_VIDEO", "headless", 1);
        ok = starts(dir, 5, &firstMs, &peakMb);
        std::printf("%-56s %6.1f ms, %.1f MB\n", "  the same start headless", firstMs, peakMb);
    } else {
        std::printf("bench_window: a start of the front-end failed\n");
    }

    // the lists of Debian's MAME, made once by the first start
    std::string mame = findMame();
    if (mame.empty()) {
        std::printf("start-up with Debian MAME's lists: skipped, no mame installed\n");
    } else if (ok) {
        std::string md = dir + "/debian";
        fs::create_directories(md + "/roms");
        fs::copy_file(bin + "/../talvoren.fnt", md + "/talvoren.fnt");
        std::string mamepath = fs::path(mame).parent_path().string() + "/";
        tlvbench::writeFile(md + "/talvoren.cfg", "mamepath=" + mamepath +
                                                      "\nmameexe=mame.exe\ninfoexe=mame.exe\n"
                                                      "instantstart=0\nlogging=0\n");
        if (chdir(md.c_str()) != 0) return 1;
        setenv("TALVOREN_VIDEO", "headless", 1);
        ok = starts(md, 1, &firstMs, &peakMb); // makes the lists
        ok = ok && starts(md, 7, &firstMs, &peakMb);
        if (ok) {
            std::printf("%-56s %6.1f ms (goal <= 40 ms), %.1f MB\n",
                        "start-up on Debian MAME's lists, headless, first frame", firstMs, peakMb);
            setenv("TALVOREN_CLOCK", "test", 1);
            ok = starts(md, 7, &firstMs, &peakMb);
            unsetenv("TALVOREN_CLOCK");
            std::printf("%-56s %6.1f ms\n", "  the same on the test clock", firstMs);
        } else {
            std::printf("start-up with Debian MAME's lists: a start failed\n");
        }
    }
    tlvbench::stopServer(server);
    if (chdir("/") != 0) return 1;
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
