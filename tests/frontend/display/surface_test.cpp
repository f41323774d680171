#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <string>

namespace {

class SurfaceTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
    }
    // A font file of the right length with one glyph of our own: glyph 65
    // has its top-left and bottom-right pixels set in every font, picture
    // 200 is slot 2 (transparent) but for pixel (1, 0) of slot 5 and pixel
    // (2, 0) of value 99.
    void writeMarkerFont() {
        std::string f(32736, '\0');
        f[20000 + 0] = 2;
        f[20000 + 1] = 5;
        f[20000 + 2] = 99;
        for (int i = 3; i < 64; ++i)
            f[20000 + i] = 2;
        const int at[4] = {32736 - 11264, 32736 - 9216, 32736 - 7168, 32736 - 4096};
        const int rows[4] = {8, 8, 12, 16};
        for (int b = 0; b < 4; ++b) {
            f[at[b] + 65 * rows[b]] = char(0x80);
            f[at[b] + 65 * rows[b] + rows[b] - 1] = 0x01;
        }
        writeFile("talvoren.fnt", f);
    }
    uint8_t pixel(int x, int y) const { return surface.frame[size_t(y) * surface.width + x]; }
    void fill(uint8_t v) { std::fill(surface.frame.begin(), surface.frame.end(), v); }
    int count(uint8_t v) const {
        return int(std::count(surface.frame.begin(), surface.frame.end(), v));
    }
};

struct GridCase {
    bool hires;
    int fontsize, orientation;
    int cols, rows, list, widthLimit, advance, glyphHeight, offsetX, offsetY;
    int turnMainRow, turnMainCol, turnSmallRow, turnSmallCol;
};

TEST_F(SurfaceTest, GridSizesAndOffsetsForEveryModeOrientationAndFontSize) {
    const GridCase cases[] = {
        {true, 0, 0, 100, 57, 53, 98, 6, 8, 12, 8, 0, 0, 0, 0},
        {true, 1, 0, 75, 57, 53, 73, 8, 8, 12, 8, 0, 0, 0, 0},
        {true, 2, 0, 75, 38, 35, 73, 8, 12, 10, 0, 0, 0, 0, 0},
        // 8x16: 26 rows put the window's bottom frame (small row 54, y 440..447)
        // under the status line (y 442): one row fewer
        {true, 3, 0, 75, 28, 25, 73, 8, 16, 12, -6, 0, 0, 0, 0},
        {true, 0, 1, 75, 71, 67, 73, 6, 8, 12, -8, 79, 79, 79, 79},
        {true, 1, 1, 56, 71, 67, 54, 8, 8, 12, -8, 59, 79, 79, 79},
        {true, 2, 1, 56, 47, 44, 54, 8, 12, 4, -6, 59, 52, 79, 79},
        {true, 3, 1, 56, 35, 32, 54, 8, 16, -4, -4, 59, 39, 79, 79},
        {true, 0, 2, 75, 71, 67, 73, 6, 8, -12, 8, 79, 79, 79, 79},
        {true, 1, 2, 56, 71, 67, 54, 8, 8, -12, 8, 59, 79, 79, 79},
        {true, 2, 2, 56, 47, 44, 54, 8, 12, 0, 6, 59, 52, 79, 79},
        {true, 3, 2, 56, 35, 32, 54, 8, 16, 4, 4, 59, 39, 79, 79},
        // 320x200 takes the 6x8 font whatever the setting. The window's right
        // side (small column width + 4) must lie whole in the frame: x = 6
        // (w + 4) + 12 < 312 gives 45; turned, y = 6 (32 - (w + 4)) - 8 >= 0
        // and y = 6 (w + 4) + 8 < 192 give 26
        {false, 3, 0, 49, 22, 19, 45, 6, 8, 12, 8, 0, 0, 0, 0},
        {false, 2, 1, 30, 35, 31, 26, 6, 8, 12, -8, 32, 39, 32, 39},
        {false, 1, 2, 30, 35, 31, 26, 6, 8, -12, 8, 32, 39, 32, 39},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "640x480 " << c.hires << " font " << c.fontsize
                                        << " orientation " << c.orientation);
        setDefaults();
        settings.vga640x480 = c.hires;
        settings.fontsize = kBaseFontsize + c.fontsize;
        settings.orientation[0] = c.orientation;
        settings.widthhor = settings.widthver = settings.hreswidthhor = settings.hreswidthver = 500;
        computeTextGeometry();
        const TextGeometry& g = textGeometry;
        EXPECT_EQ(surface.width, c.hires ? 640 : 320);
        EXPECT_EQ(surface.size, c.hires ? 307200 : 64000);
        EXPECT_EQ(g.textCols, c.cols);
        EXPECT_EQ(g.textRows, c.rows);
        EXPECT_EQ(g.listRows, c.list);
        EXPECT_EQ(g.mainWidth, c.widthLimit);
        EXPECT_EQ(g.mainAdvance, c.advance);
        EXPECT_EQ(g.mainGlyphHeight, c.glyphHeight);
        EXPECT_EQ(g.mainOffsetX, c.offsetX);
        EXPECT_EQ(g.mainOffsetY, c.offsetY);
        const int small[3][2] = {{12, 8}, {12, -8}, {-12, 8}};
        EXPECT_EQ(g.smallOffsetX, small[c.orientation][0]);
        EXPECT_EQ(g.smallOffsetY, small[c.orientation][1]);
        if (c.orientation != 0) {
            EXPECT_EQ(g.turnMainRow, c.turnMainRow);
            EXPECT_EQ(g.turnMainCol, c.turnMainCol);
            EXPECT_EQ(g.turnSmallRow, c.turnSmallRow);
            EXPECT_EQ(g.turnSmallCol, c.turnSmallCol);
        }
    }
}

