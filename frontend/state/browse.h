// The browse loop's flags and values, which the screens of every subsystem
// read and set: the actions of this pass, whether a state is opening, the
// end of the loop.
#pragma once

#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <cstdint>
#include <string>

// Per action: the state of the previous pass, the repeat counter, and
// whether the action was already down before the menu's first poll.
struct ActionFilter {
    uint8_t previous[kKeyActions] = {};
    int repeat[kKeyActions] = {};
    bool heldAtStart[kKeyActions] = {};
};

struct BrowseLoop {
    bool endRequested = false;
    ExitKind exitKind = kFinalExit;
    bool firstPass = true;
    bool clearBeforeDrawing = true;
    bool pictureChanged = false;
    bool autoRunPending = false;
    bool randomRun = false;
    bool autoRun = false;         // this pass runs the last game for the player
    bool opening = false;         // the state is drawn for the first time since it was entered
    bool buttonsRepeat = false;   // the state's buttons repeat like directions (set by its handler)
    int drawnState = -1;          // the state the last pass drew
    bool lastActionMoved = false; // the main list's last action was a cursor move
    int64_t idleClock = 0, passClock = 0;
    int helpReturnState = kStateMainList;
    int controlMenuGame = 0;
    std::string pictureName;           // the game whose picture is shown, or "StandardBDrop"
    char fpsText[31] = "";             // the frame rate of the last game run
    uint8_t actions[kKeyActions] = {}; // the filtered states of this pass
    ActionFilter filter;
    bool saverTimeBack = false; // a jukebox return's saver time was given back
    int passes = 0;
};
extern BrowseLoop browse;

// The picture name that stands for the emulator's backdrop.
constexpr const char* kBackdropShown = "StandardBDrop";
