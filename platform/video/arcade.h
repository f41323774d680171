// A 15 kHz arcade monitor or TV in full screen on X: the menu's modes become
// modelines worked out from the timings the extension holds, set through
// RandR at every mode set, followed at every centring step and change of the
// totals, and given back when the menu leaves the screen.
#pragma once

namespace vid {

// The front-end's `gamemodes` setting: the common arcade resolutions are
// added too, for the game's own mode switches.
void setArcadeGameModes(bool on);

// What happened (or why nothing does), for the log: the oldest note not yet
// taken and its level, nullptr when there is none.
const char* takeArcadeNote(int* level);

// The final exit: the game's modelines go too.
void endArcadeModes();

// ---- the VGA model and the display host

// A graphics mode of width x height was set; `sdlWindow` tells that a window
// shows it (headless there is no monitor to set).
void arcadeModeSet(int width, int height, bool sdlWindow);
// The monitor shows one of the menu's modelines now, of w x h pixels: the
// window's corner of that size is the whole tube, and the modeline's syncs
// carry the picture's position.
bool arcadeShown(int* width = nullptr, int* height = nullptr);
// Once a frame: a centring step or new totals since the last frame give the
// monitor the modeline that follows them.
void arcadeFollow();
// Text mode, the host closed, the program's end: the monitor's mode before
// ours comes back and the menu's modelines go.
void arcadeGiveBack();
// The same, and the connection to the X server closes (the host closed).
void arcadeClose();

} // namespace vid
