// The rows of the "Keyboard", "Shift Keys" and "Joystick/pad" pages of the
// configuration menu: the key bindings as choices, and back.
#pragma once

#include "frontend/input/keyboard.h"

// A row of the "Keyboard", "Shift Keys" or "Joystick/pad" page: a choice of
// value minimum..maximum shown as option text value + textOffset.
struct KeyConfigRow {
    char label[17];
    int minimum, maximum, textOffset;
    int value;
};
// The most rows a page gets: the 25 action keys.
constexpr int kKeyConfigRowsMax = kKeyActions;
static_assert(kKeyConfigRowsMax >= 1 + kJoystickActions);

// The 25 action keys.
int actionKeyRows(KeyConfigRow* rows);
// The current emulator's six shift keys.
int shiftKeyRows(KeyConfigRow* rows);
// "Joy Type", then, when it is not 0, the 20 joystick entries (-1 None).
int joystickRows(KeyConfigRow* rows);
// Stores the rows when the page is left. Run, close, up and down are never
// all left without a key: then those of them set to None keep their old keys
// and the message box says so. Returns the number of choices refused.
int saveActionKeyRows(const KeyConfigRow* rows);
void saveShiftKeyRows(const KeyConfigRow* rows);
void saveJoystickRows(const KeyConfigRow* rows, int count);
