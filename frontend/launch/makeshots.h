// The File Menu's "Make Screen Shots" (the runs are frontend/launch/snapmaker.h).
#pragma once

// Runs the current emulator's games without a screen shot to make one, with
// the progress window, until all are done or a button stops them; the
// message box then tells how many were made.
void makeScreenShots();
