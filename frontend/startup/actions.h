// What the browse loop makes of the 25 action states: the filter that lets a
// button fire once per press and a direction repeat, and the order in which
// the main list takes its actions.
#pragma once

#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"

#include <cstdint>
#include <string>

// Per action: the state of the previous pass, the repeat counter, and
// whether the action was already down when the loop started.
struct ActionFilter {
    uint8_t previous[kKeyActions] = {};
    int repeat[kKeyActions] = {};
    bool heldAtStart[kKeyActions] = {};
};

inline bool isDirection(int action) {
    return action <= kright || action >= k2up;
}

// Filters the polled states in place. On the first pass every action that is
// down is held back until it has been released (the key that ended the game
// must not also act on the menu). buttonsRepeat: buttons repeat like
// directions (the option window on a wide range).
void filterActions(ActionFilter& filter, uint8_t states[kKeyActions], int autorepeat,
                   bool firstPass, bool buttonsRepeat = false);

// The main list's actions, in the order they are checked.
enum MainListAction : int {
    kMainNone,
    kMainRun,
    kMainGameInfo,
    kMainRandom,
    kMainNextEmulator,
    kMainNextCustomList,
    kMainCustomListChoice,
    kMainEmulatorMenu,
    kMainGameCustomList,
    kMainCycleClass,
    kMainNextDisplayMode,
    kMainTurnMenu,
    kMainLock,
    kMainMove
};

// What the main list knows when it picks an action.
struct MainListContext {
    int playerControl = 0; // 0: player 1's side, 1: player 2's
    bool isMame = true;    // the current emulator is the built-in MAME definition
    int count = 0;         // games in the view
    int emulators = 1;
    bool locked = false;                   // `menulocked`
    bool supportsRotation = false;         // the emulator's `supportsrot`
    bool fullInformation = false;          // `information` is "Full"
    bool buttonOn[3] = {true, true, true}; // `button1` .. `button3`
};

// The first action of the main list that applies to the states.
MainListAction chooseMainListAction(const uint8_t states[kKeyActions], const MainListContext& c);

// The scroll offset after the menu was turned (listRows of the new layout).
int turnedOffset(int offset, int cursor, int listRows);

// The frame-rate text of the status line: the number after the label of
// "Average FPS: 59.94 (3600 frames)" or "Average speed: 273.45%"; empty when
// there is no number.
std::string frameRateNumber(const char* fpsText);
