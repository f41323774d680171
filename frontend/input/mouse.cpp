#include "frontend/input/mouse.h"

#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/input/mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

MouseState mouse;
PointerScreen pointerScreen;
bool mouseFound = false;
int pointerX = -1, pointerY = -1;

namespace {

// A counter byte: past 255 it starts again at `restart`.
void countUp(uint8_t& counter, uint8_t restart) {
    counter = counter == 255 ? restart : static_cast<uint8_t>(counter + 1);
}

void sendPointerEvent(int event) {
    if (pointerScreen.event) pointerScreen.event(event);
}

// The frame the pointer moves in and the menu's orientation; none (all 0)
// before the screen is there.
void pointerFrame(int& width, int& height, int& orientation) {
    width = height = orientation = 0;
    if (pointerScreen.frame) pointerScreen.frame(width, height, orientation);
}

// A scripted move to a frame point: the driver position that gives that
// pointer (the nearest one along each axis), reached as motion, so the
// trackball and spinner see it move too.
void followScriptedTarget() {
    int tx = 0, ty = 0;
    if (!inp::takeScriptedPointerTarget(tx, ty)) return;
    int w = 0, h = 0, o = 0;
    pointerFrame(w, h, o);
    if (mouse.maxX <= 0 || mouse.maxY <= 0 || w <= 0 || h <= 0) return;
    int bestX = 0, bestY = 0;
    // the pointer's x follows the driver's x in orientation 0 and its y
    // when turned; each frame axis depends on one driver axis only
    auto nearest = [&](int max, auto frameOf, int target) {
        int best = 0, bestDistance = 1 << 30;
        for (int d = 0; d <= max; ++d) {
            int distance = std::abs(frameOf(d) - target);
            if (distance < bestDistance) {
                best = d;
                bestDistance = distance;
            }
        }
        return best;
    };
    auto px = [&](int dx, int dy) {
        int x = 0, y = 0;
        pointerFromDriver(dx, dy, mouse.maxX, mouse.maxY, w, h, o, x, y);
        return std::pair<int, int>(x, y);
    };
    if (o == 0) {
        bestX = nearest(
            mouse.maxX, [&](int d) { return px(d, 0).first; }, tx);
        bestY = nearest(
            mouse.maxY, [&](int d) { return px(0, d).second; }, ty);
    } else {
        bestY = nearest(
            mouse.maxY, [&](int d) { return px(0, d).first; }, tx);
        bestX = nearest(
            mouse.maxX, [&](int d) { return px(d, 0).second; }, ty);
    }
    inp::MouseReading now = inp::mouseRead();
    inp::mouseInjectMotion(bestX - now.x, bestY - now.y);
}

// The trackball's and spinner's directions (0 up, 1 down, 2 left, 3 right
// of the device) into up and down of the cursor; 1 when one was set.
int offerDirection(int type, int direction) {
    int action = -1;
    // Type 2 uses only the vertical directions and type 3 only the horizontal ones. The rest give
    // 0 and set nothing.
    if (type == 2 && (direction == 0 || direction == 1)) action = direction == 0 ? kup : kdown;
    if (type == 3 && (direction == 2 || direction == 3)) action = direction == 2 ? kup : kdown;
    if (action < 0) return 0;
    actionStates[action] = 1;
    return 1;
}

} // namespace

int mouseType() {
    return usableOption(settings.mousetype, kBaseMousetype, 4);
}

int mouseRangeFor(int sens, int full) {
    // A higher sensitivity gives a smaller range, so less motion crosses the frame: for full 640,
    // 200 gives 320 and 50 gives 1280.
    return static_cast<int>(100.0 / usableMousesens(sens) * full);
}

void setMouseRange() {
    // Read before the ranges change, so that the rescaling below starts from the position in the
    // old range.
    inp::MouseReading at = inp::mouseRead();
    int sx = usableMousesens(settings.mousesensx), sy = usableMousesens(settings.mousesensy);
    int maxX = mouseRangeFor(sx, 640), maxY = mouseRangeFor(sy, 480);
    inp::mouseSetRangeX(0, maxX);
    inp::mouseSetRangeY(0, maxY);
    logMessage(1, "setting mouse sensitivity xsens:%d ysens:%d", sx, sy);
    // Keeps the pointer at the same fraction of the range: 320 of 640 becomes 640 of 1280. The old
    // maxima are needed for this, so they are replaced only afterwards.
    if (mouse.maxX > 0 && mouse.maxY > 0 && (maxX != mouse.maxX || maxY != mouse.maxY))
        inp::mouseSetPosition(static_cast<int>(double(at.x) / mouse.maxX * maxX),
                              static_cast<int>(double(at.y) / mouse.maxY * maxY));
    mouse.maxX = maxX;
    mouse.maxY = maxY;
}

bool detectMouse() {
    mouse = MouseState();
    if (!inp::mouseReset()) {
        logMessage(1, "No Mouse Found");
        mouseFound = false;
        return false;
    }
    setMouseRange();
    logMessage(1, "Found Mouse");
    logMessage(1, "Mouse Max - x:%d  y:%d", mouse.maxX, mouse.maxY);
    // A saved position may lie outside the range when the sensitivity has changed since; it then
    // starts in the middle.
    if (settings.mousex < 0 || settings.mousex > mouse.maxX) settings.mousex = mouse.maxX / 2;
    if (settings.mousey < 0 || settings.mousey > mouse.maxY) settings.mousey = mouse.maxY / 2;
    inp::mouseSetPosition(settings.mousex, settings.mousey);
    mouse.found = true;
    mouseFound = true;
    return true;
}

