// The VGA model: DAC, CRT controller, input status, the video BIOS modes and
// VESA banks over video memory, and the display host that shows it.
#include "platform/video/vga.h"

#include "platform/dos/dos.h"
#include "platform/extension/extension.h"
#include "platform/video/arcade.h"
#include "platform/video/backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <vector>

namespace vid {

namespace {

// The 24 hues of one ring of the default palette, from blue round to blue.
constexpr void ring(std::array<uint8_t, 768>& p, int& at, int hi, int lo, int m1, int m2, int m3) {
    const int up[5] = {lo, m1, m2, m3, hi}, down[5] = {hi, m3, m2, m1, lo};
    auto put = [&](int r, int g, int b) {
        p[size_t(at) * 3] = uint8_t(r);
        p[size_t(at) * 3 + 1] = uint8_t(g);
        p[size_t(at) * 3 + 2] = uint8_t(b);
        ++at;
    };
    for (int i = 0; i < 5; ++i)
        put(up[i], lo, hi); // blue to magenta
    for (int i = 1; i < 5; ++i)
        put(hi, lo, down[i]); // to red
    for (int i = 1; i < 5; ++i)
        put(hi, up[i], lo); // to yellow
    for (int i = 1; i < 5; ++i)
        put(down[i], hi, lo); // to green
    for (int i = 1; i < 5; ++i)
        put(lo, hi, up[i]); // to cyan
    for (int i = 1; i < 4; ++i)
        put(lo, down[i], hi); // back towards blue
}

constexpr std::array<uint8_t, 768> buildDefaultPalette() {
    std::array<uint8_t, 768> p{};
    const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) {
            p[size_t(i) * 3 + c] = ega[i][c];
            p[size_t(16 + i) * 3 + c] = greys[i];
        }
    int at = 32;
    const int rings[9][5] = {{63, 0, 16, 31, 47}, {63, 31, 39, 47, 55}, {63, 45, 49, 54, 58},
                             {28, 0, 7, 14, 21},  {28, 14, 17, 21, 24}, {28, 20, 22, 24, 26},
                             {16, 0, 4, 8, 12},   {16, 8, 10, 12, 14},  {16, 11, 12, 13, 15}};
    for (const auto& r : rings)
        ring(p, at, r[0], r[1], r[2], r[3], r[4]);
    return p; // 248 to 255 stay black
}

// CRT controller registers 00h-18h as the BIOS loads them.
constexpr uint8_t kCrtcMode13[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                     0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                     0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t kCrtc640[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00,
                                  0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEA, 0x8C,
                                  0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF};
constexpr uint8_t kCrtcText[25] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                   0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                   0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

constexpr int kBanks = 8; // 512 KB of video memory
constexpr double kRefresh = 70.0;

struct Vga {
    int mode = 0x03;
    uint8_t dac[768] = {};
    int dacIndex = 0, dacComponent = 0;
    uint8_t crtc[25] = {};
    int crtcIndex = 0;
    std::vector<uint8_t> memory = std::vector<uint8_t>(size_t(kBanks) * kWindowSize, 0);
    int bank = 0;
    bool inRetrace = false; // a retrace was waited for since the last frame
    // The extension's 'f' value, and whether the last mode set (13h) took it:
    // then the monitor shows a black line after each line.
    bool scanlinesAsked = false, hardwareScanlines = false;
};
Vga vga;

// The extension's display services reach the card in this process.
void followExtension(const ext::Request& request, const ext::Answer&) {
    if (request.service == 'f') vga.scanlinesAsked = request.bl == 1;
}
[[maybe_unused]] const bool followingExtension = ext::addCallObserver(followExtension);

struct Host {
    std::unique_ptr<HostBackend> backend; // nullptr: headless
    bool opened = false;
    std::string fallbackReason, rendererChoice;
    bool reasonTaken = false, choiceTaken = false;
    std::deque<HostKeyEvent> keys;
    bool closeRequested = false;
    std::vector<uint8_t> pixels, rgb = std::vector<uint8_t>(768, 0);
    int width = 0, height = 0;
};
Host host;

void openHost() {
    if (host.opened) return;
    host.opened = true;
    const char* kind = std::getenv("TALVOREN_VIDEO");
    if (kind && strcasecmp(kind, "headless") == 0) return;
    std::string unknown;
    if (kind && *kind && strcasecmp(kind, "sdl") != 0)
        unknown = std::string("TALVOREN_VIDEO \"") + kind + "\" is neither sdl nor headless";
    std::string why;
    host.backend = openSdlHost(why, host.rendererChoice);
    if (!host.backend)
        host.fallbackReason = "No display could be opened (" + why + "), running headless";
    if (!unknown.empty())
        host.fallbackReason =
            unknown + (host.backend ? ": a window is shown" : "; " + host.fallbackReason);
}

const uint8_t* standardCrtc(int mode) {
    return mode == 0x13 ? kCrtcMode13 : mode == 0x101 ? kCrtc640 : kCrtcText;
}

void setMode(int mode) {
    vga.mode = mode;
    vga.hardwareScanlines = mode == 0x13 && vga.scanlinesAsked;
    std::memcpy(vga.dac, kDefaultVgaPalette.data(), sizeof vga.dac);
    std::memcpy(vga.crtc, standardCrtc(mode), sizeof vga.crtc);
    std::fill(vga.memory.begin(), vga.memory.end(), 0);
    vga.bank = 0;
    vga.dacIndex = vga.dacComponent = 0;
    if (mode == 0x03) {
        arcadeGiveBack();
        if (host.backend) host.backend->hide();
        return;
    }
    openHost();
    int w = mode == 0x13 ? 320 : 640, h = mode == 0x13 ? (vga.hardwareScanlines ? 400 : 200) : 480;
    // a cabinet's modeline first: the window then fills the mode it gives
    arcadeModeSet(w, h, host.backend != nullptr);
    if (host.backend) host.backend->modeSet(w, h);
}

// Waits for the next 1/70 s slot of the process clock, as the retrace
// comes. A frame after a pause of a slot or more (the first of all, the
// next pass of an idle menu) is not held back: its refresh has come already.
double lastSlot = -1;
void waitForSlot() {
    if (host.backend && host.backend->pacedByRefresh() && !dos::testClockActive()) return;
    double now = dos::clockSeconds();
    if (lastSlot >= 0 && now - lastSlot < 1 / kRefresh) {
        double slot = (std::floor(now * kRefresh) + 1) / kRefresh;
        dos::waitUntilClockSeconds(slot);
    }
    lastSlot = dos::clockSeconds();
}

void fillMode(VideoRegs& r) {
    if (r.cx != 0x101 || !r.buffer) {
        r.ax = 0x014F;
        return;
    }
    uint8_t* b = r.buffer;
    std::memset(b, 0, 256);
    auto put16 = [&](int off, int v) {
        b[off] = uint8_t(v);
        b[off + 1] = uint8_t(v >> 8);
    };
    put16(0, 0x009B); // supported, colour, graphics
    b[2] = 0x07;      // window A readable and writable
    put16(4, 64);     // granularity, KB
    put16(6, 64);     // window size, KB
    put16(8, 0xA000); // window A segment
    put16(16, 640);   // bytes per line
    put16(18, 640);
    put16(20, 480);
    b[22] = 8; // character cell
    b[23] = 16;
    b[24] = 1; // planes
    b[25] = 8; // bits per pixel
    b[26] = 1; // banks
    b[27] = 4; // packed pixel
    b[29] = 0; // image pages - 1
    b[30] = 1;
    r.ax = 0x004F;
}

} // namespace

const std::array<uint8_t, 768> kDefaultVgaPalette = buildDefaultPalette();

void outPort(int port, int value) {
    uint8_t v = uint8_t(value);
    switch (port) {
    case 0x3C8:
        vga.dacIndex = v;
        vga.dacComponent = 0;
        break;
    case 0x3C9:
        vga.dac[vga.dacIndex * 3 + vga.dacComponent] = v & 0x3F;
        if (++vga.dacComponent == 3) {
            vga.dacComponent = 0;
            vga.dacIndex = (vga.dacIndex + 1) & 0xFF;
        }
        break;
    case 0x3D4:
        vga.crtcIndex = v & 0x1F;
        break;
    case 0x3D5:
        if (vga.crtcIndex >= 25) break;
        if (vga.crtcIndex <= 7 && (vga.crtc[0x11] & 0x80)) {
            // registers 0-7 are write-protected, except the line compare bit
            if (vga.crtcIndex == 7) vga.crtc[7] = uint8_t((vga.crtc[7] & ~0x10) | (v & 0x10));
            break;
        }
        vga.crtc[vga.crtcIndex] = v;
        break;
    default:
        break;
    }
}

int inPort(int port) {
    switch (port) {
    case 0x3D4:
        return vga.crtcIndex;
    case 0x3D5:
        return vga.crtcIndex < 25 ? vga.crtc[vga.crtcIndex] : 0xFF;
    case 0x3DA:
        // Outside a retrace a read waits for the next one (nothing spins on
        // this bit); a read during it ends it.
        if (vga.inRetrace) {
            vga.inRetrace = false;
            return 0x00;
        }
        waitForSlot();
        vga.inRetrace = true;
        return 0x09;
    default:
        return 0xFF;
    }
}

void videoBios(VideoRegs& r) {
    int ah = r.ax >> 8, al = r.ax & 0xFF;
    if (ah == 0x00) {
        if (al == 0x13 || al == 0x03) setMode(al);
        return;
    }
    switch (r.ax) {
    case 0x4F01:
        fillMode(r);
        return;
    case 0x4F02:
        if ((r.bx & 0x1FF) == 0x101) {
            setMode(0x101);
            r.ax = 0x004F;
        } else {
            r.ax = 0x014F;
        }
        return;
    case 0x4F05:
        if ((r.bx & 0xFF00) == 0 && r.dx < kBanks) {
            vga.bank = r.dx;
            r.ax = 0x004F;
        } else {
            r.ax = 0x014F;
        }
        return;
    default:
        r.ax = 0x014F;
    }
}

uint8_t* videoWindow() {
    return vga.memory.data() + size_t(vga.bank) * kWindowSize;
}

int currentMode() {
    return vga.mode;
}

int crtcRegister(int index) {
    return index >= 0 && index < 25 ? vga.crtc[index] : 0;
}

// ---- the host -----------------------------------------------------------

void endFrame() {
    if (vga.mode == 0x03) return;
    int w = vga.mode == 0x13 ? 320 : 640, h = vga.mode == 0x13 ? 200 : 480;
    // the picture moves with the retrace positions, as on the monitor
    const uint8_t* std = standardCrtc(vga.mode);
    int dx = -(int(vga.crtc[0x04]) - std[0x04]) * 8, dy = -(int(vga.crtc[0x10]) - std[0x10]);
    // on an arcade modeline the syncs move it on the tube instead
    arcadeFollow();
    if (arcadeShown()) dx = dy = 0;
    // hardware scan lines: each line is followed by a black one
    int step = vga.hardwareScanlines ? 2 : 1;
    host.width = w;
    host.height = h * step;
    host.pixels.resize(size_t(w) * h * step);
    // whole rows: a shifted row is copied clipped, with black where the
    // picture moved away
    int x0 = std::clamp(dx, 0, w), x1 = std::clamp(w + dx, 0, w);
    for (int y = 0; y < h; ++y) {
        int sy = y - dy;
        uint8_t* out = &host.pixels[size_t(y) * step * w];
        if (step == 2) std::memset(out + w, 0, size_t(w));
        if (sy < 0 || sy >= h || x0 >= x1) {
            std::memset(out, 0, size_t(w));
            continue;
        }
        const uint8_t* in = &vga.memory[size_t(sy) * w];
        if (dx == 0) {
            std::memcpy(out, in, size_t(w));
            continue;
        }
        std::memset(out, 0, size_t(x0));
        std::memcpy(out + x0, in + (x0 - dx), size_t(x1 - x0));
        std::memset(out + x1, 0, size_t(w - x1));
    }
    for (int i = 0; i < 768; ++i)
        host.rgb[i] = uint8_t(vga.dac[i] << 2 | vga.dac[i] >> 4);
    ShownFrame f;
    lastFrame(&f);
    if (host.backend) host.backend->show(f);
    if (!vga.inRetrace) waitForSlot();
    vga.inRetrace = false;
    serviceHost();
}

bool lastFrame(ShownFrame* frame) {
    if (host.pixels.empty()) return false;
    frame->width = host.width;
    frame->height = host.height;
    frame->pixels = host.pixels.data();
    frame->rgb = host.rgb.data();
    return true;
}

const char* hostFallbackReason() {
    if (host.fallbackReason.empty() || host.reasonTaken) return nullptr;
    host.reasonTaken = true;
    return host.fallbackReason.c_str();
}

const char* hostRendererChoice() {
    if (host.rendererChoice.empty() || host.choiceTaken) return nullptr;
    host.choiceTaken = true;
    return host.rendererChoice.c_str();
}

const char* hostRenderer() {
    return host.rendererChoice.empty() ? nullptr : host.rendererChoice.c_str();
}

void serviceHost() {
    if (host.backend) host.backend->service();
}

void queueKeyEvent(const HostKeyEvent& event) {
    host.keys.push_back(event);
}

void lendKeyboard(bool lent) {
    if (host.backend) host.backend->lendKeyboard(lent);
}

void queueCloseRequest() {
    host.closeRequested = true;
}

bool takeCloseRequest() {
    bool asked = host.closeRequested;
    host.closeRequested = false;
    return asked;
}

bool takeKeyEvent(HostKeyEvent* event) {
    if (host.keys.empty()) return false;
    *event = host.keys.front();
    host.keys.pop_front();
    return true;
}

void closeHost() {
    arcadeClose();
    host = Host();
    vga = Vga();
    lastSlot = -1;
}

} // namespace vid
