/*
 * Turns stored key bindings into rows of choices for the configuration menu and writes the edited
 * rows back. Each builder fills the caller's array and returns the number of rows; the matching
 * save function reads the array by the same positions, so both sides must keep the same order.
 * Edits live only in the rows until a save function runs. Shift keys are read from and written to
 * whichever emulator is current at the time of the call, so it must not change between building
 * and saving.
 */
#include "frontend/startup/keyrows.h"

#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/letterkeys.h"
#include "frontend/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Indexed by action number, like settings.keys, so the order here must follow the actions.
const char* const kActionLabels[kKeyActions] = {
    "Move Up",      "Move Down",     "Page Up",       "Page Down",    "games orient.",
    "games shown",  "Orient.of TLV", "Lock Talvoren", "Random Game",  "Exit Talvoren",
    "Control Menu", "Run Game",      "Game Info",     "Close popups", "Online help",
    "Custom List",  "Screen shot",   "Change emu",    "Change list",  "Emu Menu",
    "Clist Menu",   "Move Up 2",     "Move Down 2",   "Page Up 2",    "Page Down 2"};

const char* const kShiftLabels[kShiftKeys] = {"Shift+Pl b1", "Shift+Pl b2", "Shift+Pl b3",
                                              "Shift+P2 b1", "Shift+P2 b2", "Shift+P2 b3"};

// One player's half of the joystick entries; joystickRows uses the list once per player.
const char* const kJoystickLabels[kJoystickActions / 2] = {
    "Button 1", "Button 2", "Button 3", "Button 4", "Button 5",
    "Button 6", "Button 7", "Button 8", "Select",   "Start"};

// With none of these on a key the cabinet cannot be driven at all (a joystick
// still moves up and down, so each of them alone may go).
const int kLifelines[] = {kp1start, kclosewin, kup, kdown};

void setRow(KeyConfigRow& row, const char* label, int minimum, int maximum, int textOffset,
            int value) {
    // Labels longer than 16 characters are cut to fit, with the terminator kept.
    std::snprintf(row.label, sizeof row.label, "%s", label);
    row.minimum = minimum;
    row.maximum = maximum;
    row.textOffset = textOffset;
    row.value = value;
}

} // namespace

int actionKeyRows(KeyConfigRow* rows) {
    for (int i = 0; i < kKeyActions; ++i)
        setRow(rows[i], kActionLabels[i], 0, kKeyNames - 1, kBaseScanNames, settings.keys[i]);
    return kKeyActions;
}

int shiftKeyRows(KeyConfigRow* rows) {
    const EmulatorDef& emu = currentEmulator();
    for (int i = 0; i < kShiftKeys; ++i)
        setRow(rows[i], kShiftLabels[i], 0, kKeyNames - 1, kBaseScanNames, emu.shift[i]);
    return kShiftKeys;
}

int joystickRows(KeyConfigRow* rows) {
    setRow(rows[0], "Joy Type", 0, 7, kBaseJoytype, settings.joytype);
    // The returned count of 1 later tells saveJoystickRows to leave the joystick entries alone.
    if (settings.joytype == 0) return 1;
    for (int e = 0; e < kJoystickActions; ++e) {
        char label[17];
        // Ten entries per player: e = 13 gives "J2 Button 4".
        std::snprintf(label, sizeof label, "J%d %s", e / 10 + 1, kJoystickLabels[e % 10]);
        // None is text 840 and value -1, the actions follow
        // and the letter jump's two controls after them
        setRow(rows[1 + e], label, -1, kKeyActions + kLetterControls - 1, kBaseActions + 1,
               joystickActions[e]);
    }
    return 1 + kJoystickActions;
}

int saveActionKeyRows(const KeyConfigRow* rows) {
    auto valid = [](int code) { return code >= 0 && code < kKeyNames; };
    bool oneLeft = false;
    // Decided before anything is stored, while settings.keys still holds the old keys. An
    // out-of-range row counts as its old key, since that is what it will keep.
    for (int k : kLifelines)
        oneLeft = oneLeft || (valid(rows[k].value) ? rows[k].value : settings.keys[k]) != 0;
    int refused = 0;
    for (int i = 0; i < kKeyActions; ++i) {
        int code = rows[i].value;
        bool lifeline =
            std::find(std::begin(kLifelines), std::end(kLifelines), i) != std::end(kLifelines);
        // With Move Up at 0 and Move Down on a key, oneLeft is true and the 0 is stored.
        if (!valid(code) || (code == 0 && lifeline && !oneLeft)) {
            ++refused;
            continue;
        }
        settings.keys[i] = static_cast<uint8_t>(code);
    }
    if (!oneLeft) showMessage("Run, Close, Up and Down", "cannot all be None");
    return refused;
}

void saveShiftKeyRows(const KeyConfigRow* rows) {
    EmulatorDef& emu = currentEmulator();
    // An out-of-range value leaves the old shift key in place.
    for (int i = 0; i < kShiftKeys; ++i)
        if (rows[i].value >= 0 && rows[i].value < kKeyNames) emu.shift[i] = rows[i].value;
}

void saveJoystickRows(const KeyConfigRow* rows, int count) {
    if (count > 0) settings.joytype = rows[0].value;
    for (int e = 0; e + 1 < count && e < kJoystickActions; ++e) {
        int action = rows[1 + e].value;
        // Unlike the key rows, a bad value here becomes None instead of keeping the old one.
        if (action < 0 || action >= kKeyActions + kLetterControls) action = -1;
        joystickActions[e] = action;
        // None is written too, so the file says what the menu showed
        std::snprintf(joystickActionSetting(e), sizeof settings.j1start, "%s",
                      action < 0             ? "None"
                      : action < kKeyActions ? actionNames[action]
                                             : letterActionNames[action - kLetterActionFirst]);
    }
}
