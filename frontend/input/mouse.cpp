#include "frontend/input/mouse.h"

int pollMouse() {
    return 0;
}
