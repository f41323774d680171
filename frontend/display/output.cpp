/*
 * Brings surface.frame to the monitor: composePalette prepares the colours, presentFrame copies
 * the frame to video memory with flips and scanlines applied. The palette has to be composed again
 * after the backdrop or its palette changes, since that moves picture pixels off the interface
 * colours, loads the DAC and rebuilds the shade table the scanlines use. Transitions keep a copy
 * of the frame, then redraw and present it step by step while updateSound keeps the sound going.
 * Pointer and snow are drawn into the frame itself, so underSnow holds the frame without flakes
 * for passes that draw nothing new.
 */
#include "frontend/display/output.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Bytes between two bank numbers. presentFrame falls back to 65536 when this is not a positive
// multiple of 4.
int vesaBankSize = 65536;
int framesPresented = 0;

namespace {

constexpr int kPointerGlyph = 216;

// A ring of the last four pointer positions. next is the slot to overwrite, and frames stops
// counting at 8, the number the trail waits for.
struct PointerTrail {
    int x[4] = {-1, -1, -1, -1}, y[4] = {-1, -1, -1, -1};
    int next = 0;
    int frames = 0;
};
PointerTrail trail;

struct Flake {
    int x, y, speed;
};
std::vector<Flake> snow;
std::vector<uint8_t> underSnow; // the frame as the last full drawing left it

// Keeps 100 - t within 0 to 100, so a darkened component is never negative or brighter than its
// source.
int usableTransparent() {
    return std::clamp(settings.transparent, 0, 100);
}

// Sum of the three component differences: (10, 0, 5) and (7, 2, 5) are 5 apart.
int distance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Fitting goes through the whole picture, so the sound is updated after every 200 pixels; the
// caller's counter carries over between calls.
void soundWhileFitting(int& pixels) {
    if (settings.soundcard != 0 && ++pixels == 200) {
        pixels = 0;
        updateSound();
    }
}

// The picture's pixels 0-15 would show interface colours: move them to free
// indices (or the nearest picture colour when all 256 are in use).
void fitPicture(bool used[256]) {
    uint8_t* pal = surface.backdropPalette;
    int count = 0;
    // The caller has already marked 0-15 as used, so the search for free indices can only find 16
    // and above.
    for (uint8_t p : surface.backdrop)
        used[p] = true;
    for (int i = 0; i < 256; ++i)
        count += used[i];
    int replacement[16];
    // An entry that still equals its own index has not been moved yet; the first pixel of that
    // colour picks the new index and later ones reuse it.
    for (int g = 0; g < 16; ++g)
        replacement[g] = g;
    int pixels = 0;
    bool moved = false;
    for (uint8_t& p : surface.backdrop) {
        soundWhileFitting(pixels);
        if (p > 15) continue;
        int g = p, rep = replacement[g];
        if (rep <= 15) {
            if (count == 256) {
                int best = 16;
                // Starts at 16 and needs a strictly smaller distance, so a tie keeps the lower
                // index and no interface colour is chosen.
                for (int i = 16; i < 256; ++i)
                    if (distance(pal + i * 3, pal + g * 3) < distance(pal + best * 3, pal + g * 3))
                        best = i;
                rep = best;
            } else {
                // A count below 256 guarantees that this search ends. If the picture uses 16 and
                // 17, its first pixel of colour 3 becomes 18, and entry 3 of the palette is copied
                // there.
                rep = 16;
                while (used[rep])
                    ++rep;
                used[rep] = true;
                ++count;
                std::memcpy(pal + rep * 3, pal + g * 3, 3);
            }
            replacement[g] = rep;
        }
        p = uint8_t(rep);
        moved = true;
    }
    // the fitted palette is the picture's from now on, so composing again
    // starts from the same colours
    if (moved) std::memcpy(surface.picturePalette, pal, 768);
    surface.pictureFitted = true;
}

} // namespace

