// Mouse, trackball and spinner: the driver's detection and range, the
// pointer in the frame, and buttons and motion turned into pointer events
// for the open window or into actions.
#pragma once

#include <cstdint>

constexpr int kMouseButtons = 3; // left, right, middle

// Pointer events, for the current window's handler (display/windows.h).
constexpr int kPointerDoubleClick = 4; // + button
constexpr int kPointerPress = 7;       // + button, on every poll while held
constexpr int kPointerRelease = 10;    // + button

struct MouseState {
    bool found = false;
    int maxX = -1, maxY = -1; // the driver's range, -1 until first set
    bool skip = true;         // the first pointer movement is no input
    uint8_t held[kMouseButtons] = {};
    uint8_t clicks[kMouseButtons] = {};
    uint8_t sinceRelease[kMouseButtons] = {};
    int pressX[kMouseButtons] = {}, pressY[kMouseButtons] = {}; // the pointer at the press
};
extern MouseState mouse;

// What the mouse reports to the screen above it, which sets these when it
// starts: the frame the pointer moves in (pixels, and the menu's
// orientation), the start of a poll, and where a pointer event goes.
struct PointerScreen {
    void (*frame)(int& width, int& height, int& orientation) = nullptr;
    void (*pollStarts)() = nullptr;
    void (*event)(int event) = nullptr;
};
extern PointerScreen pointerScreen;

// The mouse as the pointer drawing sees it: found, and its position in
// physical pixels.
extern bool mouseFound;
extern int pointerX, pointerY;

// `mousetype` as a number: 0 none, 1 standard, 2 trackball, 3 spinner.
int mouseType();

// Looks for the driver and logs what it found; sets the range and puts the
// driver at `mousex`, `mousey`. Returns whether a mouse is there (also
// `mouse.found` and `mouseFound`).
bool detectMouse();
// The driver's range for the sensitivity settings; a range that changed
// takes the position along to the same place in it.
void setMouseRange();
// At the exit: the driver back in its default state.
void resetMouse();

// The driver's range along an axis of `full` units at sensitivity `sens`
// (50 to 200).
int mouseRangeFor(int sens, int full);
// The pointer in frame pixels (not yet kept off the edges) for a driver
// position, by the menu's orientation.
void pointerFromDriver(int x, int y, int maxX, int maxY, int width, int height, int orientation,
                       int& px, int& py);
// Reads the driver's position into `mousex`, `mousey` and the pointer;
// non-zero when the pointer moved as input.
int updatePointer();
// Whether button i (0 left, 1 right, 2 middle) is read from the button bits
// bx (after `swapmouse`): left and right together are the middle button.
bool mouseButtonPressed(int bx, int i);

// One poll: the pointer, the buttons (events or actions by `mousetype`)
// and the trackball's or spinner's motion into `actionStates`. Non-zero
// when input arrived.
int pollMouse();
