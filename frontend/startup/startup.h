// The front-end's program entry: start-up, the exits and shutdown.
#pragma once

#include "frontend/state/state.h"

#include <string>

// Process-wide start-up state.
struct StartupState {
    std::string returnText;
    int svgaFlag = 0;
    bool jukeboxReturn = false;
    bool saverTimeLent = false; // a jukebox return's 3 seconds, until given back
    int savedSaverTime = 0;
    int savedIncabinet = 0;
    bool christmas = false;
    int extensionDisplayMode = 0;
    bool fmFound = false; // an FM chip answered (`beepfm`)
};
extern StartupState startup;

// The whole run of the front-end; returns its exit code.
int frontendMain(int argc, const char* const* argv);
// The clock counts of a second (91), taken at once from the clock's known rate.
int calibrateTicks();
// A fatal stop during start-up: the menu's window, once a video mode was
// set, is closed first so that the message is seen on the terminal; the
// message goes to the console (unless `shown`: the failing step printed it
// already) and to the log; then the error stop. Returns the exit code 1.
int fatalStop(const std::string& message, bool shown = false);
