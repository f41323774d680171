// The browse loop on a 6000-game view at 640x480, headless: the time of a
// pass while the cursor scrolls, and the process's CPU share while the menu
// sits idle. (The start-up to the menu is bench_startup's.)
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/bench/cabinet.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string binDir() {
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// A cabinet of 6000 games with its font; the catalogue is built below.
std::string makeMenuCabinet() {
    std::string dir = tlvbench::freshDirectory("browse");
    tlvbench::makeCabinet(dir, 6000);
    fs::copy_file(binDir() + "/../talvoren.fnt", dir + "/talvoren.fnt");
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1; // merged sets off: 6000 games, no clones added
    return dir;
}

// The display and the keyboard as the start-up leaves them.
bool prepareMenu(bool christmas = false) {
    int count = 0;
    return buildCatalogue(count, 0, 0, true) == 6000 && tlvbench::showMenu(christmas);
}

void BM_MainListPasses(benchmark::State& state) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    std::string dir = makeMenuCabinet();
    dos::useTestClock(2026, 6, 1, 12, 0, 0); // the frame pacing moves this clock, no sleeping
    if (!prepareMenu()) return state.SkipWithError("menu not ready");
    double seconds = 0;
    for (auto _ : state) {
        listCursor = 0;
        settings.offset[0] = 0;
        auto t0 = std::chrono::steady_clock::now();
        inp::virtualKey(0x50); // Down held: the list scrolls on every pass
        for (int i = 0; i < 1000; ++i)
            browsePass();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        inp::virtualKey(0xD0);
        browsePass();
    }
    state.counters["us_per_pass"] = seconds * 1e6 / (1000.0 * state.iterations());
    state.counters["cursor"] = listCursor;
    removeKeyboardHook();
    dos::useRealClock();
    fs::remove_all(dir);
}
BENCHMARK(BM_MainListPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// state.range(0) 1: at Christmas, the snow falling over the idle menu.
void BM_IdleMenuCpuShare(benchmark::State& state) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    std::string dir = makeMenuCabinet();
    dos::useRealClock();
    bool christmas = state.range(0) != 0;
    if (!prepareMenu(christmas)) return state.SkipWithError("menu not ready");
    double share = 0, rate = 0;
    for (auto _ : state) {
        // the first second after the last input still draws every frame
        auto settle = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - settle < std::chrono::milliseconds(1500))
            browsePass();
        int passes0 = browse.passes;
        auto wall0 = std::chrono::steady_clock::now();
        double cpu0 = cpuSeconds();
        while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(3))
            browsePass();
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = 100 * (cpuSeconds() - cpu0) / wall;
        rate = (browse.passes - passes0) / wall;
    }
    state.counters["cpu_percent"] = share;
    state.counters["passes_per_s"] = rate;
    removeKeyboardHook();
    startup.christmas = false;
    fs::remove_all(dir);
}
BENCHMARK(BM_IdleMenuCpuShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