void composePalette() {
    uint8_t* pal = surface.backdropPalette;
    const uint8_t* interface = vid::kDefaultVgaPalette.data();
    bool used[256] = {};
    for (int i = 0; i < 16; ++i)
        used[i] = true;
    // A backdrop of another size, left from a different mode, does not count as a picture; the
    // default palette is used then.
    bool picture = surface.backdropShown && surface.backdrop.size() == size_t(surface.size) &&
                   surface.size > 0;
    if (picture) {
        std::memcpy(pal, surface.picturePalette, 768);
        // a fitted picture has no pixel on the interface colours; one that
        // has was put in by a writer that did not clear pictureFitted
        bool onInterface = std::any_of(surface.backdrop.begin(), surface.backdrop.end(),
                                       [](uint8_t v) { return v <= 15; });
        if (!surface.pictureFitted || onInterface) {
            fitPicture(used);
        } else {
            for (uint8_t p : surface.backdrop)
                used[p] = true;
        }
    } else {
        std::memcpy(pal, vid::kDefaultVgaPalette.data(), 768);
    }
    // Puts the 16 interface colours back (48 bytes). This has to follow fitPicture, which still
    // reads the picture's own colours 0-15.
    std::memcpy(pal, interface, 48);
    // darkened copies of every colour in use, as far as free entries go
    int t = usableTransparent(), count = 0;
    bool before[256];
    for (int i = 0; i < 256; ++i) {
        before[i] = used[i];
        count += used[i];
    }
    // before holds the colours in use at the start, so the copies are not darkened again. With t
    // 40 a component of 50 becomes 30. The count test ends the loop before the search for a free
    // index could run past 255.
    int freeIndex = 0;
    for (int r = 0; r < 256 && count < 256; ++r) {
        if (!before[r]) continue;
        while (used[freeIndex])
            ++freeIndex;
        for (int c = 0; c < 3; ++c)
            pal[freeIndex * 3 + c] = uint8_t(pal[r * 3 + c] * (100 - t) / 100);
        used[freeIndex] = true;
        ++count;
    }
    // Tints 1, 2 and 3 keep the grey value in red, green or blue alone, and 4 in all three: (30,
    // 60, 0) gives grey 30. Entries 0-15 are left out, so menus keep their colours.
    int tint = usableOption(settings.screentint, kBaseScreentint, 5);
    if (picture && tint != 0)
        for (int i = 16; i < 256; ++i) {
            uint8_t* e = pal + i * 3;
            uint8_t grey = uint8_t((e[0] + e[1] + e[2]) / 3);
            e[0] = (tint == 1 || tint == 4) ? grey : 0;
            e[1] = (tint == 2 || tint == 4) ? grey : 0;
            e[2] = (tint == 3 || tint == 4) ? grey : 0;
        }
    // Built after the tint, so that each index maps to the nearest darkened colour in the palette
    // as it will be loaded.
    for (int r = 0; r < 256; ++r) {
        uint8_t target[3];
        for (int c = 0; c < 3; ++c)
            target[c] = uint8_t(pal[r * 3 + c] * (100 - t) / 100);
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            int d = distance(pal + i * 3, target);
            if (d <= bestDistance) { // a tie goes to the higher index
                best = i;
                bestDistance = d;
            }
        }
        surface.shadeTable[r] = uint8_t(best);
    }
    loadDac(pal);
}

void loadDac(const uint8_t* rgb) {
    // The DAC takes the index at 0x3C8, then red, green and blue at 0x3C9, with 6 bits each.
    for (int i = 0; i < 256; ++i) {
        vid::outPort(0x3C8, i);
        for (int c = 0; c < 3; ++c)
            vid::outPort(0x3C9, rgb[i * 3 + c] & 0x3F);
    }
}

