#include "frontend/input/joystick.h"

int pollJoysticks() {
    return 0;
}
