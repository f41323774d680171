// The off-screen frame, the text cell grid, the font and the drawing of
// cells, text, fills and shading. Everything is drawn into `surface.frame`
// and reaches the screen only through presentFrame (output.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Surface {
    int width = 0, height = 0, size = 0;
    std::vector<uint8_t> frame;        // `size` bytes, row-major, (0,0) top left
    std::vector<uint8_t> backdrop;     // `size` bytes when allocated, else empty
    uint8_t backdropPalette[768] = {}; // the display palette, loaded into the DAC
    bool backdropShown = false;
    uint8_t shadeTable[256] = {};
    // The picture's own palette as its loader read it. composePalette starts
    // from it every time, so composing twice gives the same palette; the
    // loader clears `pictureFitted` whenever it puts a new picture in (a
    // picture with pixels 0-15 is fitted again in any case).
    uint8_t picturePalette[768] = {};
    bool pictureFitted = false;
};
extern Surface surface;

struct TextGeometry {
    int orientation = 0; // 0 horizontal, 1 and 2 turned
    int mainAdvance = 6, mainGlyphWidth = 8, mainGlyphHeight = 8;
    int mainOffsetX = 12, mainOffsetY = 8, smallOffsetX = 12, smallOffsetY = 8;
    int textCols = 49, textRows = 22, listRows = 19;
    int mainWidth = 42;
    int32_t* widthSetting = nullptr; // widthhor, widthver, hreswidthhor or hreswidthver
    int turnMainRow = 0, turnMainCol = 0, turnSmallRow = 0, turnSmallCol = 0;
};
extern TextGeometry textGeometry;

// Glyph tables: one byte per pixel, already turned for the orientation.
// Small: 256 glyphs of 8 x 8; glyphs 200-222 are the colour pictures.
// Main: 256 glyphs of mainGlyphWidth x mainGlyphHeight (turned: h x w).
extern std::vector<uint8_t> smallGlyphs, mainGlyphs;
extern int cursorGlyph; // 219

constexpr int kSchemes = 5;
struct ColourScheme {
    int slots[16];
    int iconKey; // stored negated: minus the colour slot 2 maps to
    int windowColour;
};
// The current drawing state that applyScheme selects.
extern ColourScheme currentScheme;

void computeTextGeometry();
bool allocGlyphTables();
void freeGlyphTables();
void loadFont();
// The font file that loadFont reads (the cabinet's, else the installed
// one; only a plain file), or empty.
std::string fontFilePath();
void applyScheme();

struct CellPlace {
    int width, height, x, y;
};
CellPlace placeCell(int col, int row, int font);
// The frame pixels a glyph drawn with drawCell lights (its set pixels'
// bounding box, turned with the text; no shadow); w 0 when it has none.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
PixelBox drawnGlyphBox(int col, int row, int code, int dx, int dy, int font);
void drawCell(int col, int row, int code, int colour, bool shadow, int dx, int dy, int font);
void drawText(int col, int row, const char* text, int colour, bool shadow, int dx, int dy,
              int font);
void drawTextCentred(int row, const char* text, int colour, int leftCol, int fieldWidth,
                     bool shadow, int dx, int dy, int font);
void drawCursorBar(int selected, int firstShown, int count, int col, int topRow);
void fillCells(int col, int row, int cols, int rows, int colour);
void shadeCell(int col, int row, int font);
// shadeCell for each cell of a block of cells, in one pass of whole rows.
void shadeCells(int col, int row, int cols, int rows, int font);
void clearFrame();
void restoreBackdrop();
void blitMask(const uint8_t* bitmap, int x, int y, int colour, int w, int h);
// blitMask of a glyph with its black shadows at the given offsets, in one
// pass (each one drawn only when it lies wholly inside, as blitMask would).
struct Offset {
    int dx, dy;
};
void blitGlyph(const uint8_t* bitmap, int x, int y, int colour, int w, int h, const Offset* shadows,
               int count);
void blitKeyed(const uint8_t* bitmap, int x, int y, int key, int w, int h);

// Frame and backdrop layer at the size of the current mode (zero-filled).
bool allocFrame();
bool allocBackdrop();
void freeSurfaceMemory();