namespace {

// One screen line of the frame as the flips put it there.
void screenLine(int y, uint8_t* out, bool shade) {
    int w = surface.width, h = surface.height;
    const uint8_t* src = &surface.frame[size_t(isYes(settings.flipy) ? h - 1 - y : y) * w];
    if (isYes(settings.flipx))
        std::reverse_copy(src, src + w, out);
    else
        std::memcpy(out, src, size_t(w));
    if (shade)
        for (int x = 0; x < w; ++x)
            out[x] = surface.shadeTable[out[x]];
}

// VESA function 4F05 with BX 0 sets the position of window A, which DX gives in units of the
// window granularity.
void selectBank(int bank) {
    vid::VideoRegs r;
    r.ax = 0x4F05;
    r.bx = 0;
    r.dx = uint16_t(bank);
    vid::videoBios(r);
}

} // namespace

void presentFrame() {
    // The copies below take fixed sizes from the frame, so a frame that does not match the surface
    // is not shown.
    if (surface.frame.size() != size_t(surface.size) || surface.size == 0) return;
    uint8_t line[640];
    bool flipped = isYes(settings.flipx) || isYes(settings.flipy);
    if (settings.vga640x480 == 0) {
        // Bit 3 of 0x3DA is set during the vertical retrace; copying starts there to reduce
        // tearing.
        while (!(vid::inPort(0x3DA) & 0x08)) {
        }
        uint8_t* window = vid::videoWindow();
        if (!flipped)
            std::memcpy(window, surface.frame.data(), 64000);
        else
            for (int y = 0; y < 200; ++y)
                screenLine(y, window + y * 320, false);
    } else {
        // a window at a time: as much as the bank holds in one copy, then the
        // next bank
        int bankSize = vesaBankSize > 0 && vesaBankSize % 4 == 0 ? vesaBankSize : 65536;
        int bank = 0, written = 0;
        selectBank(0);
        uint8_t* window = vid::videoWindow();
        auto write = [&](const uint8_t* from, int bytes) {
            while (bytes > 0) {
                if (written == bankSize) {
                    selectBank(++bank);
                    window = vid::videoWindow();
                    written = 0;
                }
                int n = std::min(bytes, bankSize - written);
                std::memcpy(window + written, from, size_t(n));
                written += n;
                from += n;
                bytes -= n;
            }
        };
        bool scan = isYes(settings.scanlines);
        if (!flipped && !scan) {
            write(surface.frame.data(), 640 * 480);
        } else {
            for (int y = 0; y < 480; ++y) {
                // Darkens the odd screen lines.
                screenLine(y, line, scan && (y & 1));
                write(line, 640);
            }
        }
    }
    ++framesPresented;
    vid::endFrame();
    logMonitorNotes(); // a centring step's modeline
}

