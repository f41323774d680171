#include "frontend/display/windows.h"

#include "frontend/display/output.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/windowmouse.h"
#include "frontend/input/mouse.h"
#include "frontend/input/pump.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>

WindowSlot currentWindow;
std::string errorWindowText[2];
bool redrawRequested = false;

namespace {

int messageReturnState = kStateBrowse;
// Messages waiting behind the one shown (queueMessage), oldest first.
std::deque<std::array<std::string, 2>> waitingMessages;
constexpr size_t kWaitingMessages = 8;

// The mouse's events go to the current window; the window current at a
// poll keeps its mouse state when it is drawn again under another.
void pointerPollStarts() {
    currentWindow.polled = currentWindow.window;
}
void sendPointerEvent(int event) {
    PopupWindow* w = currentWindow.window;
    if (w && w->pointerHandler) w->pointerHandler(event);
}
[[maybe_unused]] const bool pointerEventsSet =
    (pointerScreen.pollStarts = pointerPollStarts, pointerScreen.event = sendPointerEvent, true);

// Main-font columns of the 8-pixel fonts do not fall on small cells, so a
// window sized in main columns can end inside its own last text column:
// the small columns to add so that its right side comes after column
// lastCol. None in the 6x8 font.
int columnsToCover(const PopupWindow& w, int lastCol) {
    int need = ((lastCol + 1) * textGeometry.mainAdvance + 5) / 6 + 1;
    return std::max(0, need - w.right);
}

} // namespace

void setWindowRect(PopupWindow& w, int col, int row, int cols, int rows, int extraCols,
                   int extraRows) {
    int adv = textGeometry.mainAdvance, gh = textGeometry.mainGlyphHeight;
    w.left = col * adv / 6;
    w.top = row * gh / 8;
    w.right = w.left + cols * adv / 6 + extraCols;
    w.bottom = w.top + rows * gh / 8 + extraRows;
}

void coverTextColumns(PopupWindow& w, int lastCol) {
    w.right += columnsToCover(w, lastCol);
}

