// Starting a game: the command line, the hand-over to the resident
// extension, and reading the emulator's output at the return.
#pragma once

#include <string>

struct CommandBlockValues;

enum LaunchResult : int {
    kLaunchNothing = 0,    // empty catalogue or a disabled game
    kLaunchHandedOver = 1, // a command block went to the extension: exit to run
    kLaunchNoProgram = 2,  // the emulator program is missing: error shown, nothing handed over
    kLaunchCannotWrite =
        3, // the run's output file cannot be made: error shown, nothing handed over
};

// What a launch composed, for the log, the screen and the tests.
struct LaunchTexts {
    std::string title, subtitle, command, fullCommand, filLine, remapList;
    int windowWidth = 18;
};
extern LaunchTexts lastLaunch;

// The game at index of the view; autoStart is the start-up's own start of
// the last game (no sample, no presenting without a window).
LaunchResult launchGame(int index, int count, bool jukebox, bool autoStart = false);
// Title and subtitle of a description, for a screen of textCols columns.
void splitTitle(const char* description, int textCols, std::string& title, std::string& subtitle);
// The settings and emulator values of the command block.
CommandBlockValues commandBlockValues();
// At a return start: 1 when the run reported no error, 0 after an error
// window. fps receives the frame-rate text (at most 30 characters).
int checkRunResult(char* fps);