namespace {

void drawPointer() {
    int key = -currentScheme.iconKey;
    const uint8_t* glyph =
        smallGlyphs.size() == 256 * 64 ? &smallGlyphs[kPointerGlyph * 64] : nullptr;
    int x = pointerX, y = pointerY;
    // Waiting for eight frames ensures that all four slots hold real positions and not the
    // starting -1.
    if (glyph && isYes(settings.mousetrails) && trail.frames >= 8) {
        // rounded down, also leftwards and upwards (a shift, not a division)
        auto mid = [](int a, int b) { return a + ((b - a) >> 1); };
        for (int i = 0; i < 4; ++i) {
            int nx = i < 3 ? trail.x[i + 1] : x, ny = i < 3 ? trail.y[i + 1] : y;
            blitKeyed(glyph, trail.x[i], trail.y[i], key, 8, 8);
            blitKeyed(glyph, mid(trail.x[i], nx), mid(trail.y[i], ny), key, 8, 8);
        }
    }
    if (glyph) blitKeyed(glyph, x, y, key, 8, 8);
    // The position is stored after the trail is drawn, and also when no glyph is loaded.
    trail.x[trail.next] = x;
    trail.y[trail.next] = y;
    trail.next = (trail.next + 1) % 4;
    if (trail.frames < 8) ++trail.frames;
}

// The frame as `copy` scaled to p percent and centred.
void scaleInto(const std::vector<uint8_t>& copy, int p) {
    int w = surface.width, h = surface.height;
    // Full size is copied directly: the accumulators below must exceed 100, so at p 100 the first
    // line and column would be lost.
    if (p == 100) {
        std::copy(copy.begin(), copy.end(), surface.frame.begin());
        return;
    }
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    // For 320x200 at 50 percent the picture is 160x100, which puts top at 50 and left at 80.
    int top = (h - p * (h / 10) / 10) / 2, left = (w - p * (w / 10) / 10) / 2;
    int rowAcc = 0, dy = top;
    for (int sy = 0; sy < h; ++sy) {
        // Each source line adds p, and each 100 exceeded gives one line of output; at 50 percent
        // about every second line is drawn.
        rowAcc += p;
        while (rowAcc > 100) {
            rowAcc -= 100;
            if (dy >= 0 && dy < h) {
                int colAcc = 0, dx = left;
                uint8_t* out = &surface.frame[size_t(dy) * w];
                const uint8_t* in = &copy[size_t(sy) * w];
                for (int sx = 0; sx < w; ++sx) {
                    colAcc += p;
                    while (colAcc > 100) {
                        colAcc -= 100;
                        if (dx >= 0 && dx < w) out[dx] = in[sx];
                        ++dx;
                    }
                }
            }
            ++dy;
        }
    }
}

} // namespace

void showFrame(bool pointer) {
    // The pointer goes into the frame itself and stays there until the frame is drawn again.
    if (pointer && mouseFound && settings.mousetype == kBaseMousetype + 1) drawPointer();
    presentFrame();
    updateSound();
}

void zoomTransition(int step) {
    // A step of 0 would never leave the loop below.
    if (step == 0 || surface.frame.empty()) return;
    std::vector<uint8_t> copy = surface.frame;
    // A negative step shrinks from 100, a positive one grows from 1: step 3 goes 1, 4, 7 up to
    // 100. The frame keeps the last size drawn.
    for (int p = step < 0 ? 100 : 1; p >= 1 && p <= 100; p += step) {
        scaleInto(copy, p);
        presentFrame();
        updateSound();
    }
}

void revealTransition() {
    if (surface.frame.empty()) return;
    std::vector<uint8_t> copy = surface.frame;
    int w = surface.width, h = surface.height;
    std::fill(surface.frame.begin(), surface.frame.end(), uint8_t(settings.backcolour));
    for (int i = 0; i < h / 2; ++i) {
        // Even lines come in from the top and odd ones from the bottom: with h 200 first 0 and
        // 199, then 2 and 197, at last 198 and 1, which covers all of them.
        int top = 2 * i, bottom = h - 1 - 2 * i;
        std::memcpy(&surface.frame[size_t(top) * w], &copy[size_t(top) * w], size_t(w));
        std::memcpy(&surface.frame[size_t(bottom) * w], &copy[size_t(bottom) * w], size_t(w));
        presentFrame();
        updateSound();
    }
}

