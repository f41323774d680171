#include "frontend/display/windowmouse.h"

#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "frontend/settings/settings.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"

#include <algorithm>
#include <cstdlib>

namespace {

// mouseState: what the left press began on, and the bar's thumb as last
// drawn (+1, 0 no bar).
constexpr int kPressedPiece = 0, kThumbDrawn = 3;
// Passes the track stays lit after a page move.
constexpr int kPageGlow = 4;
// A close box closes on a release this near its press.
constexpr int kCloseSlack = 3;

// Plain division rounds towards zero and would put pixel -1 into cell 0; here -1 over 8 gives -1,
// so points before the first cell stay outside it. b must be positive.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct BarGeometry {
    int column, firstRow, rows; // the up arrow's row, the bar's rows less 4
};
// Has to agree with drawScrollBar's layout: a window from row 0 to 24 has its arrows on rows 2 and
// 22, with rows = 20.
BarGeometry barOf(const PopupWindow& w) {
    return {w.right - 2, w.top + 2, windowHeight(w) - 4};
}

// The entry the dragged thumb stands for, as drawScrollBar works it out.
int draggedEntry(const PopupWindow& w, int count) {
    BarGeometry b = barOf(w);
    // Undoes the offset stored in dragGrab. With top 0 and the thumb drawn at y 40, a press at 43
    // stores 19; p is then 32, and less the 16 pixels above the bar gives offset 16, just where
    // the thumb was. Moving to 51 gives 24.
    int p = w.dragY - w.dragGrab + (w.top + 1) * 8;
    int f = std::clamp(p - b.firstRow * 8, 0, scrollThumbOffset(b.rows, count - 1, count));
    return scrollEntryAt(b.rows, f, count);
}

// The selection moved by the mouse stays in the rows shown.
void select(PopupWindow& w, int entry) {
    if (!currentWindow.selected) return;
    *currentWindow.selected = entry;
    if (w.firstShown && w.visibleRows > 0) {
        // With 5 rows shown from entry 10, selecting 17 moves the first row to 13, so 17 becomes
        // the last one shown.
        int& first = *w.firstShown;
        if (entry < first) first = entry;
        if (entry >= first + w.visibleRows) first = entry - w.visibleRows + 1;
        if (first < 0) first = 0;
    }
}

// first is true for the call that starts a press and false for the repeats while the button is
// held; only the first call records the piece and can begin a drag.
void leftPress(PopupWindow& w, bool first) {
    int entry = 0;
    WindowPiece piece = windowPieceAt(w, pointerX, pointerY, &entry);
    int count = currentWindow.count ? *currentWindow.count : 0;
    if (first) {
        w.mouseState[kPressedPiece] = piece;
        if (piece == kPieceThumb) {
            ViewerPoint v = viewerPoint(pointerX, pointerY, 0);
            int thumb = w.mouseState[kThumbDrawn] - 1;
            w.dragActive = true;
            w.dragY = v.y;
            w.dragGrab = v.y - thumb + (w.top + 2) * 8;
        }
    }
    int began = w.mouseState[kPressedPiece];
    // Comes before the comparison of pieces, so a drag goes on when the pointer leaves the thumb
    // or the bar.
    if (w.dragActive) {
        w.dragY = viewerPoint(pointerX, pointerY, 0).y;
        if (count >= 2) select(w, draggedEntry(w, count));
        return;
    }
    // a held press keeps acting while it stays on what it began on
    if (piece != began) return;
    switch (piece) {
    case kPieceRow:
        // All rows are the same piece, so a held press moved over the list carries the selection
        // along.
        select(w, entry);
        break;
    case kPieceUpArrow:
        actionStates[kup] = 1;
        break;
    case kPieceDownArrow:
        actionStates[kdown] = 1;
        break;
    case kPieceTrackAbove:
        // Paging ends by itself once the thumb reaches or passes the pointer, because the piece
        // there is then no longer the one pressed.
        actionStates[kleft] = 1;
        w.pageUpGlow = kPageGlow;
        break;
    case kPieceTrackBelow:
        actionStates[kright] = 1;
        w.pageDownGlow = kPageGlow;
        break;
    default:
        break;
    }
}

void leftRelease(PopupWindow& w) {
    // Worked out before the stored piece is reset below. Press and release must both be on the
    // box, so sliding off it before letting go cancels the closing.
    bool closeBox = w.mouseState[kPressedPiece] == kPieceCloseBox &&
                    windowPieceAt(w, pointerX, pointerY) == kPieceCloseBox &&
                    std::abs(pointerX - mouse.pressX[0]) <= kCloseSlack &&
                    std::abs(pointerY - mouse.pressY[0]) <= kCloseSlack;
    w.dragActive = false;
    w.mouseState[kPressedPiece] = kPieceNone;
    if (closeBox) actionStates[uiState == kStateMainList ? kexit : kclosewin] = 1;
}

} // namespace

