#include "frontend/display/surface.h"

#include "frontend/emulators/emulators.h"
#include "frontend/input/mouse.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

Surface surface;
TextGeometry textGeometry;
std::vector<uint8_t> smallGlyphs, mainGlyphs;
int cursorGlyph = 219;
ColourScheme currentScheme;

namespace {

// The pointer moves in this frame, turned as the menu is.
void pointerFrame(int& width, int& height, int& orientation) {
    width = surface.width;
    height = surface.height;
    orientation = textGeometry.orientation;
}
[[maybe_unused]] const bool pointerFrameSet = (pointerScreen.frame = pointerFrame, true);

} // namespace

namespace {

// Rows 0-3 take their window colour from wincolour0..3; row 4 (Christmas)
// has its own.
const ColourScheme kSchemeTable[kSchemes] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, -2, 0},
    {{0, 1, 2, 3, 4, 5, 6, 3, 8, 9, 10, 11, 12, 13, 14, 15}, -2, 1},
    {{2, 1, 3, 3, 4, 5, 6, 0, 10, 9, 10, 11, 12, 13, 14, 2}, -3, 2},
    {{0, 1, 2, 3, 4, 5, 6, 1, 8, 9, 10, 11, 12, 13, 14, 3}, -2, 3},
    {{0, 1, 3, 3, 4, 5, 6, 4, 10, 9, 10, 11, 12, 13, 14, 2}, -3, 4}};

// Main font by size: advance, glyph height, bytes, position from the end,
// and the grid offsets (x, y) of orientations 0, 1 and 2.
struct FontSize {
    int advance, height, bytes, fromEnd, offset[3][2];
};
const FontSize kFontSizes[4] = {{6, 8, 2048, 11264, {{12, 8}, {12, -8}, {-12, 8}}},
                                {8, 8, 2048, 9216, {{12, 8}, {12, -8}, {-12, 8}}},
                                {8, 12, 3072, 7168, {{10, 0}, {4, -6}, {0, 6}}},
                                {8, 16, 4096, 4096, {{12, -6}, {-4, -4}, {4, 4}}}};
const int kSmallOffset[3][2] = {{12, 8}, {12, -8}, {-12, 8}};

constexpr long kPicturesAt = 20000;
constexpr int kPictures = 23;
constexpr int kFirstPicture = 200;
constexpr long kSmallFontFromEnd = 11264;
constexpr long kFontFileMinimum = 32736;
constexpr const char* kFontFile = "talvoren.fnt";

int drawTextCalls = 0;

int fontSizeIndex() {
    return settings.vga640x480 != 0 ? usableFontsize() : 0;
}

// Width and height of a glyph bitmap as stored (turned when orientation > 0).
void bitmapSize(int font, int& w, int& h) {
    if (font == 0) {
        w = h = 8;
    } else if (textGeometry.orientation == 0) {
        w = textGeometry.mainGlyphWidth;
        h = textGeometry.mainGlyphHeight;
    } else {
        w = textGeometry.mainGlyphHeight;
        h = textGeometry.mainGlyphWidth;
    }
}

// Glyph `rows` (w bits, h rows; MSB leftmost) expanded and turned into out.
void expandGlyph(const uint8_t* rows, int w, int h, int orientation, uint8_t* out) {
    int outW = orientation == 0 ? w : h;
    std::memset(out, 0, size_t(w) * h);
    for (int j = 0; j < h; ++j)
        for (int k = 0; k < w; ++k) {
            if (!(rows[j] & (0x80 >> k))) continue;
            int r = j, c = k;
            if (orientation == 1) {
                r = w - 1 - k;
                c = j;
            } else if (orientation == 2) {
                r = k;
                c = h - 1 - j;
            }
            out[r * outW + c] = 1;
        }
}

// The frame is drawn on only while it has the size the geometry says: after
// a 640x480 change the sizes come first and the frame is made again later.
bool frameMatchesSize() {
    return !surface.frame.empty() && surface.frame.size() == size_t(surface.width) * surface.height;
}