TEST_F(SurfaceTest, AWidthOverItsLimitIsLoweredAndSavedSo) {
    setDefaults();
    settings.vga640x480 = 0;
    settings.widthhor = 60;
    settings.hreswidthhor = 60; // the other mode's setting is left alone
    computeTextGeometry();
    EXPECT_EQ(textGeometry.mainWidth, 45); // what fits on the screen
    EXPECT_EQ(textGeometry.widthSetting, &settings.widthhor);
    std::string file = settingsFileText("Talvoren 2.45");
    EXPECT_NE(file.find("widthhor=45"), std::string::npos);
    EXPECT_NE(file.find("hreswidthhor=60"), std::string::npos);
    settings.widthhor = 30; // within the limit: kept
    computeTextGeometry();
    EXPECT_EQ(textGeometry.mainWidth, 30);
}

TEST_F(SurfaceTest, OutOfRangeSettingsAreBroughtIntoRangeBeforeTheyIndex) {
    setDefaults();
    settings.vga640x480 = 1;
    settings.fontsize = 9999;
    settings.orientation[0] = 7;
    settings.scheme = -3;
    computeTextGeometry();
    EXPECT_EQ(textGeometry.mainAdvance, 6); // size 0
    EXPECT_EQ(textGeometry.orientation, 0);
    applyScheme();
    EXPECT_EQ(currentScheme.iconKey, -2);
    EXPECT_EQ(currentScheme.windowColour, settings.wincolour[0]);
}

// Orientation 1, 8x16: cell (col 3, row 2) is physical cell (2, 59 - 3) of
// 16 x 8 pixels at offset (-4, -4), so at (28, 444); the glyph turned a
// quarter counter-clockwise puts source (row 0, bit 0) at (0, 7) and
// (row 15, bit 7) at (15, 0) of its 16 x 8 area. Orientation 2: physical
// cell (39 - 2, 3) at offset (4, 4), so (596, 28); turned clockwise, (row 0,
// bit 0) lands at (15, 0) and (row 15, bit 7) at (0, 7).
TEST_F(SurfaceTest, GlyphPlacementInTheTurnedOrientations) {
    writeMarkerFont();
    struct Case {
        int orientation, dx, dy, x1, y1, x2, y2;
    } cases[] = {{1, 0, 0, 28, 451, 43, 444},
                 {2, 0, 0, 611, 28, 596, 35},
                 // a displacement (1, 2) of the viewer's frame turns with the screen
                 {1, 1, 2, 30, 450, 45, 443},
                 {2, 1, 2, 609, 29, 594, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " dx " << c.dx);
        tlvtest::startDisplay(true, 3, c.orientation);
        settings.fontshadow = 0;
        fill(9);
        drawCell(3, 2, 65, 14, true, c.dx, c.dy, 1);
        EXPECT_EQ(pixel(c.x1, c.y1), 14);
        EXPECT_EQ(pixel(c.x2, c.y2), 14);
        EXPECT_EQ(count(14), 2);
        CellPlace p = placeCell(3, 2, 1);
        EXPECT_EQ(p.width, 16);
        EXPECT_EQ(p.height, 8);
    }
}

