// The front-end's joysticks on Linux: SDL joysticks and game controllers,
// plugged in and out while the menu runs, give the readings a PC game port
// or a digital pad would give. SDL's joystick and game-controller
// subsystems are started here, with the window and headless alike.
#pragma once

#include <cstdint>
#include <string>

namespace inp {

// Starts the subsystems (once). False with SDL's reason.
bool startJoysticks(std::string& why);
bool joysticksStarted();

// The devices read now, in SDL's order; while scripted joysticks are
// attached only they are read (a stick on the desk never steers a test).
int joystickCount();
// The device's name, for the log ("" past the last).
const char* joystickName(int index);

// ---- the game port's readings ----

// A count per axis around a centre of 1000 (1000 x (axis + 32768) / 32768),
// kAxisAbsent where no stick gives the axis.
constexpr int kAxisAbsent = -1;
struct GamePortReading {
    int count[4] = {kAxisAbsent, kAxisAbsent, kAxisAbsent, kAxisAbsent}; // X1, Y1, X2, Y2
    uint8_t buttons = 0xF0; // bits 4 to 7 as port 201h gives them: 0 = pressed
};
// The reading of the first two joysticks laid out as the port carries the
// sticks of `joytype` 1 to 4: type 1 two sticks of two buttons (bits 4, 5
// and 6, 7); types 2 to 4 four buttons of the first stick on bits 4 to 7,
// and for type 3 buttons 5 and 6 as X2 and Y2 at the centre less 128, for
// type 4 buttons 5 to 8 as X2 and Y2 at their ends (left, up, right, down).
// A hat counts as its full-scale axes.
void readGamePort(int joytype, GamePortReading& reading);

// ---- digital pads ----

// A pad in the standard layout: directions (d-pad, hat or left stick) and
// ten buttons: 1 to 8 (A, B, X, Y, left and right shoulder, left and right
// trigger), then select (Back) and start.
enum PadDirection : uint8_t { kPadUp = 1, kPadDown = 2, kPadLeft = 4, kPadRight = 8 };
constexpr int kPadButtons = 10;
constexpr uint16_t kPadSelect = 1 << 8, kPadStart = 1 << 9;
struct PadReading {
    uint8_t directions = 0;
    uint16_t buttons = 0; // bit i: button i + 1
};
// The pads in order, at most `max`: game controllers by their layout, other
// joysticks by their first axes, hat and first ten buttons. The count.
int readPads(PadReading* pads, int max);

// ---- scripted joysticks ----

// Attaches `count` virtual pads (axes 1 to 4, hat 1, buttons 1 to 10 in the
// pad order above); they are the only joysticks read from then on. Those
// whose bit (1 << (n - 1)) is set in `plain` are plain joysticks SDL has no
// controller layout for (read by their axes, hat and buttons). False with
// the reason.
bool attachScriptedJoysticks(int count, std::string& why, uint32_t plain = 0);
void detachScriptedJoysticks();
// Joystick n (1 ...), axis 1 to 4, VALUE -32768 to 32767.
void scriptedAxis(int joystick, int axis, int value);
// Hat 1: kPadUp ... kPadRight, 0 centred.
void scriptedHat(int joystick, int hat, uint8_t directions);
void scriptedButton(int joystick, int button, bool down);

} // namespace inp