// Storage that may not be there: a failure is a result (the start-up has
// its message for it), never an exception through the program.
bool allocZeroed(std::vector<uint8_t>& v, size_t bytes) {
    try {
        v.assign(bytes, 0);
        return true;
    } catch (const std::bad_alloc&) {
        v = {};
        return false;
    }
}

bool inFrame(int x, int y, int w, int h) {
    return x >= 0 && x < surface.width - w && y >= 0 && y < surface.height - h;
}

// The cabinet's font, else the one installed with the programs. The frame
// pieces are pictures of the font file: a menu without one shows neither
// text nor frame, so that is said once, on the console and in the log. Only
// a plain file is read (a FIFO of that name would hold the start).
std::string fontFile() {
    if (dos::isRegularFile(kFontFile)) return kFontFile;
    std::string installed = dos::dataFile(kFontFile);
    if (!installed.empty()) return installed;
    static bool told = false;
    if (!told) {
        told = true;
        const char* why = "No font file talvoren.fnt in the cabinet directory nor installed with "
                          "the programs: the menu shows no text and no frames";
        logMessage(0, "%s", why);
        std::fprintf(stderr, "%s\n", why);
    }
    return "";
}

// The main window of the main screen: main-font columns 0 to width
// + 4 and listRows rows, plus 1 small column and 3 small rows; in small cells.
int mainWindowRight(int width) {
    return (width + 4) * textGeometry.mainAdvance / 6 + 1;
}
int mainWindowBottom(int rows) {
    return rows * textGeometry.mainGlyphHeight / 8 + 3;
}

bool rightSideFits(int width) {
    CellPlace p = placeCell(mainWindowRight(width) - 1, 2, 0);
    return inFrame(p.x, p.y, 8, 8);
}

// The physical extent across the rows (y, or x when turned) of a cell.
void acrossRows(const CellPlace& p, int font, int& from, int& to) {
    int w, h;
    bitmapSize(font, w, h);
    bool turned = textGeometry.orientation != 0;
    from = turned ? p.x : p.y;
    to = from + (turned ? w : h);
}

bool statusOverlapsFrame(int rows) {
    int f0, f1, s0, s1;
    acrossRows(placeCell(0, mainWindowBottom(rows) - 1, 0), 0, f0, f1);
    acrossRows(placeCell(0, textGeometry.textRows, 1), 1, s0, s1);
    return f0 < s1 && s0 < f1;
}

static_assert(std::endian::native == std::endian::little, "a row's pixels load as one word");

// Byte i of kByteMask[b] is FFh where bit i of b is set: eight pixels of a
// row selected at once.
constexpr auto kByteMask = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) t[size_t(b)] |= uint64_t(0xFF) << (8 * i);
    return t;
}();

// Bit i set where byte i of the n (at most 8) bytes at p is not zero.
uint32_t setBits8(const uint8_t* p, int n) {
    uint64_t v = 0;
    std::memcpy(&v, p, size_t(n));
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    uint64_t nonZero = (((v & low7) + low7) | v) & ~low7; // the top bit of each byte
    return uint32_t(((nonZero >> 7) * 0x0102040810204080ULL) >> 56);
}

// A glyph row (at most 24 pixels) as bits, pixel i at bit i.
uint32_t rowBits(const uint8_t* row, int w) {
    uint32_t bits = 0;
    for (int i = 0; i < w; i += 8)
        bits |= setBits8(row + i, std::min(8, w - i)) << i;
    return bits;
}

// n (at most 8) pixels at p: `colour` where `glyph` has a bit, 0 where only
// `shade` has one, the rest as they are. One select for the lot.
void selectPixels(uint8_t* p, int n, uint32_t glyph, uint32_t shade, uint64_t colours) {
    uint64_t g = kByteMask[glyph & 0xFF], s = kByteMask[shade & 0xFF] & ~g;
    if (!(g | s)) return;
    uint64_t v = 0;
    std::memcpy(&v, p, size_t(n));
    v = (v & ~(g | s)) | (colours & g);
    std::memcpy(p, &v, size_t(n));
}

} // namespace

