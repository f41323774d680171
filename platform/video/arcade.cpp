// The extension's timing services on Linux. The values come from the
// extension itself ('V'), which holds them across the cycle: a return start
// sends none, and the centring's steps add up there.
#include "platform/video/arcade.h"

#include "platform/extension/extension.h"
#include "platform/video/modelines.h"
#include "platform/video/randr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>

namespace vid {

namespace {

// Puts the monitor into modelines for the menu's picture and takes them back, with all state in
// the one `arcade` object. A mode set goes through arcadeModeSet to showModeline, which reads the
// timings, works out a line and has the RandrScreen show it. Timing requests seen by the observer
// just set `dirty`; arcadeFollow later repeats showModeline for them. Giving back works through
// the same screen, so it has to come before the screen is closed. Messages queue in `notes` until
// takeArcadeNote fetches them.
struct Arcade {
    std::unique_ptr<RandrScreen> screen;
    bool opened = false; // tried to open the screen
    // `gameModesAdded` is set at the first attempt, so refused modelines are not sent again at
    // every centring step.
    bool gameModes = false, gameModesAdded = false;
    bool shown = false, dirty = false, exitHook = false;
    int width = 0, height = 0;
    std::string lineShown; // the modeline's text
    std::deque<ModelineNote> notes;
    std::set<std::string> said;
    // Holds the text takeArcadeNote handed out last, so its pointer outlives the queue entry and
    // stays good until the next note is taken.
    std::string taken;
};
Arcade arcade;

void note(int level, const std::string& text) {
    arcade.notes.push_back({level, text});
}

// Reasons and bounds are told once a run, not at every mode set or step.
void noteOnce(int level, const std::string& text) {
    if (arcade.said.insert(text).second) note(level, text);
}

// Several of these requests between two frames end in one new modeline. The 'V' of fetchTimings is
// not among the letters, so reading the timings does not ask for another round.
void followExtension(const ext::Request& request, const ext::Answer&) {
    if (std::strchr("dehi", request.service)) arcade.dirty = true;
}
[[maybe_unused]] const bool following = ext::addCallObserver(followExtension);

bool fetchTimings(MonitorTimings& t) {
    ext::Request r;
    r.service = ext::kServeTimings;
    ext::Answer a;
    if (!ext::call(r, a) || !a.ok) return false;
    // All seven numbers must parse. After a shorter answer `t` may be partly filled, so callers
    // use it only when this returns true.
    return std::sscanf(a.text.c_str(), "%d %d %d %d %d %d %d", &t.mode, &t.timingH, &t.timingV,
                       &t.scanH, &t.scanV, &t.centreH, &t.centreV) == 7;
}

void atExit() {
    arcadeGiveBack();
}

// The modeline of the mode set, on the monitor; false when it is not shown.
bool showModeline() {
    MonitorTimings t;
    if (!fetchTimings(t)) {
        noteOnce(0, "Monitor timings: the extension tells no timings, no modelines are set");
        return false;
    }
    if (t.mode != 1 && t.mode != 2) return false; // the output changed meanwhile
    Modeline line;
    std::vector<ModelineNote> bounded;
    if (!menuModeline(t, arcade.width, arcade.height, line, &bounded)) {
        noteOnce(1, "Monitor timings: no modeline for " + std::to_string(arcade.width) + "x" +
                        std::to_string(arcade.height));
        return false;
    }
    for (const ModelineNote& n : bounded)
        noteOnce(n.level, "Monitor timings: " + n.text);
    RandrScreen& s = *arcade.screen;
    if (!arcade.shown) s.rememberCurrent();
    std::string why;
    if (arcade.gameModes && !arcade.gameModesAdded) {
        arcade.gameModesAdded = true;
        int added = 0;
        // Six sizes at two rates make 12 modelines at most. A refused one is left out of the count
        // and stops neither the rest nor the menu's own modeline.
        for (const Modeline& g : gameModelines(t))
            if (s.add(g, why)) ++added;
        note(1, "Monitor timings: " + std::to_string(added) +
                    " modelines of arcade resolutions are there for the games");
    }
    if (!s.show(line, why)) {
        std::string now = s.currentModeName();
        note(0, "Monitor timings: " + why + "; the menu goes on in " +
                    (now.empty() ? std::string("the mode it has") : now));
        return false;
    }
    // Showing the same line again logs nothing; arcadeGiveBack clears `lineShown`, so a return
    // from text mode is logged anew.
    if (line.text() != arcade.lineShown)
        note(1, "Monitor timings: " + s.outputName() + " in " + line.withRates());
    arcade.lineShown = line.text();
    // Registered after `arcade` was constructed, so the handler runs before its destructor and
    // still finds the screen.
    if (!arcade.exitHook) arcade.exitHook = std::atexit(atExit) == 0;
    return true;
}

} // namespace

void setArcadeGameModes(bool on) {
    arcade.gameModes = on;
}

const char* takeArcadeNote(int* level) {
    if (arcade.notes.empty()) return nullptr;
    arcade.taken = arcade.notes.front().text;
    if (level) *level = arcade.notes.front().level;
    arcade.notes.pop_front();
    return arcade.taken.c_str();
}

void arcadeModeSet(int width, int height, bool sdlWindow) {
    arcade.width = width;
    arcade.height = height;
    arcade.dirty = false;
    // only a cabinet's output has modelines: nothing else is looked at
    MonitorTimings t;
    bool told = fetchTimings(t), cabinet = told && (t.mode == 1 || t.mode == 2);
    const char* full = std::getenv("TALVOREN_FULLSCREEN");
    bool realModes = full && std::strcmp(full, "1") == 0;
    const char* why = !sdlWindow   ? "the display is headless"
                      : !realModes ? "the menu is in a window (TALVOREN_FULLSCREEN=1 sets them)"
                                   : nullptr;
    if (!cabinet || why) {
        if (cabinet)
            noteOnce(1, std::string("Monitor timings: no modelines are set, ") + why);
        else if (told && !why) // full screen on a PC monitor: said, since it looks the same
            noteOnce(1, "Monitor timings: no modelines are set, the extension's display mode is "
                        "0 (a PC monitor, or an external driver does the timings)");
        if (!cabinet && arcade.shown) arcadeGiveBack();
        return;
    }
    if (!arcade.opened) {
        arcade.opened = true;
        std::string reason;
        arcade.screen = RandrScreen::open(reason);
        if (!arcade.screen) noteOnce(0, "Monitor timings: no modelines are set, " + reason);
    }
    if (!arcade.screen) return;
    // If 320x200 was shown and 640x400 is set now, menuModeline has no line for it: showModeline
    // returns false, and the monitor gets its earlier mode back instead of staying in the 320x200
    // line.
    bool was = arcade.shown;
    arcade.shown = showModeline();
    if (was && !arcade.shown) arcadeGiveBack();
}

bool arcadeShown(int* width, int* height) {
    if (!arcade.shown) return false;
    if (width) *width = arcade.width;
    if (height) *height = arcade.height;
    return true;
}

void arcadeFollow() {
    if (!arcade.dirty || !arcade.shown) return;
    // Cleared before the try, so a refused modeline is not sent again each frame but waits for the
    // next change.
    arcade.dirty = false;
    // a refusal keeps the monitor in the modeline it has
    showModeline();
}

void arcadeGiveBack() {
    if (!arcade.screen) return;
    std::string done = arcade.screen->giveBack(false);
    if (!done.empty()) note(1, "Monitor timings: " + done);
    arcade.shown = false;
    arcade.lineShown.clear();
}

void arcadeClose() {
    arcadeGiveBack();
    arcade.screen.reset();
    // Lets the next mode set try to open the screen again.
    arcade.opened = false;
}

void endArcadeModes() {
    if (!arcade.screen) return;
    std::string done = arcade.screen->giveBack(true);
    if (!done.empty()) note(1, "Monitor timings: " + done);
    arcade.shown = false;
    // The game modelines are asked off the server here, so a later mode set has to add them anew.
    arcade.gameModesAdded = false;
    arcade.lineShown.clear();
}

} // namespace vid
