/*
 * Fills the whole frame with red, green, blue or a grid and registers this as a screen of the
 * menu. testPattern is the shared choice: button 1 advances it and drawing reads it, while started
 * tells a fresh visit, which begins at the grid, from a return to the same one.
 */
#include "frontend/display/patterns.h"

#include "frontend/display/surface.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"

#include <algorithm>

int testPattern = kPatternGrid;

namespace {

// Entered by enterState too (the control menu): the first pass starts the
// patterns; the same visit back from help goes on where it was.
bool started = false;

constexpr int kMainFont = 1;

void drawTestPatternScreen() {
    if (!started) {
        testPattern = kPatternGrid;
        started = true;
    }
    drawTestPattern();
}

void handleTestPatterns() {
    if (browse.actions[kp1butt1]) nextTestPattern();
}

void closeTestPatterns() {
    // With this cleared, the next visit begins at the grid again.
    started = false;
    returnFromWindow(kStateTestPatterns);
}

} // namespace

void drawTestPattern() {
    if (surface.frame.size() != size_t(surface.width) * surface.height) return;
    static constexpr uint8_t kFill[kTestPatterns] = {4, 2, 1, 0}; // red, green, blue, black
    // An index out of range draws the grid instead of reading past kFill. On a 320x200 frame the
    // grid has 10 horizontal and 16 vertical lines.
    int p = testPattern >= 0 && testPattern < kTestPatterns ? testPattern : kPatternGrid;
    std::fill(surface.frame.begin(), surface.frame.end(), kFill[p]);
    if (p == kPatternGrid) {
        constexpr uint8_t kLine = 7;
        for (int y = 0; y < surface.height; ++y) {
            uint8_t* row = &surface.frame[size_t(y) * surface.width];
            if (y % 20 == 0) {
                std::fill(row, row + surface.width, kLine);
                continue;
            }
            for (int x = 0; x < surface.width; x += 20)
                row[x] = kLine;
        }
    }
    const TextGeometry& g = textGeometry;
    int field = g.textCols + 2;
    drawTextCentred(g.textRows - 5, "Button 1 for next screen", settings.forecolour, 0, field, true,
                    0, 2, kMainFont);
    drawTextCentred(g.textRows, "Start 2 to Exit", settings.extracolour, 0, field, true, 0, 0,
                    kMainFont);
}

void nextTestPattern() {
    testPattern = (testPattern + 1) % kTestPatterns;
}

void startTestPatterns() {
    testPattern = kPatternGrid;
    // Marked as started when the state was entered; a refused entry leaves the flag as it was.
    if (enterState(kStateTestPatterns)) started = true;
}

void registerTestPatternScreen() {
    registerUiState(kStateTestPatterns,
                    {drawTestPatternScreen, handleTestPatterns, closeTestPatterns, false});
}