std::string fontFilePath() {
    return fontFile();
}

// A glyph and its black shadows in one pass over the rows they cover. Each
// one is drawn only when it lies wholly inside the frame, as if blitted on
// its own; a glyph pixel wins over a shadow's.
void blitGlyph(const uint8_t* bitmap, int x, int y, int colour, int w, int h, const Offset* shadows,
               int count) {
    if (!frameMatchesSize() || w <= 0 || h <= 0) return;
    bool glyph = inFrame(x, y, w, h);
    Offset kept[4];
    int n = 0;
    for (int i = 0; i < count && n < 4; ++i)
        if (inFrame(x + shadows[i].dx, y + shadows[i].dy, w, h)) kept[n++] = shadows[i];
    if (!glyph && n == 0) return;
    if (w > 24 || h > 24) {
        // larger than any glyph: one blit after the other, a test per pixel
        auto one = [&](int bx, int by, uint8_t c) {
            for (int j = 0; j < h; ++j) {
                uint8_t* row = &surface.frame[size_t(by + j) * surface.width + bx];
                for (int i = 0; i < w; ++i)
                    if (bitmap[j * w + i]) row[i] = c;
            }
        };
        for (int i = 0; i < n; ++i)
            one(x + kept[i].dx, y + kept[i].dy, 0);
        if (glyph) one(x, y, uint8_t(colour));
        return;
    }
    // the span of columns and rows all of them cover
    int left = glyph ? 0 : 99, right = glyph ? w : -99, top = glyph ? 0 : 99,
        bottom = glyph ? h : -99;
    for (int i = 0; i < n; ++i) {
        left = std::min(left, kept[i].dx);
        right = std::max(right, kept[i].dx + w);
        top = std::min(top, kept[i].dy);
        bottom = std::max(bottom, kept[i].dy + h);
    }
    uint64_t colours = 0x0101010101010101ULL * uint8_t(colour);
    int span = right - left;
    // the glyph's rows as bits once, for the glyph and each shadow
    uint32_t bits[24], any = 0;
    int rows = h;
    for (int j = 0; j < rows; ++j)
        any |= bits[j] = rowBits(bitmap + j * w, w);
    if (!any) return; // a blank, as most of a list's cells are
    for (int r = top; r < bottom; ++r) {
        // bit i: column x + left + i
        uint32_t g = glyph && r >= 0 && r < rows ? bits[r] << -left : 0, s = 0;
        for (int i = 0; i < n; ++i) {
            int j = r - kept[i].dy;
            if (j >= 0 && j < rows) s |= bits[j] << (kept[i].dx - left);
        }
        if (!(g | s)) continue;
        uint8_t* out = &surface.frame[size_t(y + r) * surface.width + x + left];
        for (int i = 0; i < span; i += 8)
            selectPixels(out + i, std::min(8, span - i), g >> i, s >> i, colours);
    }
}

