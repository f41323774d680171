// Video modes, surfaces and the font, as start-up and shutdown use them.
#pragma once

void queryVesaMode();
void applyMonitorTimings(int centerx, int centery);
void setVideoMode();
void setTextMode();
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
