// Video modes, surfaces and the font, as start-up and shutdown use them.
// The drawing comes with the display; until then these do nothing and
// succeed.
#pragma once

void queryVesaMode();
void applyMonitorTimings(int centerx, int centery);
void setVideoMode();
void setTextMode();
void computeLayout();
bool allocateSurfaces();
void freeSurfaces();
void loadFirstPicture();
bool initialiseText();
void loadFont();
void closingTransition();