void computeTextGeometry() {
    TextGeometry& g = textGeometry;
    bool hires = settings.vga640x480 != 0;
    surface.width = hires ? 640 : 320;
    surface.height = hires ? 480 : 200;
    surface.size = surface.width * surface.height;
    const FontSize& f = kFontSizes[fontSizeIndex()];
    g.orientation = usableOrientation(currentSlot());
    int o = g.orientation;
    g.mainAdvance = f.advance;
    g.mainGlyphWidth = 8;
    g.mainGlyphHeight = f.height;
    g.mainOffsetX = f.offset[o][0];
    g.mainOffsetY = f.offset[o][1];
    g.smallOffsetX = kSmallOffset[o][0];
    g.smallOffsetY = kSmallOffset[o][1];
    int adv = f.advance, gh = f.height, limit;
    if (hires && o == 0) {
        g.textCols = 600 / adv;
        g.textRows = 456 / gh;
        g.listRows = 424 / gh;
        g.widthSetting = &settings.hreswidthhor;
        limit = 600 / adv - 2;
        g.turnMainRow = g.turnMainCol = g.turnSmallRow = g.turnSmallCol = 0;
    } else if (hires) {
        g.textCols = 450 / adv;
        g.textRows = 568 / gh;
        g.listRows = 536 / gh;
        g.widthSetting = &settings.hreswidthver;
        limit = 450 / adv - 2;
        g.turnMainRow = 474 / adv;
        g.turnMainCol = 632 / gh;
        g.turnSmallRow = g.turnSmallCol = 79;
    } else if (o == 0) {
        g.textCols = 49;
        g.textRows = 22;
        g.listRows = 19;
        g.widthSetting = &settings.widthhor;
        limit = 47;
        g.turnMainRow = g.turnMainCol = g.turnSmallRow = g.turnSmallCol = 0;
    } else {
        g.textCols = 30;
        g.textRows = 35;
        g.listRows = 31;
        g.widthSetting = &settings.widthver;
        limit = 28;
        g.turnMainRow = g.turnSmallRow = 32;
        g.turnMainCol = g.turnSmallCol = 39;
    }
    // the list's rows, one fewer where the status line under the window
    // would lie on the window's bottom frame (8x16 in 640x480)
    if (statusOverlapsFrame(g.listRows)) --g.listRows;
    // the window's right side must fit whole on the screen, or the glyph
    // rule drops it, its close box and its scroll bar (widthhor 47 in 320x200)
    while (limit > 0 && !rightSideFits(limit))
        --limit;
    if (*g.widthSetting > limit) *g.widthSetting = limit; // and saved so
    // at least as wide as the title bar's list tab (small columns 15 to 26)
    int least = (27 * 6 + adv - 1) / adv - 4;
    if (*g.widthSetting < least) *g.widthSetting = least;
    g.mainWidth = *g.widthSetting;
}

bool allocGlyphTables() {
    cursorGlyph = 219;
    if (!allocZeroed(smallGlyphs, 256 * 64)) return false;
    // without the main table the menu draws no text, but it still runs
    allocZeroed(mainGlyphs,
                256 * size_t(textGeometry.mainGlyphWidth) * textGeometry.mainGlyphHeight);
    return true;
}

void freeGlyphTables() {
    smallGlyphs.clear();
    smallGlyphs.shrink_to_fit();
    mainGlyphs.clear();
    mainGlyphs.shrink_to_fit();
}

void applyScheme() {
    int row = usableScheme();
    currentScheme = kSchemeTable[row];
    currentScheme.windowColour = row < 4 ? settings.wincolour[row] : 4;
}

void loadFont() {
    applyScheme();
    const FontSize& f = kFontSizes[fontSizeIndex()];
    int gw = textGeometry.mainGlyphWidth, gh = textGeometry.mainGlyphHeight;
    if (gh != f.height || smallGlyphs.size() != 256 * 64 ||
        mainGlyphs.size() != 256 * size_t(gw) * gh)
        return; // the tables do not match the geometry
    std::string name = fontFile();
    dos::File* file = name.empty() ? nullptr : openOutsideFile(name.c_str(), "rb", kListFileBound);
    if (!file) return;
    // a file too short to hold the fonts and pictures counts as missing
    long length = dos::fileLength(file);
    std::vector<uint8_t> small(2048), main(size_t(f.bytes)), pictures(kPictures * 64);
    bool ok = length >= kFontFileMinimum &&
              dos::fileSeek(file, length - kSmallFontFromEnd, SEEK_SET) == 0 &&
              dos::fileRead(small.data(), 1, small.size(), file) == small.size() &&
              dos::fileSeek(file, length - f.fromEnd, SEEK_SET) == 0 &&
              dos::fileRead(main.data(), 1, main.size(), file) == main.size() &&
              dos::fileSeek(file, kPicturesAt, SEEK_SET) == 0 &&
              dos::fileRead(pictures.data(), 1, pictures.size(), file) == pictures.size();
    dos::fileClose(file);
    if (!ok) return;
    int o = textGeometry.orientation;
    for (int c = 0; c < 256; ++c) {
        expandGlyph(&small[size_t(c) * 8], 8, 8, o, &smallGlyphs[size_t(c) * 64]);
        expandGlyph(&main[size_t(c) * gh], gw, gh, o, &mainGlyphs[size_t(c) * gw * gh]);
    }
    for (int p = 0; p < kPictures; ++p) {
        uint8_t* out = &smallGlyphs[size_t(kFirstPicture + p) * 64];
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) {
                int v = pictures[size_t(p) * 64 + j * 8 + k];
                if (v > 15) v = 2; // outside the slots: transparent
                int r = j, c = k;
                if (o == 1) {
                    r = 7 - k;
                    c = j;
                } else if (o == 2) {
                    r = k;
                    c = 7 - j;
                }
                out[r * 8 + c] = uint8_t(currentScheme.slots[v]);
            }
    }
}

