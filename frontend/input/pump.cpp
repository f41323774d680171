/*
 * Polls the input devices into actionStates and remembers each change from up to down, so a press
 * that came and went during a wait still reaches the next pass.
 */
#include "frontend/input/pump.h"

#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "platform/input/input.h"

#include <cstring>

namespace {

// What the pump's last poll saw, and the presses a wait's polls saw that no
// pass has taken yet.
uint8_t seen[kKeyActions] = {};
uint8_t queued[kKeyActions] = {};

} // namespace

int pumpInput() {
    inp::playScript();
    // The keyboard goes first because its poll overwrites actionStates, which the other two add
    // to.
    int input = pollKeyboard();
    input |= pollJoysticks();
    input |= pollMouse();
    for (int a = 0; a < kKeyActions; ++a) {
        if (actionStates[a] != 0 && seen[a] == 0) queued[a] = actionStates[a];
        seen[a] = actionStates[a];
    }
    return input;
}

int pumpInputForPass() {
    int input = pumpInput();
    for (int a = 0; a < kKeyActions; ++a) {
        // An action polled as 80h and then 0 during a wait reads 80h here, for one pass.
        if (queued[a] != 0 && actionStates[a] == 0) actionStates[a] = queued[a];
        input |= actionStates[a];
    }
    dropQueuedPresses();
    return input;
}

void dropQueuedPresses() {
    std::memset(queued, 0, sizeof queued);
}

void restartInputQueue() {
    std::memcpy(seen, keyStates, sizeof seen);
    dropQueuedPresses();
}