TEST_F(SurfaceTest, ABlitIsDrawnWholeOrNotAtAll) {
    tlvtest::startDisplay(false, 0, 0);
    const uint8_t bitmap[4] = {1, 1, 1, 1}; // 2 x 2
    struct Case {
        int x, y;
        bool drawn;
    } cases[] = {{0, 0, true},   {317, 197, true}, {318, 0, false},  {0, 198, false},
                 {-1, 5, false}, {5, -1, false},   {319, 199, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        fill(0);
        blitMask(bitmap, c.x, c.y, 7, 2, 2);
        EXPECT_EQ(count(7), c.drawn ? 4 : 0);
        fill(0);
        blitKeyed(bitmap, c.x, c.y, 0, 2, 2);
        EXPECT_EQ(count(1), c.drawn ? 4 : 0);
    }
}

// A glyph and its shadows in one pass give the frame that blitting each of
// them on its own gives, in order (shadows first, in colour 0): for glyph
// widths of the fonts turned and not, any non-zero byte as a set pixel, at
// the frame's edges where a shadow or the glyph alone is left out, and
// with the shadow steps of every orientation.
TEST_F(SurfaceTest, AGlyphAndItsShadowsInOnePassAsBlittedOneByOne) {
    tlvtest::startDisplay(true, 3, 0);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    auto reference = [&](const std::vector<uint8_t>& bm, int x, int y, int colour, int w, int h,
                         const std::vector<Offset>& shadows) {
        auto one = [&](int bx, int by, int c) {
            if (bx < 0 || bx >= surface.width - w || by < 0 || by >= surface.height - h) return;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    if (bm[size_t(j * w + i)])
                        surface.frame[size_t(by + j) * 640 + bx + i] = uint8_t(c);
        };
        for (const Offset& o : shadows)
            one(x + o.dx, y + o.dy, 0);
        one(x, y, colour);
    };
    const int sizes[][2] = {{8, 8}, {8, 12}, {8, 16}, {12, 8}, {16, 8}, {3, 5}, {30, 26}};
    const std::vector<std::vector<Offset>> shadowSets = {
        {}, {{1, 1}}, {{2, 1}, {1, 1}}, {{2, -1}, {1, -1}}, {{-2, 1}, {-1, 1}}};
    for (auto [w, h] : sizes)
        for (const auto& shadows : shadowSets)
            for (int at = 0; at < 12; ++at) {
                std::vector<uint8_t> bm(size_t(w * h));
                for (uint8_t& b : bm)
                    b = next() % 3 == 0 ? uint8_t(next() % 256) : 0;
                // the right and bottom edges, the left and top, and inside
                int x = at < 4 ? 640 - w - 1 - at % 4 : at < 8 ? at % 4 : 100 + at;
                int y = at % 2 ? 480 - h - 1 - at % 3 : at % 3;
                SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << x << "," << y
                                                << " shadows " << shadows.size());
                for (size_t p = 0; p < surface.frame.size(); ++p)
                    surface.frame[p] = uint8_t(p * 7);
                reference(bm, x, y, 13, w, h, shadows);
                std::vector<uint8_t> want = surface.frame;
                for (size_t p = 0; p < surface.frame.size(); ++p)
                    surface.frame[p] = uint8_t(p * 7);
                blitGlyph(bm.data(), x, y, 13, w, h, shadows.data(), int(shadows.size()));
                ASSERT_TRUE(surface.frame == want);
            }
}

