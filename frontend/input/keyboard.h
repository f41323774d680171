// Keyboard actions: the 25 actions bound to scan codes, the keyboard
// handler and its poll, the key and action names, the joystick action table
// and the cocktail rule.
#pragma once

#include "frontend/settings/settings.h"

#include <cstdint>

constexpr int kKeyNames = 89;
constexpr int kActionNames = kKeyActions + 1; // the 25 actions, then "None"
constexpr int kJoystickActions = 20;
constexpr int kShiftKeys = 6;

// The action-state array as the rest of the front-end reads it (the polled
// copy): 0 inactive; 80h a held key or pad direction, 1 a button, the mouse
// or program code.
extern uint8_t actionStates[kKeyActions];
// The handler's own states, written one key at a time.
extern uint8_t keyStates[kKeyActions];
// Non-zero when a key (bound or not) was pressed since the last poll.
extern uint16_t lastPress;

// "None", "Esc", "1" ... "F11", "F12"; scan code 41 is the single byte AAh.
extern const char* const keyNames[kKeyNames];
// "kup" ... "k2right", "None".
extern const char* const actionNames[kActionNames];

// The joystick action table: entries 0-9 joystick 1 (buttons 1-8, select,
// start), 10-19 joystick 2. The value is the entry's string setting.
char* joystickActionSetting(int entry);
extern int joystickActions[kJoystickActions]; // resolved action, -1 for none

// ---- the handler ----

// The keyboard interrupt: one set-1 byte.
void keyboardHandler(uint8_t byte);
void installKeyboardHook();
void removeKeyboardHook();
void clearKeyStates();
// Copies the handler's states into actionStates, clears the last-press word
// and returns the OR of all states and the word (non-zero: some input).
int pollKeyboard();

// The window's close button asks for a final exit, as kexit does in the
// main list, whatever the menu shows: true once, the first time it is asked
// after the button (seen by pollKeyboard) was pressed.
bool takeFinalExitRequest();
// The same without taking it: a saver ends for it and leaves it to the loop.
bool finalExitAsked();

// ---- names ----

// Each of the 20 entries: the first of the 25 action names that its value
// matches without regard to case, else -1.
void resolveJoystickActions();
// The key names as option texts from kBaseScanNames on.
void fillKeyNameTexts();

// Reads the scripted input of this start (TALVOREN_INPUT). A bad script is a
// message on the console and false.
bool loadScriptedInput();

// ---- cocktail cabinets ----

// The directions of both players move the cursor (1 a step, page for left
// and right) and are offered to the side switch.
void cocktailMove(int& cursor, int page);
// Hands control to the side whose direction d (0 up .. 3 right) is active.
void cocktailSideSwitch(int d);
// The run action of the player in control: `kp1start` on player 1's side,
// `kp2butt1` on player 2's (`playercontrol` 1).
int runAction(int playerControl);
// The run action of the side in control: kp1start, or kp2butt1 on side 2.
int runPressed();
void requestRun();
// kp2butt1 on player 1's side; never on player 2's.
int randomPressed();
// Forgets the last switch (a new run of the front-end).
void resetCocktailSwitch();
