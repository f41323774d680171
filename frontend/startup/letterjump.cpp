#include "frontend/startup/letterjump.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/letters.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/letterkeys.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <vector>

namespace {

LetterFilter filter;
uint8_t fired[kLetterControls];
char shownLetter = 0;
int64_t shownUntil = 0;
PopupWindow letterWindow;

} // namespace

void filterLetterControls(bool firstPass) {
    if (firstPass) holdLettersDownAtStart(filter);
    filterLetters(filter, fired, settings.autorepeat);
}

bool letterJump() {
    int step = fired[kLetterNext] ? 1 : fired[kLetterPrevious] ? -1 : 0;
    if (step == 0 || !isYes(settings.letterjump) || catalogueCount <= 0) return false;
    int target = letterJumpTarget(listCursor, step);
    int32_t& offset = settings.offset[currentSlot()];
    if (target != listCursor) {
        listCursor = target;
        // the letter's first game at the top of the page, as far as the list allows
        offset = target;
        clampView(listRows);
        settings.runstate = 0;
    }
    shownLetter = letterGroup(gameCatalogue[listCursor].description);
    // seen for half a second after the last jump, and while the control is held
    shownUntil = dos::clockTicks() + usableTicks() / 2;
    browse.lastActionMoved = true; // the picture follows when the jumps stop
    return true;
}

bool letterControlHeld() {
    return isYes(settings.letterjump) &&
           (letterStates[kLetterPrevious] || letterStates[kLetterNext]);
}

char letterOverlay() {
    if (shownLetter == 0 || !isYes(settings.letterjump)) return 0;
    if (letterControlHeld() || dos::clockTicks() < shownUntil) return shownLetter;
    shownLetter = 0;
    return 0;
}

void drawLetterOverlay() {
    char letter = letterOverlay();
    if (letter == 0) return;
    const TextGeometry& g = textGeometry;
    // a square window a third of the list wide, in the middle of the list
    int cols = std::clamp(g.mainWidth / 3, 7, 16);
    int rows = 2 + cols * g.mainAdvance / std::max(g.mainGlyphHeight, 1);
    rows = std::clamp(rows, 4, std::max(g.listRows - 2, 4));
    int col = std::max((g.mainWidth + 4 - cols) / 2, 0);
    int row = std::max(2 + (g.listRows - rows) / 2, 0);
    setWindowRect(letterWindow, col, row, cols, rows, 0, 0);
    drawWindow(letterWindow, currentScheme.windowColour, true, false, nullptr);
    // the letter's main-font glyph, its inked part as large as the inside holds
    int bw = g.orientation == 0 ? g.mainGlyphWidth : g.mainGlyphHeight;
    int bh = g.orientation == 0 ? g.mainGlyphHeight : g.mainGlyphWidth;
    size_t at = static_cast<size_t>(static_cast<unsigned char>(letter)) * bw * bh;
    if (bw <= 0 || bh <= 0 || mainGlyphs.size() < at + size_t(bw) * bh) return;
    const uint8_t* glyph = &mainGlyphs[at];
    int left = bw, right = -1, top = bh, bottom = -1;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (glyph[y * bw + x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return;
    int iw = right - left + 1, ih = bottom - top + 1;
    CellPlace a = placeCell(letterWindow.left + 1, letterWindow.top + 2, 0);
    CellPlace b = placeCell(letterWindow.right - 2, letterWindow.bottom - 2, 0);
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    int scale = std::max(1, std::min((x1 - x0) * 3 / 4 / iw, (y1 - y0) * 3 / 4 / ih));
    int w = iw * scale, h = ih * scale;
    std::vector<uint8_t> big(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            big[size_t(y) * w + x] = glyph[(top + y / scale) * bw + left + x / scale];
    // with the shadow of the menu's text, one step of the scale away
    Offset shadow{std::max(scale / 2, 1), std::max(scale / 2, 1)};
    blitGlyph(big.data(), x0 + (x1 - x0 - w) / 2, y0 + (y1 - y0 - h) / 2, settings.extracolour, w,
              h, &shadow, 1);
}

void resetLetterJump() {
    filter = LetterFilter();
    shownLetter = 0;
    shownUntil = 0;
}