void registerWindow(PopupWindow& w, int* selected, int* count) {
    if (currentWindow.window != &w && currentWindow.polled != &w)
        std::fill(std::begin(w.mouseState), std::end(w.mouseState), 0);
    w.mouseState[3] = 0; // no scroll bar until one is drawn on this pass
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

// The thumb runs from 0 to about 8 x (rows - 2) pixels. The whole-number
// scale loses a pixel at most while it is 100 or more, and is kept as it
// always was there; below that (more than 145 entries in a bar of 20 rows,
// fewer in shorter bars) the thumb of the last entry would stop short of
// the bottom, so the same proportion is taken whole, in 64 bits.
int scrollThumbOffset(int rows, int s, int n) {
    if (n < 2) return 0;
    s = std::clamp(s, 0, n - 1);
    int64_t span = int64_t(5 * rows - 10) * 160;
    if (span <= 0) return 0;
    int64_t scale = span / (n - 1);
    if (scale >= 100) return static_cast<int>(scale * s / 100);
    return static_cast<int>(span * s / (int64_t(n - 1) * 100));
}

// The inverse of the thumb's offset: grabbing the thumb and letting it go
// where it was keeps the selection. With a scale of 100 or more, the
// nearest entry; below it several entries share a pixel and the first
// whose thumb lies there is taken.
int scrollEntryAt(int rows, int p, int n) {
    if (n < 2) return 0;
    int64_t span = int64_t(5 * rows - 10) * 160;
    if (span <= 0) return 0;
    int64_t scale = span / (n - 1);
    int64_t s = scale >= 100 ? (int64_t(p) * 100 + scale / 2) / scale
                             : (int64_t(std::max(p, 0)) * (n - 1) * 100 + span - 1) / span;
    return static_cast<int>(std::clamp<int64_t>(s, 0, n - 1));
}

int messageBoxWidth(int length1, int length2) {
    int w = std::max(length1, length2) + 1;
    if (settings.vga640x480 != 0) w = std::max(w, 29);
    // never narrower than its footer inside its frame (short lines in 320x200)
    return std::max(w + 2, static_cast<int>(std::strlen(kFooterContinue)) + 2);
}

void showMessage(const char* line1, const char* line2) {
    const char* lines[2] = {line1 ? line1 : "", line2 ? line2 : ""};
    // Cut to textCols - 6, not 4: the box (from column 2, the line and three
    // columns more) then ends with its frame and shadow inside the text
    // columns; with 4 it ran one column off a turned 320x200 screen.
    size_t room = static_cast<size_t>(std::max(textGeometry.textCols - 6, 0));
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

void queueMessage(const char* line1, const char* line2) {
    if (uiState != kStateMessage) {
        showMessage(line1, line2);
    } else if (waitingMessages.size() < kWaitingMessages) {
        waitingMessages.push_back({line1 ? line1 : "", line2 ? line2 : ""});
    }
}

void closeMessageBox() {
    if (uiState != kStateMessage) return;
    if (waitingMessages.empty()) {
        uiState = messageReturnState;
        return;
    }
    // the next one over the same state
    std::array<std::string, 2> next = std::move(waitingMessages.front());
    waitingMessages.pop_front();
    showMessage(next[0].c_str(), next[1].c_str());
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

namespace {

// Frame and scroll-bar pieces of the small glyph table.
enum Piece : int {
    kSideLeft = 200,
    kSideRight = 201,
    kBottomMiddle = 202,
    kTopMiddle = 203,
    kBottomLeft = 204,
    kBottomRight = 205,
    kTopRight = 206,
    kTopLeft = 207,
    kSecondMiddle = 208,
    kSecondLeft = 209,
    kSecondRight = 210,
    kCloseBox = 211,
    kArrowUp = 212,
    kArrowDown = 213,
    kThumb = 214,
    kTrack = 215
};
constexpr int kSmall = 0, kMain = 1;
// the close box stands off its cell by these pixels (as the viewer reads them)
constexpr int kCloseBoxDx = 2, kCloseBoxDy = 4;

void drawPiece(int col, int row, int code, int dx = 0, int dy = 0) {
    drawCell(col, row, code, currentScheme.iconKey, false, dx, dy, kSmall);
}

void drawFrame(const PopupWindow& w) {
    const int L = w.left, T = w.top, W = windowWidth(w), H = windowHeight(w);
    for (int x = L; x < L + W; ++x) {
        bool first = x == L, last = x == L + W - 1;
        drawPiece(x, T, first ? kTopLeft : last ? kTopRight : kTopMiddle);
        drawPiece(x, T + 1, first ? kSecondLeft : last ? kSecondRight : kSecondMiddle);
        drawPiece(x, T + H - 1, first ? kBottomLeft : last ? kBottomRight : kBottomMiddle);
    }
    for (int y = T + 2; y <= T + H - 2; ++y) {
        drawPiece(L, y, kSideLeft);
        drawPiece(L + W - 1, y, kSideRight);
    }
}

} // namespace

PixelBox closeBoxPixels(const PopupWindow& w) {
    return drawnGlyphBox(w.right - 2, w.top, kCloseBox, kCloseBoxDx, kCloseBoxDy, kSmall);
}

void drawWindow(PopupWindow& w, int c, bool dropShadow, bool opening, const char* title) {
    const int L = w.left, T = w.top, W = windowWidth(w), H = windowHeight(w);
    if (opening) {
        playWindowSound();
        if (isYes(settings.explodewin) && c >= 0) {
            int frames = explodeFrameCount(W, H);
            for (int i = 0; i < frames; ++i) {
                PopupWindow r = explodeFrame(w, i);
                fillCells(r.left, r.top, windowWidth(r), windowHeight(r), c);
                presentFrame();
                updateSound();
            }
        }
    }
    if (c >= 0) {
        fillCells(L, T, W, H, c);
        if (dropShadow) {
            for (int x = L + 1; x <= L + W; ++x)
                shadeCell(x, T + H, kSmall);
            for (int y = T + H - 1; y >= T + 1; --y)
                shadeCell(L + W, y, kSmall);
        }
    } else {
        shadeCells(L, T, W, H, kSmall);
    }
    drawFrame(w);
    drawPiece(L + W - 2, T, kCloseBox, kCloseBoxDx, kCloseBoxDy);
    if (title) drawText(L + 1, T, title, settings.extracolour, true, 0, 4, kSmall);
}

int drawScrollBar(PopupWindow& w, int* selected, int count, int flags) {
    const int x = w.right - 2, r0 = w.top + 2, n = windowHeight(w) - 4;
    int s = selected ? std::clamp(*selected, 0, std::max(count - 1, 0)) : 0;
    int f = scrollThumbOffset(n, s, count);
    if (w.dragActive) {
        // the mouse holds the thumb: it picks the entry, kept to the track
        int p = w.dragY - w.dragGrab + (w.top + 1) * 8;
        f = std::clamp(p - r0 * 8, 0, scrollThumbOffset(n, count - 1, count));
        s = scrollEntryAt(n, f, count);
    }
    if (selected) *selected = s;
    const int thumbRow = r0 + 1 + f / 8;
    auto arrow = [&](int row, int code, bool pressed) {
        if (pressed)
            drawCell(x, row, code, 7, false, 1, 1, kSmall);
        else
            drawPiece(x, row, code, 1, 0);
    };
    arrow(r0, kArrowUp, flags & kScrollUpPressed);
    for (int row = r0 + 1; row <= r0 + n - 1; ++row) {
        bool glow = row <= thumbRow ? w.pageUpGlow > 0 : w.pageDownGlow > 0;
        if (glow)
            drawCell(x, row, kTrack, 8, false, 1, 0, kSmall);
        else
            drawPiece(x, row, kTrack, 1, 0);
    }
    arrow(r0 + n, kArrowDown, flags & kScrollDownPressed);
    drawPiece(x, thumbRow, kThumb, 1, f % 8);
    if (w.pageUpGlow > 0) --w.pageUpGlow;
    if (w.pageDownGlow > 0) --w.pageDownGlow;
    w.mouseState[3] = thumbRow * 8 + f % 8 + 1; // where the mouse finds the thumb
    return thumbRow * 8 + f % 8;
}

void listPointerHandler(int event) {
    windowPointerHandler(event);
}

int rowPixelY(int row) {
    return viewerRowY(row);
}

void showNoticeWindow(int col, int row, int cols, int rows, const char* title,
                      const NoticeLine* lines, int lineCount) {
    static PopupWindow notice;
    setWindowRect(notice, col, row, cols, rows, 0, 0);
    notice.right += columnsToCover(notice, col + cols - 2);
    notice.pointerHandler = nullptr;
    registerWindow(notice);
    drawWindow(notice, currentScheme.windowColour, true, true, title);
    for (int i = 0; i < lineCount; ++i)
        drawTextCentred(lines[i].row, lines[i].text, lines[i].colour, col + 1, cols - 2, true, 0, 0,
                        kMain);
    presentFrame();
}

void showTextWindow(const char* title, const char* line, const char* line2) {
    int longest = static_cast<int>(std::max(std::strlen(line), line2 ? std::strlen(line2) : 0));
    int cols = std::clamp(longest + 4, 21, std::max(textGeometry.textCols - 2, 21));
    const NoticeLine lines[2] = {{6, line, settings.extracolour},
                                 {7, line2 ? line2 : "", settings.forecolour}};
    showNoticeWindow(2, 3, cols, 6, title, lines, line2 ? 2 : 1);
}

void drawFooter(const char* footer, int row, int leftCol, int cols) {
    drawTextCentred(row, footer, settings.forecolour, leftCol, cols, true, 0, 0, kMain);
}

void drawMessageBox() {
    static PopupWindow box;
    int w = messageBoxWidth(static_cast<int>(errorWindowText[0].size()),
                            static_cast<int>(errorWindowText[1].size()));
    setWindowRect(box, 2, 7, w, 8, 0, 0);
    box.right += columnsToCover(box, w);       // the longest line ends in column w at most
    box.pointerHandler = windowPointerHandler; // its close box
    registerWindow(box);
    drawWindow(box, 4, true, false, "Error");
    drawTextCentred(10, errorWindowText[0].c_str(), settings.extracolour, 3, w, false, 0, 0, kMain);
    drawTextCentred(11, errorWindowText[1].c_str(), settings.extracolour, 3, w, false, 0, 0, kMain);
    drawFooter(kFooterContinue, 13, 2, w);
}

// Col 2, row 2, the width and two columns more. The game's title is on row
// 5 and its subtitle two rows below: the window is two rows taller than the
// lines alone so that both lie inside its frame.
void showRunningWindow(const char* title, const char* subtitle, int width, int subtitleLines) {
    static PopupWindow running;
    setWindowRect(running, 2, 2, width + 2, subtitleLines + 5, 0, 0);
    running.right += columnsToCover(running, 2 + width);
    registerWindow(running);
    drawWindow(running, currentScheme.windowColour, true, true, "Running");
    drawText(3, 5, title ? title : "", settings.extracolour, true, 0, 0, kMain);
    if (subtitleLines > 0 && subtitle)
        drawText(3, 5 + subtitleLines, subtitle, settings.forecolour, true, 0, 0, kMain);
}

void showCommandText(const char* fullCommand) {
    clearFrame();
    std::string text = fullCommand ? fullCommand : "";
    size_t per = static_cast<size_t>(std::max(textGeometry.textCols - 1, 1));
    int row = 0;
    for (size_t at = 0; at < text.size() && row < textGeometry.textRows; at += per, ++row)
        drawText(0, row, text.substr(at, per).c_str(), settings.forecolour, true, 0, 0, kMain);
    presentScreen();
    int64_t start = dos::clockTicks();
    while (dos::clockTicks() - start < int64_t(3) * usableTicks()) {
        pumpInput();
        updateSound();
        dos::waitClockChange();
    }
}

// The screen shot (when one was shown) or the backdrop under the window.
void prepareScreenForWindow() {
    clearFrame();
}

void presentScreen() {
    showFrame(false);
}

void showGameScreenShot(int index, int pictureKind) {
    showGamePicture(index, false, true, pictureKind);
}

void registerMessageBoxScreen() {
    UiStateRow row{drawMessageBox, nullptr, closeMessageBox};
    row.overMainScreen = true;
    registerUiState(kStateMessage, row);
}
