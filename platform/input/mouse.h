// The front-end's mouse on Linux: the readings a DOS mouse driver (INT 33h)
// gives, from SDL's relative motion and buttons: a position kept inside a
// range the caller sets, the button state, and the motion counted since the
// last read. A script's pointer commands stand in for the device.
#pragma once

#include <cstdint>

namespace inp {

// Button bits of the readings.
constexpr int kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

// Function 0000h: the driver back in its default state (range 0..639 x
// 0..199, the position at its centre, no buttons, the motion counters
// cleared). True when a pointing device is present: the scripted pointer,
// or with the host window an input device with relative axes (when no
// input device can be looked at, the window system's pointer).
bool mouseReset();
// Function 0003h.
struct MouseReading {
    int x = 0, y = 0;
    int buttons = 0; // kMouseLeft | kMouseRight | kMouseMiddle
};
MouseReading mouseRead();
// Function 0005h as bits: the buttons pressed since the last call, also
// those let go again since (a quick click between two passes).
int mouseTakePresses();
// Function 0004h: kept inside the range.
void mouseSetPosition(int x, int y);
// Functions 0007h and 0008h: the position is brought into the new range.
void mouseSetRangeX(int minimum, int maximum);
void mouseSetRangeY(int minimum, int maximum);
// Function 000Bh: the motion since the last call, in driver units.
void mouseMotion(int& dx, int& dy);
// The host's pointer is given back (the program ends).
void mouseRelease();

// ---- the scripted pointer ----

// Plugged in by a script that moves or clicks; from then on only it is read.
void attachScriptedPointer(bool on);
bool scriptedPointerAttached();
// A move to a point of the frame (physical pixels): kept until the
// front-end, which knows how the driver's range lies on the frame, takes
// it and turns it into driver motion.
void scriptedPointerTo(int x, int y);
bool takeScriptedPointerTarget(int& x, int& y);
// Driver motion as a device would report it (moves the position, counts).
void mouseInjectMotion(int dx, int dy);
void scriptedMouseButton(int bit, bool down);

} // namespace inp
