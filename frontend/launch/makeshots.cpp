// The File Menu's "Make Screen Shots": the runs of the screen shot maker
// with their progress window over the menu, until they are done or a
// button stops them.
#include "frontend/launch/makeshots.h"

#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/pump.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMain = 1;
constexpr const char* kTitle = "Make Screen Shots";

struct Line {
    int row;
    std::string text;
    int colour;
};

// The window at column 2, row 3, its lines centred in it.
void drawShotsWindow(int rows, const std::vector<Line>& lines, bool opening) {
    static PopupWindow window;
    const int cols = std::clamp(textGeometry.textCols - 4, 21, 34);
    setWindowRect(window, 2, 3, cols, rows, 0, 0);
    window.pointerHandler = nullptr;
    registerWindow(window);
    drawWindow(window, currentScheme.windowColour, true, opening, kTitle);
    for (const Line& l : lines) {
        std::string text = l.text.substr(0, static_cast<size_t>(std::max(cols - 2, 0)));
        drawTextCentred(l.row, text.c_str(), l.colour, 3, cols - 2, true, 0, 0, kMain);
    }
}

void drawProgress(const SnapRun& run, bool opening) {
    const int total = static_cast<int>(run.games.size());
    char count[32], left[48];
    std::snprintf(count, sizeof count, "%d of %d", std::min(run.finished + 1, total), total);
    long s = std::clamp(snapSecondsLeft(run), 0L, 99L * 3600);
    std::snprintf(left, sizeof left, "Time left %ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    drawShotsWindow(9,
                    {{5, count, settings.extracolour},
                     {6, run.lastStarted, settings.forecolour},
                     {8, left, settings.forecolour},
                     {10, "Any button stops", settings.extracolour}},
                    opening);
}

void drawNotice(const char* line1, const char* line2, bool opening) {
    drawShotsWindow(6, {{5, line1, settings.extracolour}, {6, line2, settings.forecolour}},
                    opening);
}

// A button pressed now that was not down at the last look (the button
// that chose the entry is still held when the runs begin).
bool newPress(uint8_t (&before)[kKeyActions]) {
    pumpInput();
    bool pressed = finalExitAsked();
    for (int a = 0; a < kKeyActions; ++a) {
        if (actionStates[a] && !before[a]) pressed = true;
        before[a] = actionStates[a];
    }
    return pressed;
}

} // namespace

void makeScreenShots() {
    std::string why;
    if (!snapCapable(why)) {
        showMessage(kTitle, why.c_str());
        return;
    }
    SnapRun run;
    int games = prepareSnapRun(run);
    if (games <= 0) {
        showMessage(kTitle, games < 0 ? "No game list" : "Every game has one");
        return;
    }
    const std::vector<uint8_t> behind = surface.frame;
    uint8_t before[kKeyActions];
    pumpInput();
    std::memcpy(before, actionStates, sizeof before);
    bool opening = true;
    while (snapStep(run)) {
        surface.frame = behind;
        drawProgress(run, opening);
        opening = false;
        presentFrame();
        if (!run.stopped && newPress(before)) stopSnapRun(run);
        updateSound();
        dos::waitClockChange();
        // the runs are real programs: under the test clock, which moves at
        // once, a pass still gives them the real time of a tick
        if (dos::testClockActive()) std::this_thread::sleep_for(std::chrono::milliseconds(55));
    }
    clearKeyStates();                      // the button that stopped it does nothing more
    settings.lastgame[currentSlot()] = -1; // the game's new picture is looked for
    char made[48], rest[48];
    std::snprintf(made, sizeof made, "%d made, %d failed", run.made, run.failed);
    int left = static_cast<int>(run.games.size()) - run.finished;
    if (run.stopped)
        std::snprintf(rest, sizeof rest, "Stopped: %d left", left);
    else
        std::snprintf(rest, sizeof rest, "All done");
    // the count for a few seconds (the failures are in the log), or until a button
    const int64_t until = dos::clockTicks() + 3 * int64_t(usableTicks());
    pumpInput();
    std::memcpy(before, actionStates, sizeof before);
    opening = true;
    while (dos::clockTicks() < until && !newPress(before)) {
        surface.frame = behind;
        drawNotice(made, rest, opening);
        opening = false;
        presentFrame();
        updateSound();
        dos::waitClockChange();
    }
    surface.frame = behind;
    clearKeyStates();
}
