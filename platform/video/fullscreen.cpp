// A cabinet's monitor in full screen: a real 320x200 or 640x480 mode where
// the monitor has one (an arcade monitor's 15 kHz modeline), else the
// nearest larger, else the desktop's mode with the picture scaled to it.
#include "platform/video/host.h"
#include "platform/video/modes.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vid {

namespace {

// The latest text stays here after it is taken, since takeDisplayModeNote hands out a pointer into
// it; the next setNote ends that pointer's validity.
std::string note;
bool noteTaken = true;

void setNote(const std::string& text) {
    note = text;
    noteTaken = false;
}

std::string size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

// One pass keeps the best index so far. For 320x200 at a refresh of 70, given 800x600 at 70,
// 640x480 at 60 and 640x480 at 70, the pick moves from 0 to 1 by area, then to 2 by refresh.
int nearestDisplayMode(const std::vector<DisplayModeSize>& modes, int width, int height,
                       int refresh) {
    int best = -1;
    auto better = [&](const DisplayModeSize& m, const DisplayModeSize& b) {
        bool exact = m.width == width && m.height == height;
        bool bestExact = b.width == width && b.height == height;
        if (exact != bestExact) return exact;
        long area = long(m.width) * m.height, bestArea = long(b.width) * b.height;
        if (area != bestArea) return area < bestArea;
        if (m.width != b.width) return m.width < b.width;
        int d = std::abs(m.refresh - refresh), bd = std::abs(b.refresh - refresh);
        if (d != bd) return d < bd;
        // With a wanted refresh of 65, modes at 60 and 70 are both 5 away and 70 wins.
        return m.refresh > b.refresh;
    };
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayModeSize& m = modes[i];
        // Both sides must fit: 1280x400 has more area than 640x480 but is too low for it.
        if (m.width < width || m.height < height) continue;
        if (best < 0 || better(m, modes[size_t(best)])) best = int(i);
    }
    return best;
}

bool useDisplayModeFor(SDL_Window* window, int width, int height) {
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    SDL_DisplayMode desktop = {};
    SDL_GetDesktopDisplayMode(display, &desktop);
    std::vector<SDL_DisplayMode> all;
    std::vector<DisplayModeSize> sizes;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m = {};
        // A mode that cannot be read goes into neither list, so an index into sizes also fits all.
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        all.push_back(m);
        sizes.push_back({m.w, m.h, m.refresh_rate});
    }
    int pick = nearestDisplayMode(sizes, width, height, desktop.refresh_rate);
    std::string why;
    // Only the size is compared, so a mode of the desktop's size at another refresh still takes
    // the desktop path.
    if (pick >= 0 && (all[size_t(pick)].w != desktop.w || all[size_t(pick)].h != desktop.h)) {
        SDL_DisplayMode& m = all[size_t(pick)];
        // The mode is set first because SDL_WINDOW_FULLSCREEN switches the monitor to the window's
        // display mode.
        if (SDL_SetWindowDisplayMode(window, &m) == 0 &&
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
            std::string text = "Full screen in the display mode " + size(m.w, m.h);
            if (m.refresh_rate) text += " at " + std::to_string(m.refresh_rate) + " Hz";
            if (m.w != width || m.h != height) text += ", the nearest to " + size(width, height);
            setNote(text);
            return true;
        }
        why = std::string(" (") + size(m.w, m.h) + " could not be set: " + SDL_GetError() + ")";
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    std::string text = "Full screen: ";
    // An empty why with a valid pick means the desktop's size won; a filled one means SDL refused
    // the mode.
    if (pick >= 0 && why.empty())
        text += "the desktop's own mode " + size(desktop.w, desktop.h) + " is the nearest to " +
                size(width, height);
    else if (pick >= 0)
        text += "no display mode for " + size(width, height) + why;
    else
        text += "the monitor offers no display mode of " + size(width, height) + " or larger";
    setNote(text + "; the picture is scaled on " + size(desktop.w, desktop.h));
    return false;
}

const char* takeDisplayModeNote() {
    if (noteTaken) return nullptr;
    noteTaken = true;
    return note.c_str();
}

} // namespace vid
