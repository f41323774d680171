// talvoren: the front-end of the arcade cabinet.
#include "frontend/input/keyboard.h"
#include "frontend/startup/startup.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
    dos::initDrivesFromEnvironment();
    dos::initClockFromEnvironment();
    if (!loadScriptedInput()) return 1;
    return frontendMain(argc, argv);
}
