// A cabinet's monitor in full screen: a real 320x200 or 640x480 mode where
// the monitor has one (an arcade monitor's 15 kHz modeline), else the
// nearest larger, else the desktop's mode with the picture scaled to it.
#include "platform/video/host.h"
#include "platform/video/modes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vid {

namespace {

// Chooses a display mode for a full-screen window, and places that window where no window manager
// does. useDisplayModeFor lists the monitor's modes through SDL, lets nearestDisplayMode pick one
// and switches to it, or falls back to the desktop's mode with scaling. Either way it leaves one
// message in `note`, which takeDisplayModeNote hands out once. fitWindowToDisplay stands apart: it
// talks to the X server directly and moves nothing when a window manager is there.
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

// One pass keeps the index of the best mode so far. For 320x200 among 640x480, 400x300 and
// 1024x768 the areas are 307200, 120000 and 786432, so 400x300 wins. An empty list, or one with
// smaller modes only, gives -1.
int nearestDisplayMode(const std::vector<DisplayModeSize>& modes, int width, int height,
                       int refresh) {
    int best = -1;
    auto better = [&](const DisplayModeSize& m, const DisplayModeSize& b) {
        bool exact = m.width == width && m.height == height;
        bool bestExact = b.width == width && b.height == height;
        if (exact != bestExact) return exact;
        long area = long(m.width) * m.height, bestArea = long(b.width) * b.height;
        if (area != bestArea) return area < bestArea;
        // Equal areas of different shape, such as 800x600 and 1000x480, go to the narrower mode,
        // so the list's order does not decide.
        if (m.width != b.width) return m.width < b.width;
        // With 60 Hz wanted, 50 and 70 are both 10 away, and the last line takes 70.
        int d = std::abs(m.refresh - refresh), bd = std::abs(b.refresh - refresh);
        if (d != bd) return d < bd;
        return m.refresh > b.refresh;
    };
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayModeSize& m = modes[i];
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
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        // Both lists grow together, so an index picked in `sizes` also fits `all`, even when a
        // mode could not be read and was skipped.
        all.push_back(m);
        sizes.push_back({m.w, m.h, m.refresh_rate});
    }
    int pick = nearestDisplayMode(sizes, width, height, desktop.refresh_rate);
    std::string why;
    // A pick of the desktop's own size needs no switch, whatever its refresh rate. It goes on to
    // the desktop branch below with `why` empty, which selects the wording there.
    if (pick >= 0 && (all[size_t(pick)].w != desktop.w || all[size_t(pick)].h != desktop.h)) {
        SDL_DisplayMode& m = all[size_t(pick)];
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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A window manager that follows the desktop conventions names its window on
// the root window; without one nobody acts on the full-screen request.
bool hasWindowManager(Display* display) {
    // True asks for an existing atom only: if nobody has made it on this server, no window can
    // carry the property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

} // namespace
#endif

bool fitWindowToDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    if (hasWindowManager(display)) return false;
    SDL_Rect bounds;
    int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) return false;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // The server has to work through the requests already sent for this window before its geometry
    // is read.
    XSync(display, False);
    if (!XGetGeometry(display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    // XGetGeometry gives the position relative to the parent. This turns the window's corner into
    // root coordinates, which can be compared with the display's bounds; a window that already
    // covers them is left alone.
    XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &x, &y, &child);
    if (x == bounds.x && y == bounds.y && int(w) == bounds.w && int(h) == bounds.h) return false;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, unsigned(bounds.w),
                      unsigned(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    // no window manager gives the keys to a window: the cabinet's keys are
    // ours (only a shown window can take them)
    XWindowAttributes attributes;
    // The X server answers a focus request for a window that is not viewable with an error, and
    // Xlib's default handler would end the program.
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(display, info.info.x11.window, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
#else
    (void)window;
    return false;
#endif
}

const char* takeDisplayModeNote() {
    if (noteTaken) return nullptr;
    noteTaken = true;
    // The pointer leads into `note`, so its text is good until the next setNote.
    return note.c_str();
}

} // namespace vid
