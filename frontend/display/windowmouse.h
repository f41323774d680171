// What the mouse hits in the current window: its list rows, the close box
// and the scroll bar, and what a press, a release or a double click there
// does. Pointer positions are frame pixels; the window's cells are the
// viewer's, so the hit tests turn the pointer the way the text is turned.
#pragma once

#include "frontend/display/windows.h"

// The pixel y of a list row in the viewer's frame (main-font row `row`),
// for `firstRowY`.
int viewerRowY(int row);

// The cell under frame pixel (px, py) in the font's cells (0 small, 1 main)
// as the viewer reads them, and the viewer's pixel there (offsets removed):
// cells are 6 x 8 small, main advance x glyph height main.
struct ViewerPoint {
    int col = 0, row = 0; // the cell
    int x = 0, y = 0;     // the pixel, from the font's first cell
};
ViewerPoint viewerPoint(int px, int py, int font);

// The pieces a pointer can be on.
enum WindowPiece {
    kPieceNone,
    kPieceRow,
    kPieceUpArrow,
    kPieceDownArrow,
    kPieceTrackAbove,
    kPieceTrackBelow,
    kPieceThumb,
    kPieceCloseBox
};
// What of w lies under frame pixel (px, py); *entry the entry of a row hit.
// The scroll bar answers only when it was drawn on the window's last pass.
WindowPiece windowPieceAt(const PopupWindow& w, int px, int py, int* entry = nullptr);

// The mouse handler of list windows and boxes: a left press selects the
// row under the pointer, a double click on a row runs it, a right press in
// the main list opens the control menu there; a release on the close box
// near its press closes the window (ends the menu in the main list); the
// scroll bar's arrows step, its track pages and its thumb is dragged.
void windowPointerHandler(int event);

// The arrows of w's scroll bar as the mouse holds them (drawScrollBar's
// flags).
int scrollBarPressedFlags(const PopupWindow& w);