// Small font, orientation 0: cell (2, 1) is at (2 * 6 + 12, 8 + 8) = (24, 16).
TEST_F(SurfaceTest, ShadowsZeroOneAndTwo) {
    writeMarkerFont();
    struct Case {
        int orientation, shadow;
        std::vector<std::pair<int, int>> shadows;
    } cases[] = {{0, 0, {}},
                 {0, 1, {{25, 17}}},
                 {0, 2, {{26, 17}, {25, 17}}},
                 // orientation 1 steps (1, -1): cell (2, 1) is physical (1, 32 - 2)
                 // of 8 x 6 at (12, -8), so (20, 172); source (0, 0) at (0, 7)
                 {1, 2, {{20 + 2, 179 - 1}, {20 + 1, 179 - 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "orientation " << c.orientation << " shadow " << c.shadow);
        tlvtest::startDisplay(false, 0, c.orientation);
        settings.fontshadow = c.shadow;
        fill(9);
        drawCell(2, 1, 65, 14, true, 0, 0, 0);
        CellPlace p = placeCell(2, 1, 0);
        int gx = p.x, gy = p.y + (c.orientation == 1 ? 7 : 0);
        EXPECT_EQ(pixel(gx, gy), 14);
        for (auto [x, y] : c.shadows)
            EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
        // each shadow copy has two pixels, the glyph has two
        EXPECT_EQ(count(0), int(c.shadows.size()) * 2);
        EXPECT_EQ(count(14), 2);
        // without the shadow flag no shadow whatever fontshadow says
        fill(9);
        drawCell(2, 1, 65, 14, false, 0, 0, 0);
        EXPECT_EQ(count(0), 0);
    }
}

TEST_F(SurfaceTest, ANegativeColourDrawsAPictureGlyphWithItsKeyAndNoShadow) {
    writeMarkerFont();
    tlvtest::startDisplay(false, 0, 0);
    settings.fontshadow = 2;
    fill(9);
    drawCell(2, 1, 200, -2, true, 0, 0, 0);
    EXPECT_EQ(pixel(24, 16), 9); // slot 2: transparent
    EXPECT_EQ(pixel(25, 16), 5);
    EXPECT_EQ(pixel(26, 16), 9); // a value above 15 is slot 2 too
    EXPECT_EQ(count(9), 64000 - 1);
}

TEST_F(SurfaceTest, TheMatrixSchemeMapsThePictureSlots) {
    writeMarkerFont();
    setDefaults();
    settings.scheme = kBaseScheme + 2;
    tlvtest::startDisplay(false, 0, 0);
    settings.scheme = kBaseScheme + 2;
    loadFont();
    EXPECT_EQ(currentScheme.iconKey, -3);
    EXPECT_EQ(currentScheme.windowColour, settings.wincolour[2]);
    // slot 2 becomes 3, the key; slot 5 stays 5
    EXPECT_EQ(smallGlyphs[200 * 64 + 0], 3);
    EXPECT_EQ(smallGlyphs[200 * 64 + 1], 5);
    fill(9);
    drawCell(2, 1, 200, currentScheme.iconKey, false, 0, 0, 0);
    EXPECT_EQ(count(9), 64000 - 1);
}

TEST_F(SurfaceTest, AShortFontFileCountsAsMissing) {
    writeFile("talvoren.fnt", std::string(32735, '\x7f'));
    tlvtest::startDisplay(false, 0, 0);
    EXPECT_EQ(std::count(smallGlyphs.begin(), smallGlyphs.end(), 0), 16384);
    EXPECT_EQ(std::count(mainGlyphs.begin(), mainGlyphs.end(), 0), long(mainGlyphs.size()));
}

// The built talvoren.fnt: every glyph but the blanks draws something, and the
// 8x12 font cut from the 14-line font keeps its feet and its baseline.
TEST_F(SurfaceTest, TheBuiltFontKeepsEveryGlyphAndTheFeetOfThe8x12Font) {
    std::string f = readFile("talvoren.fnt");
    ASSERT_EQ(f.size(), 32736u);
    const size_t end = f.size();
    struct Block {
        const char* name;
        size_t at;
        int rows;
    } blocks[] = {{"small", end - 11264, 8},
                  {"8x8", end - 9216, 8},
                  {"8x12", end - 7168, 12},
                  {"8x16", end - 4096, 16}};
    auto row = [&](const Block& b, int code, int r) {
        return uint8_t(f[b.at + size_t(code) * b.rows + r]);
    };
    for (const Block& b : blocks)
        for (int code = 1; code < 256; ++code) {
            if (code == 0x20 || code == 0xFF) continue;
            int ink = 0;
            for (int r = 0; r < b.rows; ++r)
                ink |= row(b, code, r);
            EXPECT_NE(ink, 0) << b.name << " glyph " << std::hex << code;
        }
    const Block& b12 = blocks[2];
    auto firstInk = [&](int code) {
        for (int r = 0; r < 12; ++r)
            if (row(b12, code, r)) return r;
        return -1;
    };
    EXPECT_EQ(row(b12, '_', 11), 0xFF);
    for (char c : std::string("gjpqy")) {
        SCOPED_TRACE(c);
        EXPECT_NE(row(b12, c, 11), 0); // the foot is there
        if (c != 'j') {
            EXPECT_EQ(firstInk(c), firstInk('o')); // on the line of the others
        }
    }
    EXPECT_EQ(firstInk('Q'), firstInk('O'));
    for (int r = 0; r < 12; ++r)
        EXPECT_NE(row(b12, 0xB3, r), 0) << r; // lines still join
}

TEST_F(SurfaceTest, EveryThirtiethDrawTextRunsTheSoundUpdate) {
    tlvtest::startDisplay(false, 0, 0);
    // find the counter's turn, then count
    int before = soundUpdateCount;
    for (int i = 0; i < 30 && soundUpdateCount == before; ++i)
        drawText(0, 0, "x", 15, false, 0, 0, 1);
    ASSERT_EQ(soundUpdateCount, before + 1);
    for (int i = 0; i < 29; ++i)
        drawText(0, 0, "x", 15, false, 0, 0, 1);
    EXPECT_EQ(soundUpdateCount, before + 1);
    drawText(0, 0, "x", 15, false, 0, 0, 1); // the 30th
    EXPECT_EQ(soundUpdateCount, before + 2);
}

TEST_F(SurfaceTest, FillAndShadeStayInsideTheFrame) {
    // the turned 320x200 layouts reach outside the frame: clipped, not written
    for (int o = 0; o < 3; ++o) {
        SCOPED_TRACE(o);
        tlvtest::startDisplay(false, 0, o);
        fill(0);
        fillCells(-5, -5, 200, 200, 4);
        EXPECT_EQ(count(4), 64000);
        fill(15);
        for (int r = -5; r < 70; ++r)
            for (int c = -5; c < 70; ++c)
                shadeCell(c, r, 0);
        EXPECT_EQ(count(15), 0);
        fill(0);
        fillCells(0, 0, 0, 3, 4); // nothing to fill
        EXPECT_EQ(count(4), 0);
    }
}

// Orientation 0: cells (1, 1) to (3, 2) of 6 x 8 at (12, 8): x 18..35, y 16..31.
// Between a 640x480 change of the sizes and the new frame nothing is drawn
// (the old frame is smaller than the sizes say).
TEST_F(SurfaceTest, NothingIsDrawnWhileTheFrameHasNotTheSizeOfTheGeometry) {
    tlvtest::startDisplay(false, 0, 0);
    fill(3);
    surface.width = 640;
    surface.height = 480;
    surface.size = 640 * 480;
    const uint8_t glyph[64] = {1, 1, 1, 1, 1, 1, 1, 1};
    blitMask(glyph, 600, 90, 9, 8, 8);
    blitKeyed(glyph, 0, 0, 2, 8, 8);
    fillCells(0, 0, 100, 50, 9);
    shadeCell(90, 10, 0);
    surface.width = 320;
    surface.height = 200;
    surface.size = 64000;
    EXPECT_EQ(count(3), 64000);
}

TEST_F(SurfaceTest, FillCellsCoversTheRectangleOfSmallCells) {
    tlvtest::startDisplay(false, 0, 0);
    fill(0);
    fillCells(1, 1, 3, 2, 4);
    EXPECT_EQ(count(4), 18 * 16);
    EXPECT_EQ(pixel(18, 16), 4);
    EXPECT_EQ(pixel(35, 31), 4);
    EXPECT_EQ(pixel(36, 31), 0);
    EXPECT_EQ(pixel(17, 16), 0);
}

TEST_F(SurfaceTest, ClearFrameShowsTheBackdropOrTheBackColour) {
    tlvtest::startDisplay(false, 0, 0);
    settings.backcolour = 3;
    surface.backdropShown = false;
    clearFrame();
    EXPECT_EQ(count(3), 64000);
    std::fill(surface.backdrop.begin(), surface.backdrop.end(), 77);
    surface.backdropShown = true;
    clearFrame();
    EXPECT_EQ(count(77), 64000);
}

TEST_F(SurfaceTest, CentredTextAndTheCursorBar) {
    writeMarkerFont();
    tlvtest::startDisplay(false, 0, 0);
    settings.fontshadow = 0;
    fill(0);
    // (10 - 3) / 2 = 3: "AAA" from column 5 + 3
    drawTextCentred(0, "AAA", 12, 5, 10, false, 0, 0, 1);
    EXPECT_EQ(pixel(8 * 6 + 12, 8), 12);
    EXPECT_EQ(pixel(7 * 6 + 12, 8), 0);
    // the cursor glyph of the real font: row 2 + 7 - 4 = 5 from column 1
    tlvtest::installFont();
    loadFont();
    settings.cursorcolour = 5;
    fill(0);
    drawCursorBar(7, 4, 2, 1, 2);
    EXPECT_EQ(pixel(18, 48), 5);
    EXPECT_EQ(pixel(24, 55), 5);
    EXPECT_EQ(pixel(18, 47), 0);
    EXPECT_EQ(pixel(18, 56), 0);
}

} // namespace
