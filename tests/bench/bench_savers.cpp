// One frame of each saver effect at 640x480, drawn and presented headless
// (the test clock: the display's 70 Hz pacing does not sleep). Each must
// stay well under 5 ms; the last line names the slowest.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/savers/effects.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Google Benchmark may call one function several times with growing iteration counts; each call
// offers its mean, and the smallest stays for the summary in main.
std::map<std::string, double> perFrame; // ms, the best run of each

// Does its work on the first call only. The video variable and the test clock are set before the
// display starts, the font's directory becomes current so that the bare name "talvoren.fnt"
// resolves, and the 640x480 choice follows setDefaults so that the defaults cannot replace it.
void start() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("TALVOREN_VIDEO", "headless", 1);
    dos::useTestClock(2026, 6, 1, 12, 0, 0);
    std::filesystem::current_path(std::filesystem::path(TLV_FONT_FILE).parent_path());
    setDefaults();
    settings.vga640x480 = 1;
    queryVesaMode();
    computeLayout();
    allocateSurfaces();
    setVideoMode();
    initialiseText();
    startDisplay(false);
    loadLensTable("talvoren.fnt");
    // Values run from 16 to 215, and neighbouring pixels differ: pixel 30 gets 16 + 210 % 200 =
    // 26.
    for (size_t p = 0; p < surface.frame.size(); ++p)
        surface.frame[p] = uint8_t(16 + p * 7 % 200);
    GameEntry& g = gameCatalogue[0];
    g = GameEntry();
    std::strcpy(g.name, "BENCH");
    std::strcpy(g.description, "A Game With A Long Enough Name");
    catalogueCount = 1;
}

// Calls start() before taking t0, so the shared set-up never counts as frame time.
template <typename F> void frames(benchmark::State& state, const char* name, F&& frame) {
    start();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame();
    // The mean of one call: 200 iterations in 300 ms give 1.5 ms. The floor of 1 keeps the
    // division valid when no iteration ran.
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    auto it = perFrame.find(name);
    if (it == perFrame.end() || ms < it->second) perFrame[name] = ms;
    state.SetLabel(name);
}

void BM_Lens(benchmark::State& state) {
    // Static, so the lambda can use the lenses without capturing them.
    static Lens lenses[2];
    lenses[1].x = 320;
    lenses[1].y = 240;
    lenses[1].dx = -1;
    frames(state, "SS.Lens (two lenses)", [] { lensStep(lenses, 2); });
}
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond);

void BM_Puzzle2(benchmark::State& state) {
    static Puzzle p;
    static Lens lens;
    puzzleStart(p);
    frames(state, "Puzzle2", [] {
        puzzleStep(p);
        lensStep(&lens, 1);
    });
}
BENCHMARK(BM_Puzzle2)->Unit(benchmark::kMillisecond);

void BM_Stars(benchmark::State& state) {
    starsStart();
    frames(state, "Stars", [] {
        starsStep();
        showFrame(false);
    });
}
BENCHMARK(BM_Stars)->Unit(benchmark::kMillisecond);

// The heaviest slide-show frame: a column of the smear over the whole
// height with the text drawn over shaded cells.
void BM_SmearColumn(benchmark::State& state) {
    // Lives on between calls, so the sweep resumes where the last call stopped.
    static int d = 639;
    frames(state, "SS.Smear", [] {
        // Fills each row from the left edge up to column d with the backdrop's pixel at d. The
        // cost varies with d: 640 bytes a row at 639, one byte at 0.
        for (int y = 0; y < 480; ++y)
            std::memset(&surface.frame[size_t(y) * 640], surface.backdrop[size_t(y) * 640 + d],
                        size_t(d) + 1);
        drawSaverGameText(0, textGeometry.textRows);
        showFrame(false);
        d = d > 0 ? d - 1 : 639;
    });
}
BENCHMARK(BM_SmearColumn)->Unit(benchmark::kMillisecond);

void BM_Screens3D(benchmark::State& state) {
    static Screens3D s;
    screens3DStart(s);
    for (size_t i = 0; i < s.texture.size(); ++i)
        s.texture[i] = uint8_t(16 + i % 200);
    s.loaded = true;
    s.game = 0;
    // Set after screens3DStart, so the start cannot change the speeds being measured.
    s.speedY = 2;
    s.speedZ = 6;
    frames(state, "Screens3D", [] {
        screens3DDraw(s);
        showFrame(false);
    });
}
BENCHMARK(BM_Screens3D)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string slowest;
    double worst = 0;
    // The strict comparison keeps the first name in map order on a tie; with no results the name
    // stays empty and the time 0.
    for (const auto& [name, ms] : perFrame)
        if (ms > worst) {
            worst = ms;
            slowest = name;
        }
    std::printf("slowest saver frame at 640x480: %s, %.3f ms (the frame budget is 5 ms)\n",
                slowest.c_str(), worst);
    return 0;
}
