// Windows and the screen as the launch code and the catalogue use them. The
// drawing comes with the display; until then the calls keep only what a
// window would show.
#pragma once

#include <string>

// Text cells across the screen (640 wide with an 8-pixel font).
extern int textCols;

// The error window's two lines, as last shown.
extern std::string errorWindowText[2];
void showErrorWindow(const char* line1, const char* line2);
// The "Running" window of a game start.
void showRunningWindow(const char* title, const char* subtitle, int width, int subtitleLines);
// The full command on screen for `showcommand`, for 3 seconds.
void showCommandText(const char* fullCommand);
// Makes the screen ready for a popup window, and shows the frame.
void prepareScreenForWindow();
void presentScreen();
// The screen shot of a game of the view (`altssonrun` picks the kind).
void showGameScreenShot(int index, int pictureKind);
