#include "frontend/display/windows.h"

#include "frontend/settings/settings.h"
#include "frontend/startup/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int textCols = 80;
WindowSlot currentWindow;
std::string errorWindowText[2];
bool redrawRequested = false;

namespace {

// Main-font cell size until the display's text geometry is there.
int mainAdvance() {
    return 6;
}
int mainGlyphHeight() {
    return 8;
}

int messageReturnState = kStateBrowse;

} // namespace

void setWindowRect(PopupWindow& w, int col, int row, int cols, int rows, int extraCols,
                   int extraRows) {
    int adv = mainAdvance(), gh = mainGlyphHeight();
    w.left = col * adv / 6;
    w.top = row * gh / 8;
    w.right = w.left + cols * adv / 6 + extraCols;
    w.bottom = w.top + rows * gh / 8 + extraRows;
}

void registerWindow(PopupWindow& w, int* selected, int* count) {
    if (currentWindow.window != &w) std::fill(std::begin(w.mouseState), std::end(w.mouseState), 0);
    currentWindow.window = &w;
    currentWindow.selected = selected;
    currentWindow.count = count;
}

void clearCurrentWindow() {
    currentWindow = WindowSlot();
}

int explodeFrameCount(int width, int height) {
    int n = 0;
    while (width > 2 && height > 2) {
        width -= 2;
        height -= 2;
        ++n;
    }
    return n;
}

PopupWindow explodeFrame(const PopupWindow& w, int frame) {
    int shrink = explodeFrameCount(windowWidth(w), windowHeight(w)) - frame;
    PopupWindow r;
    r.left = w.left + shrink;
    r.top = w.top + shrink;
    r.right = w.right - shrink;
    r.bottom = w.bottom - shrink;
    return r;
}

// The thumb runs from 0 to about 8 x (rows - 2) pixels. The scale is kept
// as it always was while it is at least 1; with many entries in a short bar
// it would be 0 and the thumb would never move, so the same proportion is
// taken whole, in 64 bits.
int scrollThumbOffset(int rows, int s, int n) {
    if (n < 2) return 0;
    s = std::clamp(s, 0, n - 1);
    int64_t span = int64_t(5 * rows - 10) * 160;
    if (span <= 0) return 0;
    int64_t scale = span / (n - 1);
    if (scale > 0) return static_cast<int>(scale * s / 100);
    return static_cast<int>(span * s / (int64_t(n - 1) * 100));
}

// The inverse of the thumb's offset, to the nearest entry: grabbing the
// thumb and letting it go where it was keeps the selection.
int scrollEntryAt(int rows, int p, int n) {
    if (n < 2) return 0;
    int64_t span = int64_t(5 * rows - 10) * 160;
    if (span <= 0) return 0;
    int64_t scale = span / (n - 1);
    int64_t s = scale > 0 ? (int64_t(p) * 100 + scale / 2) / scale
                          : (int64_t(p) * (n - 1) * 100 + span / 2) / span;
    return static_cast<int>(std::clamp<int64_t>(s, 0, n - 1));
}

int messageBoxWidth(int length1, int length2) {
    int w = std::max(length1, length2) + 1;
    if (settings.vga640x480 == 1) w = std::max(w, 29);
    return w + 2;
}

void showMessage(const char* line1, const char* line2) {
    const char* lines[2] = {line1 ? line1 : "", line2 ? line2 : ""};
    size_t room = static_cast<size_t>(std::max(textCols - 4, 0));
    for (int i = 0; i < 2; ++i) {
        const char* p = lines[i];
        while (*p == ' ')
            ++p;
        errorWindowText[i] = std::string(p).substr(0, room);
    }
    // a second message while one is shown closes back to the first one's state
    if (uiState != kStateMessage) messageReturnState = uiState;
    uiState = kStateMessage;
    redrawRequested = true;
}

void closeMessageBox() {
    if (uiState == kStateMessage) uiState = messageReturnState;
}

void showReadError() {
    char line[32];
    std::snprintf(line, sizeof line,
                  "Error Reading %c:", 'A' + usableOption(settings.filedrive, kBaseFiledrive, 26));
    showMessage(line, "Or File Not Found");
}

void showErrorWindow(const char* line1, const char* line2) {
    showMessage(line1, line2);
}

void drawWindow(PopupWindow&, int, bool, bool, const char*) {}
int drawScrollBar(PopupWindow&, int*, int, int) {
    return 0;
}
void drawMessageBox() {}
void showRunningWindow(const char*, const char*, int, int) {}
void showCommandText(const char*) {}
void prepareScreenForWindow() {}
void presentScreen() {}
void showGameScreenShot(int, int) {}