int viewerRowY(int row) {
    return row * textGeometry.mainGlyphHeight + textGeometry.mainOffsetY;
}

ViewerPoint viewerPoint(int px, int py, int font) {
    const TextGeometry& g = textGeometry;
    const int cw = font ? g.mainAdvance : 6, ch = font ? g.mainGlyphHeight : 8;
    const int ox = font ? g.mainOffsetX : g.smallOffsetX,
              oy = font ? g.mainOffsetY : g.smallOffsetY;
    ViewerPoint v;
    switch (g.orientation) {
    case 1: // the viewer's rows run along the frame's x, its columns up the frame
        v.y = px - ox;
        // The axis runs backwards, and cw - 1 makes the cell's last pixel the starting point: with
        // a turn row of 39, 6-pixel cells and no offset, frame y 0 becomes x 239 and frame y 239
        // becomes x 0.
        v.x = (font ? g.turnMainRow : g.turnSmallRow) * cw + cw - 1 - (py - oy);
        break;
    case 2:
        v.y = (font ? g.turnMainCol : g.turnSmallCol) * ch + ch - 1 - (px - ox);
        v.x = py - oy;
        break;
    default:
        v.x = px - ox;
        v.y = py - oy;
        break;
    }
    v.col = floorDiv(v.x, cw);
    v.row = floorDiv(v.y, ch);
    return v;
}

WindowPiece windowPieceAt(const PopupWindow& w, int px, int py, int* entry) {
    // where the box is drawn, off its cell, not the cell it stands on
    if (closeBoxPixels(w).contains(px, py)) return kPieceCloseBox;
    ViewerPoint s = viewerPoint(px, py, 0);
    if (s.col < w.left || s.col >= w.right || s.row < w.top || s.row >= w.bottom) return kPieceNone;
    BarGeometry b = barOf(w);
    int thumb = w.mouseState[kThumbDrawn] - 1;
    if (thumb >= 0 && s.col == b.column && s.row >= b.firstRow && s.row <= b.firstRow + b.rows) {
        if (s.row == b.firstRow) return kPieceUpArrow;
        if (s.row == b.firstRow + b.rows) return kPieceDownArrow;
        if (s.y >= thumb && s.y < thumb + 8) return kPieceThumb;
        return s.y < thumb ? kPieceTrackAbove : kPieceTrackBelow;
    }
    // rows: inside the frame, left of the bar's column
    if (!currentWindow.selected || s.col <= w.left || s.col >= w.right - 2) return kPieceNone;
    ViewerPoint m = viewerPoint(px, py, 1);
    int gh = textGeometry.mainGlyphHeight;
    int fromFirst = m.y + textGeometry.mainOffsetY - w.firstRowY;
    if (fromFirst < 0) return kPieceNone;
    int row = fromFirst / gh;
    if (w.visibleRows < 0 || (w.visibleRows > 0 && row >= w.visibleRows)) return kPieceNone;
    int e = row + (w.firstShown ? *w.firstShown : 0);
    int count = currentWindow.count ? *currentWindow.count : 0;
    if (e < 0 || e >= count) return kPieceNone;
    if (entry) *entry = e;
    return kPieceRow;
}

void windowPointerHandler(int event) {
    PopupWindow* w = currentWindow.window;
    if (!w) return;
    switch (event) {
    case kPointerPress:
        leftPress(*w, mouse.held[0] == 0);
        break;
    case kPointerRelease:
        leftRelease(*w);
        break;
    case kPointerDoubleClick: {
        int entry = 0;
        // requestRun takes no entry, so a double click counts only on the row that is already
        // selected.
        if (windowPieceAt(*w, pointerX, pointerY, &entry) == kPieceRow &&
            (!currentWindow.selected || *currentWindow.selected == entry))
            requestRun();
        break;
    }
    case kPointerPress + 1: {
        // the right button opens the control menu on the row under the
        // pointer; a locked menu stays shut and the cursor stays put
        if (uiState != kStateMainList || mouse.held[1] != 0 || settings.menulocked != 0) break;
        int entry = 0;
        // Done before the menu opens so that it gets the new row; a press off the rows keeps the
        // old selection.
        if (windowPieceAt(*w, pointerX, pointerY, &entry) == kPieceRow) select(*w, entry);
        openControlMenu(currentWindow.selected ? *currentWindow.selected : 0);
        break;
    }
    default:
        break;
    }
}

// An arrow looks pressed only while the pointer is on the one the press began on. The test needs
// the thumb from the last drawing, so it has to be made before registerWindow clears that for a
// new pass.
int scrollBarPressedFlags(const PopupWindow& w) {
    if (mouse.held[0] == 0 || windowPieceAt(w, pointerX, pointerY) != w.mouseState[kPressedPiece])
        return 0;
    if (w.mouseState[kPressedPiece] == kPieceUpArrow) return kScrollUpPressed;
    if (w.mouseState[kPressedPiece] == kPieceDownArrow) return kScrollDownPressed;
    return 0;
}
