// Full screen on a real display mode: of the modes a monitor offers, the one
// that shows a picture of the VGA model's size (320x200, 640x480) best.
#pragma once

#include <vector>

struct SDL_Window;

namespace vid {

struct DisplayModeSize {
    int width = 0, height = 0, refresh = 0; // refresh in Hz, 0 unknown
};

// The mode of the picture's own size, else the smallest (by area) that holds
// it; among modes of that size the refresh nearest `refresh` (a tie goes to
// the higher). -1 when no mode holds the picture.
int nearestDisplayMode(const std::vector<DisplayModeSize>& modes, int width, int height,
                       int refresh);

// Puts the full-screen window on the display mode nearest width x height,
// or on the desktop's own mode, scaling, when there is none or it cannot be
// set. What was chosen is kept for takeDisplayModeNote (host.h). True when
// the monitor is in a mode of its own now: the picture then fills it, as a
// VGA mode fills the monitor, whatever its pixels' shape.
bool useDisplayModeFor(SDL_Window* window, int width, int height);

// A full-screen window covers its display even where no window manager
// answers SDL's request (a cabinet's bare X session, `startx PROGRAM`): there
// the window is placed on the display's bounds itself. True when it moved.
bool fitWindowToDisplay(SDL_Window* window);

} // namespace vid
