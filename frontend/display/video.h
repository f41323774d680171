// Video modes, surfaces and the font, as start-up and shutdown use them.
#pragma once

void queryVesaMode();

// The output whose timings the extension applies: `incabinet`, or 0 (the
// standard VGA timings) when an external driver does them. Set by
// decideOutput.
extern int timingMode;
// The start-up's display decisions, after the settings are loaded: the
// timing mode (returned), 640x480 off for a cabinet without a supported
// SVGA chipset, the extension told the mode, no scan lines on a cabinet,
// the picture position clamped and sent, and at a return start the mode
// set at once.
int decideOutput(int svgaFlag);
// The timings and a position adjustment (the totals at start-up, a step
// after one) to the extension; nothing at a return start, where it still
// holds them from the start of the cycle.
void sendTimings(int dx, int dy);
// The arcade totals (`arcade_h`, `arcade_v`) into the CRT controller, after
// the configuration menu changed them.
void writeArcadeTotals();
void setVideoMode();
// What the display layer did with the monitor's modelines (or why not), to
// the log at the level it says.
void logMonitorNotes();
// Every exit gives the monitor its mode back and takes the menu's modelines
// away; the final one those added for the games too (at an exit to run a
// game they stay for its own mode switches).
void endMonitorModes(bool final);
constexpr int kTextMode = 0x03;
// Any mode: up to FFh through the BIOS mode set, above through VESA.
void setTextMode(int mode = kTextMode);

// The CRT controller (3D4h index, 3D5h data).
int readCrtc(int index);
void writeCrtc(int index, int value);
// The text layout of the current font size, mode and orientation.
void computeLayout();
// The backdrop layer and the frame, zero-filled.
bool allocateSurfaces();
void freeSurfaces();
void loadFirstPicture();
bool initialiseText();
// Palette, font and (at Christmas) the snow: the last steps before the
// first screen.
void startDisplay(bool christmas);
// The end of a final exit: melt, zoom out, and on a cabinet the credits.
void closingTransition(const char* title, const char* const credits[4]);
