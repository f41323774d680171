#include "frontend/display/centring.h"

#include "frontend/display/output.h"
#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What the chart took over, given back when the screen closes: the screen
// shot or backdrop that was in the layer (with its palette), so the menu
// comes back as it was even where nothing would load it again.
struct ChartState {
    bool shown = false;
    bool backdropShown = false;
    std::vector<uint8_t> backdrop;
    uint8_t picturePalette[768] = {};
    bool pictureFitted = false;
};
ChartState chart;

constexpr int kMainFont = 1;

void drawCentreScreen() {
    if (!chart.shown) { // entered this pass: the frame was cleared before the chart came
        showTestChart();
        clearFrame();
    }
    const TextGeometry& g = textGeometry;
    int field = g.textCols + 2;
    drawTextCentred(g.textRows - 6, "Left/Right Up/Down", settings.forecolour, 0, field, true, 0, 2,
                    kMainFont);
    drawTextCentred(g.textRows - 5, "to Center Screen", settings.forecolour, 0, field, true, 0, 2,
                    kMainFont);
    drawTextCentred(g.textRows, "Start 2 to Exit", settings.extracolour, 0, field, true, 0, 0,
                    kMainFont);
}

void closeCentreScreen() {
    endTestChart();
    returnFromWindow(kStateCentre);
}

} // namespace

TestChartLoader testChartLoader = loadPcx;

void moveCentre(int dx, int dy) {
    int h = (readCrtc(0x04) + dx) & 0xFF;
    writeCrtc(0x11, readCrtc(0x11) & 0x7F); // registers 0-7 writable
    writeCrtc(0x04, h);
    writeCrtc(0x05, (h + 10) & 0x1F);
    int v = readCrtc(0x10) + dy;
    int r11 = readCrtc(0x11);
    int e = (r11 & 0xF0) | ((r11 + dy) & 0x0F);
    writeCrtc(0x10, v & 0xFF);
    // in 640x480 the vertical retrace end stays (only its protection went)
    if (settings.vga640x480 == 0) writeCrtc(0x11, e);
    settings.centerx += dx;
    settings.centery += dy;
    sendTimings(dx, dy);
}

void centreStep() {
    const uint8_t* a = browse.actions;
    bool up = a[kup] || a[k2up], down = a[kdown] || a[k2down];
    bool left = a[kleft] || a[k2left], right = a[kright] || a[k2right];
    // the directions that make dx +1, dx -1, dy +1, dy -1, as the viewer
    // of a turned menu sees them
    bool steps[4];
    switch (textGeometry.orientation) {
    case 1:
        steps[0] = up, steps[1] = down, steps[2] = right, steps[3] = left;
        break;
    case 2:
        steps[0] = down, steps[1] = up, steps[2] = left, steps[3] = right;
        break;
    default:
        steps[0] = left, steps[1] = right, steps[2] = up, steps[3] = down;
        break;
    }
    if (steps[0] && settings.centerx <= 7) moveCentre(1, 0);
    if (steps[1] && settings.centerx >= -7) moveCentre(-1, 0);
    if (steps[2] && settings.centery <= 15) moveCentre(0, 1);
    if (steps[3] && settings.centery >= -15) moveCentre(0, -1);
}

void showTestChart() {
    if (chart.shown) return; // back from help: the chart is still there
    chart.shown = true;
    chart.backdropShown = surface.backdropShown;
    chart.backdrop = surface.backdrop;
    std::memcpy(chart.picturePalette, surface.picturePalette, sizeof chart.picturePalette);
    chart.pictureFitted = surface.pictureFitted;
    bool loaded = testChartLoader && testChartLoader("chart.pcx");
    if (loaded) {
        surface.pictureFitted = false;
    } else {
        // a file that was not a whole picture may have left a part of it
        if (chart.backdrop.size() == surface.backdrop.size()) surface.backdrop = chart.backdrop;
        std::memcpy(surface.picturePalette, chart.picturePalette, sizeof chart.picturePalette);
        surface.pictureFitted = chart.pictureFitted;
    }
    // without the chart the picture before stays behind the texts
    surface.backdropShown = loaded || chart.backdropShown;
    composePalette();
}

void endTestChart() {
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    presentFrame();
    updateSound();
    settings.lastgame[currentSlot()] = -1;
    if (!chart.shown) return;
    surface.backdropShown = chart.backdropShown;
    if (chart.backdrop.size() == surface.backdrop.size()) surface.backdrop.swap(chart.backdrop);
    std::memcpy(surface.picturePalette, chart.picturePalette, sizeof chart.picturePalette);
    surface.pictureFitted = chart.pictureFitted;
    composePalette();
    chart = ChartState();
}

void registerCentreScreen() {
    registerUiState(kStateCentre, {drawCentreScreen, centreStep, closeCentreScreen, false});
}