CellPlace placeCell(int col, int row, int font) {
    const TextGeometry& g = textGeometry;
    int o = g.orientation;
    int ox = font ? g.mainOffsetX : g.smallOffsetX, oy = font ? g.mainOffsetY : g.smallOffsetY;
    int cw, ch;
    if (o == 0) {
        cw = font ? g.mainAdvance : 6;
        ch = font ? g.mainGlyphHeight : 8;
    } else {
        cw = font ? g.mainGlyphHeight : 8;
        ch = font ? g.mainAdvance : 6;
    }
    int pc = col, pr = row;
    if (o == 1) {
        pc = row;
        pr = (font ? g.turnMainRow : g.turnSmallRow) - col;
    } else if (o == 2) {
        pc = (font ? g.turnMainCol : g.turnSmallCol) - row;
        pr = col;
    }
    return {cw, ch, pc * cw + ox, pr * ch + oy};
}

namespace {

// A displacement as the viewer reads it, turned with the text into frame pixels.
inline void turnDisplacement(int o, int dx, int dy, int& tx, int& ty) {
    tx = o == 0 ? dx : o == 1 ? dy : -dy;
    ty = o == 0 ? dy : o == 1 ? -dx : dx;
}

} // namespace

PixelBox drawnGlyphBox(int col, int row, int code, int dx, int dy, int font) {
    code &= 0xFF;
    int w, h;
    bitmapSize(font, w, h);
    const std::vector<uint8_t>& table = font ? mainGlyphs : smallGlyphs;
    if (table.size() < size_t(code + 1) * w * h) return {};
    const uint8_t* bitmap = &table[size_t(code) * w * h];
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bitmap[y * w + x]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    int tx, ty;
    turnDisplacement(textGeometry.orientation, dx, dy, tx, ty);
    CellPlace p = placeCell(col, row, font);
    return {p.x + tx + x0, p.y + ty + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void drawCell(int col, int row, int code, int colour, bool shadow, int dx, int dy, int font) {
    code &= 0xFF;
    int w, h;
    bitmapSize(font, w, h);
    const std::vector<uint8_t>& table = font ? mainGlyphs : smallGlyphs;
    if (table.size() < size_t(code + 1) * w * h) return;
    const uint8_t* bitmap = &table[size_t(code) * w * h];
    int o = textGeometry.orientation;
    int tx, ty;
    turnDisplacement(o, dx, dy, tx, ty);
    CellPlace p = placeCell(col, row, font);
    int x = p.x + tx, y = p.y + ty;
    if (colour < 0) {
        blitKeyed(bitmap, x, y, -colour, w, h);
        return;
    }
    int shadows = 0;
    Offset at[2];
    if (shadow) {
        int sx = o == 2 ? -1 : 1, sy = o == 1 ? -1 : 1;
        if (settings.fontshadow == 2) at[shadows++] = {2 * sx, sy};
        if (settings.fontshadow == 1 || settings.fontshadow == 2) at[shadows++] = {sx, sy};
    }
    blitGlyph(bitmap, x, y, colour, w, h, at, shadows);
}

void drawText(int col, int row, const char* text, int colour, bool shadow, int dx, int dy,
              int font) {
    if (++drawTextCalls == 30) {
        drawTextCalls = 0;
        updateSound();
    }
    for (int i = 0; text[i]; ++i)
        drawCell(col + i, row, static_cast<uint8_t>(text[i]), colour, shadow, dx, dy, font);
}

void drawTextCentred(int row, const char* text, int colour, int leftCol, int fieldWidth,
                     bool shadow, int dx, int dy, int font) {
    int length = static_cast<int>(std::strlen(text));
    drawText(leftCol + (fieldWidth - length) / 2, row, text, colour, shadow, dx, dy, font);
}

void drawCursorBar(int selected, int firstShown, int count, int col, int topRow) {
    for (int i = 0; i < count; ++i)
        drawCell(col + i, topRow + selected - firstShown, cursorGlyph, settings.cursorcolour, false,
                 0, 0, 1);
}

namespace {

// The physical rectangle of a block of small cells, clipped to the frame.
bool cellRect(int col, int row, int cols, int rows, int font, int& x0, int& y0, int& x1, int& y1) {
    if (cols <= 0 || rows <= 0 || !frameMatchesSize()) return false;
    CellPlace a = placeCell(col, row, font), b = placeCell(col + cols - 1, row + rows - 1, font);
    x0 = std::max(0, std::min(a.x, b.x));
    y0 = std::max(0, std::min(a.y, b.y));
    x1 = std::min(surface.width, std::max(a.x + a.width, b.x + b.width));
    y1 = std::min(surface.height, std::max(a.y + a.height, b.y + b.height));
    return x0 < x1 && y0 < y1;
}

} // namespace

void fillCells(int col, int row, int cols, int rows, int colour) {
    int x0, y0, x1, y1;
    if (!cellRect(col, row, cols, rows, 0, x0, y0, x1, y1)) return;
    for (int y = y0; y < y1; ++y)
        std::memset(&surface.frame[size_t(y) * surface.width + x0], colour & 0xFF, size_t(x1 - x0));
}

namespace {

// Every pixel of the rectangle through the shade table, a row at a time.
void shadeRect(int x0, int y0, int x1, int y1) {
    uint8_t shade[256]; // a copy the frame's bytes cannot alias
    std::memcpy(shade, surface.shadeTable, sizeof shade);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = &surface.frame[size_t(y) * surface.width];
        for (int x = x0; x < x1; ++x)
            p[x] = shade[p[x]];
    }
}

} // namespace

void shadeCell(int col, int row, int font) {
    int x0, y0, x1, y1;
    if (cellRect(col, row, 1, 1, font, x0, y0, x1, y1)) shadeRect(x0, y0, x1, y1);
}

void shadeCells(int col, int row, int cols, int rows, int font) {
    int x0, y0, x1, y1;
    if (cellRect(col, row, cols, rows, font, x0, y0, x1, y1)) shadeRect(x0, y0, x1, y1);
}

void clearFrame() {
    if (surface.backdropShown && surface.backdrop.size() == surface.frame.size())
        restoreBackdrop();
    else
        std::fill(surface.frame.begin(), surface.frame.end(), uint8_t(settings.backcolour));
}

void restoreBackdrop() {
    if (surface.backdrop.size() == surface.frame.size())
        std::copy(surface.backdrop.begin(), surface.backdrop.end(), surface.frame.begin());
}

void blitMask(const uint8_t* bitmap, int x, int y, int colour, int w, int h) {
    blitGlyph(bitmap, x, y, colour, w, h, nullptr, 0);
}

void blitKeyed(const uint8_t* bitmap, int x, int y, int key, int w, int h) {
    if (!inFrame(x, y, w, h) || !frameMatchesSize()) return;
    for (int j = 0; j < h; ++j) {
        uint8_t* row = &surface.frame[size_t(y + j) * surface.width + x];
        for (int i = 0; i < w; ++i)
            if (bitmap[j * w + i] != key) row[i] = bitmap[j * w + i];
    }
}

bool allocFrame() {
    return allocZeroed(surface.frame, size_t(surface.size));
}

bool allocBackdrop() {
    return allocZeroed(surface.backdrop, size_t(surface.size));
}

void freeSurfaceMemory() {
    surface.frame = {};
    surface.backdrop = {};
}