void meltTransition() {
    if (surface.frame.empty() || surface.width != 320) return;
    std::vector<uint8_t> copy = surface.frame;
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    int o = textGeometry.orientation, w = surface.width, h = surface.height;
    // A line is a screen column in the upright menu and a screen row in a turned one, so the melt
    // runs along the viewer's vertical.
    int lines = o == 0 ? w : h, length = o == 0 ? h : w;
    std::vector<int> size(size_t(lines), 100);
    int atZero = 0;
    for (int stepNo = 1;; ++stepNo) {
        if (surface.backdrop.size() == surface.frame.size())
            restoreBackdrop();
        else
            std::fill(surface.frame.begin(), surface.frame.end(), 0);
        // Checked after the refill, so the frame is left with the backdrop alone once all lines
        // are gone.
        if (atZero == lines) break;
        for (int l = 0; l < lines; ++l) {
            int s = size[size_t(l)];
            if (s == 0) continue;
            // Keeps the lower end in place as the viewer sees it: upright with h 200, size 60
            // starts at 80 and reaches 199. Orientation 1 ends at the right edge, the other turned
            // one starts at the left.
            int start = o == 0 ? h - 2 * s : o == 1 ? w - w * s / 100 : 0;
            int acc = 0, at = start;
            for (int i = 0; i < length; ++i) {
                acc += s;
                uint8_t v = o == 0 ? copy[size_t(i) * w + l] : copy[size_t(l) * w + i];
                // The extra case for 100 lets a full-size line begin with its first pixel instead
                // of its second.
                while (acc > 100 || (s == 100 && acc == 100)) {
                    acc -= 100;
                    if (at >= 0 && at < length) {
                        if (o == 0)
                            surface.frame[size_t(at) * w + l] = v;
                        else
                            surface.frame[size_t(l) * w + at] = v;
                    }
                    ++at;
                }
            }
        }
        for (int& s : size) {
            if (s == 0) continue;
            s = std::max(0, s - int(1 + nextRandom() % 4));
            if (s == 0) ++atZero;
        }
        // A line that shrank by only 1 each time would need 100 passes; with h 200 the loop ends
        // in pass 51 at the latest.
        if (stepNo > h / 4) break;
        presentFrame();
        updateSound();
    }
}

void snowInit() {
    snow.clear();
    // Without a saved frame snowOverLastFrame returns false until the next snowStep.
    underSnow.clear();
    if (surface.width <= 0 || surface.height <= 0) return;
    // Three layers of 100 flakes with speeds of 1-4, 2-5 and 3-6 pixels a pass.
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 100; ++i)
            snow.push_back({int(nextRandom() % uint32_t(surface.width)),
                            int(nextRandom() % uint32_t(surface.height)),
                            layer + 1 + int(nextRandom() % 4)});
}

namespace {

// Flakes fall downwards as the viewer sees it; one that leaves the far edge starts again at the
// near one, at a random place across.
void drawAndMoveFlakes() {
    int w = surface.width, h = surface.height, o = textGeometry.orientation;
    for (Flake& f : snow) {
        if (f.x >= 0 && f.x < w && f.y >= 0 && f.y < h) surface.frame[size_t(f.y) * w + f.x] = 15;
        if (o == 0) {
            f.y += f.speed;
            if (f.y >= h) {
                f.y = 0;
                f.x = int(nextRandom() % uint32_t(w));
            }
        } else if (o == 1) {
            f.x += f.speed;
            if (f.x >= w) {
                f.x = 0;
                f.y = int(nextRandom() % uint32_t(h));
            }
        } else {
            f.x -= f.speed;
            if (f.x <= 0) {
                f.x = w - 1;
                f.y = int(nextRandom() % uint32_t(h));
            }
        }
    }
}

} // namespace

// Belongs after a full drawing of the frame: the copy is taken before the flakes, so they never
// get into underSnow.
void snowStep() {
    if (surface.frame.size() != size_t(surface.width) * surface.height) return;
    underSnow = surface.frame;
    drawAndMoveFlakes();
}

// Moves the snow without redrawing the menu. False means no saved frame of this size exists, and
// the caller has to draw in full.
bool snowOverLastFrame() {
    if (underSnow.empty() || underSnow.size() != surface.frame.size()) return false;
    std::copy(underSnow.begin(), underSnow.end(), surface.frame.begin());
    drawAndMoveFlakes();
    return true;
}

void resetPointerTrail() {
    trail = PointerTrail();
}

bool showBackdrop() {
    if (!loadBackdropPicture()) return false;
    // The screen is blanked before composePalette loads the DAC, so the old picture does not
    // appear in the new colours. The frame stays empty for the caller to draw.
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    presentFrame();
    composePalette();
    return true;
}