void resetMouse() {
    if (!mouse.found) return;
    inp::mouseReset();
    inp::mouseRelease();
}

void pointerFromDriver(int x, int y, int maxX, int maxY, int width, int height, int orientation,
                       int& px, int& py) {
    // Keeps the divisions below from meeting a zero range or frame side.
    if (maxX <= 0 || maxY <= 0 || width <= 0 || height <= 0) {
        px = py = 0;
        return;
    }
    int fx = static_cast<int>(x / (double(maxX) / width));
    int fy = static_cast<int>(y / (double(maxY) / height));
    // With range and frame both 640 by 480, a is 4/3. Driver point (160, 240) stays as it is in
    // orientation 0, becomes (320, 360) in orientation 1 and (320, 120) in orientation 2.
    double a = double(width) / height;
    // turned, the driver's vertical runs along the frame's width and its
    // horizontal along the frame's height, each scaled to its own side
    switch (orientation) {
    case 1:
        px = static_cast<int>(fy * a);
        py = static_cast<int>((width - fx) / a);
        break;
    case 2:
        px = static_cast<int>((height - fy) * a);
        py = static_cast<int>(fx / a);
        break;
    default:
        px = fx;
        py = fy;
        break;
    }
}

int updatePointer() {
    inp::MouseReading r = inp::mouseRead();
    settings.mousex = r.x;
    settings.mousey = r.y;
    int w = 0, h = 0, o = 0;
    pointerFrame(w, h, o);
    int px = 0, py = 0;
    pointerFromDriver(r.x, r.y, mouse.maxX, mouse.maxY, w, h, o, px, py);
    int input = 0;
    if ((px != pointerX || py != pointerY) && !mouse.skip && px > 0 && px < w - 8 && py > 0 &&
        py < h - 8)
        input = 1;
    mouse.skip = false;
    // kept inside the frame, the whole pointer shown
    pointerX = std::clamp(px, 9, std::max(9, w - 9));
    pointerY = std::clamp(py, 9, std::max(9, h - 9));
    return input;
}

bool mouseButtonPressed(int bx, int i) {
    // Compares the whole button mask, not single bits. Left and right together (3) count as the
    // third button, and neither of the first two is then pressed.
    switch (i) {
    case 0:
        return bx == 1;
    case 1:
        return bx == 2;
    default:
        return bx == 4 || bx == 3;
    }
}

int pollMouse() {
    if (!mouse.found) return 0;
    if (pointerScreen.pollStarts) pointerScreen.pollStarts();
    followScriptedTarget();
    const int type = mouseType();
    int input = 0;
    if (type == 1) input |= updatePointer();
    inp::MouseReading r = inp::mouseRead();
    // a press let go again since the last poll is down for this one, as a
    // key's is: the release follows at the next poll
    int bx = r.buttons | inp::mouseTakePresses();
    if (isYes(settings.swapmouse)) bx = (bx & ~3) | (bx & 1) << 1 | (bx & 2) >> 1;
    int dx = 0, dy = 0;
    inp::mouseMotion(dx, dy);
    const int dbl = settings.dblclick;
    for (int i = 0; i < kMouseButtons; ++i) {
        if (mouseButtonPressed(bx, i)) {
            mouse.sinceRelease[i] = 0;
            if (mouse.held[i] == 0) {
                mouse.pressX[i] = pointerX;
                mouse.pressY[i] = pointerY;
            }
            // only a standard mouse points at windows; the others' buttons
            // are actions on release
            if (type == 1) sendPointerEvent(kPointerPress + i);
            countUp(mouse.held[i], 1);
            input = 1;
            continue;
        }
        if (mouse.held[i] != 0) {
            if (type == 1) {
                input = 1;
                sendPointerEvent(kPointerRelease + i);
            } else if (i == 0) {
                requestRun();
            } else {
                actionStates[i == 1 ? kp2start : kcoin1] = 1;
            }
            if (mouse.held[i] <= dbl) {
                countUp(mouse.clicks[i], 1);
                if (mouse.clicks[i] > 1) {
                    if (type == 1) sendPointerEvent(kPointerDoubleClick + i);
                    mouse.clicks[i] = 0;
                }
            }
            mouse.held[i] = 0;
        }
        countUp(mouse.sinceRelease[i], 3);
        if (mouse.clicks[i] != 0 && mouse.sinceRelease[i] > dbl) mouse.clicks[i] = 0;
    }
    const int t = std::abs(settings.tracksens);
    const bool reversed = settings.tracksens < 0;
    if (type == 2 || type == 3) {
        if (dy < -t) input |= offerDirection(type, reversed ? 1 : 0);
        if (dy > t) input |= offerDirection(type, reversed ? 0 : 1);
        if (dx < -t) input |= offerDirection(type, reversed ? 3 : 2);
        if (dx > t) input |= offerDirection(type, reversed ? 2 : 3);
    }
    return input;
}
