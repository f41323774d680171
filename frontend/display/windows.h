// Popup windows: geometry, the current-window slot of the mouse code, the
// frame and its opening, the scroll bar and the message box. Window
// coordinates are small-font cells (6 x 8 in the viewer's frame); callers
// give main-font cells to setWindowRect.
#pragma once

#include "frontend/display/surface.h"

#include <cstdint>
#include <string>

// Pointer events of the mouse code: 7-9 press, 10-12 release, 4-6 double
// click (left, right, middle).
using PointerHandler = void (*)(int event);

struct PopupWindow {
    int left = 0, top = 0;     // first column and row
    int right = 0, bottom = 0; // one past the last column and row
    int mouseState[5] = {};    // the mouse code's, cleared when the window becomes current
    int firstRowY = 0;         // pixel y of the first list row
    bool dragActive = false;   // the scroll-bar thumb is being dragged
    int dragY = 0, dragGrab = 0;
    int pageUpGlow = 0, pageDownGlow = 0; // frames left to light the track after a page move
    PointerHandler pointerHandler = nullptr;
    // For the mouse's row hits: the variable of the first entry shown (none:
    // the list starts at its first entry) and the rows shown (0: as many as
    // entries; negative: the rows are text, not entries).
    int* firstShown = nullptr;
    int visibleRows = 0;
};

inline int windowWidth(const PopupWindow& w) {
    return w.right - w.left;
}
inline int windowHeight(const PopupWindow& w) {
    return w.bottom - w.top;
}

// cols and rows in main-font cells, the extras in small cells.
void setWindowRect(PopupWindow& w, int col, int row, int cols, int rows, int extraCols,
                   int extraRows);

// Widens w so that its right side comes after main-font column lastCol
// (the 8-pixel fonts' columns do not fall on small cells; nothing changes
// in the 6x8 font).
void coverTextColumns(PopupWindow& w, int lastCol);

// The current-window slot: the caller's own record (so the drag and glow
// fields it keeps survive) and the variables of the selected entry and of
// the entry count, either of which may be none.
struct WindowSlot {
    PopupWindow* window = nullptr;
    int* selected = nullptr;
    int* count = nullptr;
    // The window the mouse's last poll found current: drawn again under a
    // window over it, it keeps its mouse state.
    PopupWindow* polled = nullptr;
};
extern WindowSlot currentWindow;
// Makes w current. Its mouse state is cleared only when it was not current
// already (nor at the mouse's last poll, when the screen draws a window
// under it first). The record must stay alive while it is current.
void registerWindow(PopupWindow& w, int* selected = nullptr, int* count = nullptr);
// Nothing is current (a screen without a window, or a record going away).
void clearCurrentWindow();

// The opening animation: how often the rectangle shrinks by one cell on
// every side while both sides stay above 2. The animation draws that many
// frames from the smallest rectangle outwards.
int explodeFrameCount(int width, int height);
// The rectangle of animation frame i (0 the smallest) of w.
PopupWindow explodeFrame(const PopupWindow& w, int frame);

// The frame pixels of w's close box as drawWindow draws it (the glyph
// stands off its cell), which is where the mouse closes the window.
PixelBox closeBoxPixels(const PopupWindow& w);
// Draws w: background colour c (negative: see-through), drop shadow,
// opening animation and window sound, frame pieces, close box and title
// (may be none).
void drawWindow(PopupWindow& w, int background, bool dropShadow, bool opening, const char* title);

// The thumb's offset in pixels below the first track row, for entry s of n
// shown in a bar of `rows` rows (the window's height less 4). s is brought
// into 0 .. count - 1.
int scrollThumbOffset(int rows, int selected, int count);
// The entry a thumb dragged to offset p (pixels below the first track row)
// stands for, in 0 .. count - 1: the entry whose thumb lies nearest.
int scrollEntryAt(int rows, int pixelOffset, int count);
// Scroll-bar flags: the arrows drawn pressed.
constexpr int kScrollUpPressed = 1;
constexpr int kScrollDownPressed = 2;
// Draws the bar in the window's last inner column; while the thumb is
// dragged the mouse sets *selected. Returns the thumb's pixel position.
int drawScrollBar(PopupWindow& w, int* selected, int count, int flags);

// Footers on a window's last inner row, centred in its columns.
constexpr const char* kFooterClose = "Start 2 to Close";
constexpr const char* kFooterExit = "Start 2 to Exit";
constexpr const char* kFooterContinue = "Start 2 to Continue";
void drawFooter(const char* footer, int row, int leftCol, int cols);

// A list window's mouse handler: the mouse code gives it the presses on the
// rows (from `firstRowY`, one main-font row each) of the current window's
// selection, its close box and its scroll bar (windowmouse.h).
void listPointerHandler(int event);
// The pixel y of a main-font text row in the viewer's frame, for
// `firstRowY` (in orientation 0 the frame's own).
int rowPixelY(int row);

// A window that only tells what is being done (nothing to choose): drawn
// over the frame as it is, with its lines centred in its columns, and shown
// at once. Its record stays current until the next window is drawn.
struct NoticeLine {
    int row;
    const char* text;
    int colour;
};
void showNoticeWindow(int col, int row, int cols, int rows, const char* title,
                      const NoticeLine* lines, int lineCount);
// The notice of a step ("Adding ROMS"): at column 2, row 3, 21 columns wide
// (wider for a longer line, up to the screen), 6 rows high; the line in
// `extracolour` on row 6, a second one below it.
void showTextWindow(const char* title, const char* line, const char* line2 = nullptr);

// ---- the message box ----

// The message box's two lines, as last raised.
extern std::string errorWindowText[2];
// The message box's width in main-font columns for lines of these lengths.
int messageBoxWidth(int length1, int length2);
// Raises the message box (UI state 7) over the current state.
void showMessage(const char* line1, const char* line2);
// The same, but behind a message already shown: it comes up when the player
// closes that one (the start's messages, which would replace each other).
void queueMessage(const char* line1, const char* line2);
void showReadError();
void drawMessageBox();
// The close action of the message box: back to the state that raised it.
void closeMessageBox();
// The message box's row of the UI states, over the main screen.
void registerMessageBoxScreen();
// A redraw was asked for (a message was raised); the browse loop clears it.
extern bool redrawRequested;

// The error window of the menu: the message box.
void showErrorWindow(const char* line1, const char* line2);

// ---- the launch code's screens ----

// The "Running" window of a game start.
void showRunningWindow(const char* title, const char* subtitle, int width, int subtitleLines);
// The full command on screen for `showcommand`, for 3 seconds.
void showCommandText(const char* fullCommand);
// Makes the screen ready for a popup window, and shows the frame.
void prepareScreenForWindow();
void presentScreen();
// The screen shot of a game of the view (`altssonrun` picks the kind).
void showGameScreenShot(int index, int pictureKind);
