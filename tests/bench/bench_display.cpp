// The browse loop's frame: a full main screen of text drawn and presented
// headless (640x480, 8x16, 24 rows of 64 characters with shadow 2), and the
// palette of a 256-colour picture composed.
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

void start() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("TALVOREN_VIDEO", "headless", 1);
    dos::useTestClock(2026, 6, 1, 12, 0, 0); // frames are paced; the test clock does not sleep
    std::filesystem::current_path(std::filesystem::path(TLV_FONT_FILE).parent_path());
    setDefaults();
    settings.vga640x480 = 1;
    settings.fontsize = kBaseFontsize + 3;
    settings.fontshadow = 2;
    queryVesaMode();
    computeLayout();
    allocateSurfaces();
    setVideoMode();
    initialiseText();
    startDisplay(false);
}

void BM_DrawAndPresentMainScreen(benchmark::State& state) {
    start();
    char line[65];
    for (int i = 0; i < 64; ++i)
        line[i] = char('A' + i % 26);
    line[64] = 0;
    for (auto _ : state) {
        clearFrame();
        for (int row = 0; row < 24; ++row)
            drawText(0, row + 2, line, 15, true, 0, 0, 1);
        presentFrame();
    }
}
BENCHMARK(BM_DrawAndPresentMainScreen)->Unit(benchmark::kMillisecond);

void BM_ComposePaletteOfAPicture(benchmark::State& state) {
    start();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                surface.picturePalette[i * 3 + c] = uint8_t((i * (c + 3)) % 64);
        for (size_t p = 0; p < surface.backdrop.size(); ++p)
            surface.backdrop[p] = uint8_t(p * 31 % 256);
        surface.backdropShown = true;
        surface.pictureFitted = false;
        state.ResumeTiming();
        composePalette();
    }
}
BENCHMARK(BM_ComposePaletteOfAPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
