// The order in which the main list takes its actions.
#pragma once

#include "frontend/input/filter.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"

#include <cstdint>
#include <string>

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
// Its label: "Speed:" for today's MAME's "Average speed:" (a share of the
// game's own speed), "FPS:" for an average frame rate.
const char* frameRateLabel(const char* fpsText);
