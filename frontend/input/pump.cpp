/*
 * Every device is polled on each call: `|=` evaluates its right side even after input arrived.
 */
#include "frontend/input/pump.h"

#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "platform/input/input.h"

int pumpInput() {
    inp::playScript();
    int input = pollKeyboard();
    input |= pollJoysticks();
    input |= pollMouse();
    return input;
}
