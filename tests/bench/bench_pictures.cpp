// Pictures on screen, headless: a 640x480 true-colour PNG and a 384x224
// arcade snap (decode, cut to a palette, place, compose), and the browse
// pass that loads the snap of the game the cursor stopped on.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "platform/dos/dos.h"
#include "tests/bench/cabinet.h"
#include "tests/frontend/display/picture_files.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A photo-like picture: smooth gradients and a little noise, many thousand
// colours, as MAME's snapshots of today's games and downloaded packs are.
std::string photoPng(int w, int h, int levels) {
    tlvtest::PngLayout s;
    s.width = w;
    s.height = h;
    s.colorType = 2;
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            int n = int(seed >> 28);
            auto q = [&](int v) {
                return uint8_t(std::clamp(v, 0, 255) / (256 / levels) * (256 / levels));
            };
            s.rgba.push_back(
                {q(x * 255 / w + n), q(y * 255 / h + n), q((x + y) * 128 / (w + h) + 64), 255});
        }
    return tlvtest::makePng(s);
}

// An arcade game's screen: 8 x 8 tiles and sprites of flat colours from a
// palette of 600, as a 2D game's snapshot is.
std::string arcadePng(int w, int h) {
    tlvtest::PngLayout s;
    s.width = w;
    s.height = h;
    s.colorType = 2;
    uint32_t seed = 7;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    std::vector<std::array<uint8_t, 4>> colours;
    for (int i = 0; i < 600; ++i)
        colours.push_back({uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)), 255});
    std::vector<int> tiles(size_t((w / 8 + 1) * (h / 8 + 1)));
    for (int& t : tiles)
        t = next(600);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tile = tiles[size_t((y / 8) * (w / 8 + 1) + x / 8)];
            // two colours a tile, in a pattern
            int c = ((x ^ y) & 4) ? tile : (tile + 1) % 600;
            s.rgba.push_back(colours[size_t(c)]);
        }
    return tlvtest::makePng(s);
}

bool prepareDisplay(bool hires) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    settings.vga640x480 = hires ? 1 : 0;
    computeLayout();
    if (!allocateSurfaces()) return false;
    setVideoMode();
    return initialiseText();
}

double showPicture(const std::string& png) {
    auto t0 = std::chrono::steady_clock::now();
    bool ok = loadPngBytes(png, "bench.png", backdropTarget());
    surface.backdropShown = ok;
    composePalette();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): 0 the 640x480 photo, 1 a 384x224 arcade snap, 2 a 384x224 photo;
// range(1): the mode (1 640x480).
void BM_ShowTrueColourPng(benchmark::State& state) {
    bool snap = state.range(0) == 1;
    setDefaults();
    if (!prepareDisplay(state.range(1) == 1)) return state.SkipWithError("no display");
    std::string png = state.range(0) == 2 ? photoPng(384, 224, 64)
                      : snap              ? arcadePng(384, 224)
                                          : photoPng(640, 480, 256);
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(showPicture(png));
    state.counters["ms_median"] = tlvbench::median(times) * 1e3;
    state.counters["ms_worst"] = *std::max_element(times.begin(), times.end()) * 1e3;
}
BENCHMARK(BM_ShowTrueColourPng)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

std::string binDir() {
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// The pass that finds the cursor stopped on a game with a snap: the snap is
// loaded, the palette composed, the list drawn over it and presented.
void BM_PassOntoAGameWithASnap(benchmark::State& state) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    std::string dir = tlvbench::freshDirectory("pictures");
    tlvbench::makeCabinet(dir, 600);
    fs::copy_file(binDir() + "/../talvoren.fnt", dir + "/talvoren.fnt");
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1;
    dos::useTestClock(2026, 6, 1, 12, 0, 0);
    int count = 0;
    if (buildCatalogue(count, 0, 0, true) <= 0) return state.SkipWithError("no catalogue");
    if (!prepareDisplay(true)) return state.SkipWithError("no display");
    startDisplay(false);
    clearKeyStates();
    installKeyboardHook();
    prepareLoop();
    std::strcpy(emulators[0].pngdir, "snap");
    emulators[0].screenshots = 1;
    fs::create_directories(dir + "/mame/snap");
    std::string png = arcadePng(384, 224);
    const int games = 20;
    for (int i = 0; i < games && i < catalogueCount; ++i)
        tlvbench::writeFile(dir + "/mame/snap/" + gameCatalogue[size_t(i)].name + ".png", png);
    std::vector<double> times;
    int loaded = 0;
    for (auto _ : state) {
        for (int i = 0; i < games; ++i) {
            listCursor = i;
            settings.lastgame[0] = -1;
            browse.lastActionMoved = false;
            auto t0 = std::chrono::steady_clock::now();
            browsePass();
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            loaded += browse.pictureName == gameCatalogue[size_t(i)].name;
        }
    }
    state.counters["ms_median"] = tlvbench::median(times) * 1e3;
    state.counters["ms_worst"] = *std::max_element(times.begin(), times.end()) * 1e3;
    state.counters["snaps_loaded"] = loaded;
    removeKeyboardHook();
    dos::useRealClock();
    fs::remove_all(dir);
}
BENCHMARK(BM_PassOntoAGameWithASnap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
