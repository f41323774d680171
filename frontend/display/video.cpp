/*
 * Carries out the display settings through calls to the resident extension, the video BIOS and the
 * CRT controller, and wraps the surface, font and picture steps of start-up and exit. decideOutput
 * has to run before sendTimings or writeArcadeTotals are of use, because it fixes `timingMode`, by
 * which both choose the totals to pass on. setVideoMode talks to the extension before the BIOS
 * mode set and again after it. At a return start sendTimings does nothing, and decideOutput sets
 * the mode itself.
 */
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
#include "frontend/state/state.h"
#include "platform/video/arcade.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"

#include <algorithm>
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
    // The window size is a little-endian word in kilobytes: bytes 40h 00h give 64, hence 65536
    // bytes. A size of zero falls back to the same 64 KB as a failed call.
    int winSize = info[6] | info[7] << 8;
    vesaBankSize = winSize ? winSize * 1024 : 65536;
}

int timingMode = 0;

int readCrtc(int index) {
    vid::outPort(0x3D4, index);
    return vid::inPort(0x3D5);
}

void writeCrtc(int index, int value) {
    vid::outPort(0x3D4, index);
    vid::outPort(0x3D5, value);
}

int decideOutput(int svgaFlag) {
    if (isYes(settings.extdriver)) {
        logMessage(1, "Using External arcade/TV TSR,'incabinet' options active, but TLV BIOS "
                      "extensions are off");
        timingMode = 0;
        // Raised only after `timingMode` became 0, so the extension applies no cabinet timings
        // while the other cabinet behaviour, such as the credits in closingTransition, still takes
        // effect.
        if (settings.incabinet == 0) settings.incabinet = 1;
    } else {
        timingMode = settings.incabinet;
    }
    // Tests `timingMode`, not `incabinet`: with an external driver it is 0, so 640x480 stays
    // allowed whatever svgaFlag says.
    if (svgaFlag == 0 && timingMode != 0) settings.vga640x480 = 0;
    vid::setArcadeGameModes(isYes(settings.gamemodes));
    residentCall('d', timingMode, 0);
    if (settings.incabinet != 0) settings.scanlines = 1; // off
    settings.centerx = std::clamp(settings.centerx, -8, 8);
    settings.centery = std::clamp(settings.centery, -16, 16);
    sendTimings(settings.centerx, settings.centery);
    if (returnStart) setVideoMode();
    return timingMode;
}

void sendTimings(int dx, int dy) {
    if (returnStart) return;
    if (timingMode == 1) {
        logMessage(1, "Setting Arcade Mode timings");
        residentCall('h', settings.arcade_h, settings.arcade_v);
    } else if (timingMode == 2) {
        logMessage(1, "Setting PAL TV Mode timings");
        residentCall('h', settings.pal_h, settings.pal_v);
    }
    // Sent in every timing mode; only the totals above depend on 1 or 2.
    residentCall('i', settings.scan_h, settings.scan_v);
    residentCall('e', dx, dy); // signed bytes
}

void writeArcadeTotals() {
    // Has to come first: while bit 7 of register 11h is set, the VGA ignores writes to registers
    // 00h and 06h. The mask leaves the register's other bits as they were.
    writeCrtc(0x11, readCrtc(0x11) & 0x7F); // registers 0-7 writable
    writeCrtc(0x00, settings.arcade_h);
    writeCrtc(0x06, settings.arcade_v);
    // The extension gets them too: the front-end restarts in its return
    // form after every game, which sends no timings, so the games would run
    // on the old ones until the next centring step.
    if (timingMode == 1) {
        logMessage(1, "Setting Arcade Mode timings");
        residentCall('h', settings.arcade_h, settings.arcade_v);
    }
}

void logMonitorNotes() {
    int level = 0;
    // Takes notes until none is left; each one brings its own log level.
    while (const char* note = vid::takeArcadeNote(&level))
        logMessage(level, "%s", note);
}

void endMonitorModes(bool final) {
    if (final)
        vid::endArcadeModes();
    else
        vid::arcadeGiveBack();
    // Logged after the call above, so that notes it leaves are written too.
    logMonitorNotes();
}

namespace {

void logHostChoice() {
    if (const char* why = vid::hostFallbackReason()) logMessage(1, "%s", why);
    if (const char* how = vid::hostRendererChoice()) logMessage(1, "Display: %s", how);
    if (const char* mode = vid::takeDisplayModeNote()) logMessage(1, "%s", mode);
    logMonitorNotes();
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
    // The scan-line flag sent before mode 13h covers that one mode set; it goes back to 0 here,
    // whichever branch ran.
    residentCall('f', 0);
    logHostChoice();
}

void setTextMode(int mode) {
    logMessage(1, "Setting mode %x", mode);
    vid::VideoRegs r;
    if (mode <= 0xFF) {
        // Mode 3 gives AX = 0003h. A number above FFh would spill into AH and select another BIOS
        // function, hence the VESA call below.
        r.ax = static_cast<uint16_t>(mode); // AH = 00h
    } else {
        r.ax = 0x4F02;
        r.bx = static_cast<uint16_t>(mode);
    }
    vid::videoBios(r);
}

void computeLayout() {
    computeTextGeometry();
    listRows = textGeometry.listRows;
}

bool allocateSurfaces() {
    // The frame is not attempted when the backdrop fails.
    return allocBackdrop() && allocFrame();
}

void freeSurfaces() {
    freeSurfaceMemory();
    freeGlyphTables();
}

void loadFirstPicture() {
    surface.backdropShown = false;
    // The order of the tests matters: listCursor is checked against the catalogue before
    // showGamePicture uses it. Any failed test, or a game without a picture, leads to the backdrop
    // picture.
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
    // Off a cabinet the exit ends here, on the cleared frame that was just presented.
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
