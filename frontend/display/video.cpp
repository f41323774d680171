#include "frontend/display/video.h"

#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"

#include <cstdio>
#include <cstring>

void queryVesaMode() {
    uint8_t info[260];
    std::memset(info, 0, sizeof info);
    vid::VideoRegs r;
    r.ax = 0x4F01;
    r.cx = 0x101;
    r.buffer = info;
    vid::videoBios(r);
    if ((r.ax >> 8) != 0) {
        vesaBankSize = 65536;
        return;
    }
    int winSize = info[6] | info[7] << 8;
    vesaBankSize = winSize ? winSize * 1024 : 65536;
}

void applyMonitorTimings(int, int) {}

namespace {

void logHostChoice() {
    if (const char* why = vid::hostFallbackReason()) logMessage(1, "%s", why);
    if (const char* how = vid::hostRendererChoice()) logMessage(1, "Display: %s", how);
}

} // namespace

void setVideoMode() {
    vid::VideoRegs r;
    if (settings.vga640x480 != 0) {
        residentCall('g', 0x63);
        logMessage(1, "Setting mode %x", 0x101);
        r.ax = 0x4F02;
        r.bx = 0x0101;
    } else {
        residentCall('f', isYes(settings.scanlines) ? 1 : 0);
        logMessage(1, "Setting mode %x", 0x13);
        r.ax = 0x0013;
    }
    vid::videoBios(r);
    residentCall('f', 0);
    logHostChoice();
}

void setTextMode() {
    logMessage(1, "Setting mode %x", 3);
    vid::VideoRegs r;
    r.ax = 0x0003;
    vid::videoBios(r);
}

void computeLayout() {
    computeTextGeometry();
    listRows = textGeometry.listRows;
}

bool allocateSurfaces() {
    return allocBackdrop() && allocFrame();
}

void freeSurfaces() {
    freeSurfaceMemory();
    freeGlyphTables();
}

void loadFirstPicture() {
    surface.backdropShown = false;
    bool shot = currentEmulator().screenshots != 0 && isYes(settings.uselastshot) &&
                catalogueCount > 0 && listCursor >= 0 && listCursor < catalogueCount &&
                showGamePicture(listCursor, false, false,
                                usableOption(settings.altssonmove, kBaseAltShot, 3));
    if (!shot) loadBackdropPicture();
}

bool initialiseText() {
    return allocGlyphTables();
}

void startDisplay(bool christmas) {
    composePalette();
    loadFont();
    if (christmas) snowInit();
}

void closingTransition(const char* title, const char* const credits[4]) {
    if (settings.vga640x480 == 0) meltTransition();
    zoomTransition(settings.soundcard != 0 ? -1 : -5);
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    presentFrame();
    if (settings.incabinet == 0) return;
    drawText(0, 0, title, settings.extracolour, true, 0, 0, 1);
    const int rows[4] = {2, 5, 7, 9};
    for (int i = 0; i < 4; ++i)
        drawText(0, rows[i], credits[i], i == 0 ? settings.forecolour : settings.clonecolour, true,
                 0, 0, 1);
    presentFrame();
    if (textGeometry.orientation == 0)
        for (int i = 0; i < 11; ++i)
            std::printf("\n");
}
