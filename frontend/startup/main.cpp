// talvoren: the front-end of the arcade cabinet.
#include "frontend/startup/startup.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
    dos::initDrivesFromEnvironment();
    dos::initClockFromEnvironment();
    return frontendMain(argc, argv);
}
