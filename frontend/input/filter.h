// What the browse loop makes of the 25 action states: a button fires once
// per press, a direction repeats after `autorepeat` passes.
#pragma once

#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"

#include <cstdint>

inline bool isDirection(int action) {
    return action <= kright || action >= k2up;
}

// The actions already down before the menu's first poll (the key that ended
// the game) are held back until they have been released; a press the menu
// sees arrive is a press.
void holdActionsDownAtStart(ActionFilter& filter, const uint8_t states[kKeyActions]);

// The repeat of one held control: fires on the first pass it is down, then
// is held back until the counter reaches `autorepeat`, then fires every pass.
bool repeatFires(int& counter, bool down, int autorepeat);

// Filters the polled states in place. buttonsRepeat: buttons repeat like
// directions (the option window on a wide range).
void filterActions(ActionFilter& filter, uint8_t states[kKeyActions], int autorepeat,
                   bool buttonsRepeat = false);
