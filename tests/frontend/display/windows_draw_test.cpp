// Window drawing checked pixel by pixel against positions worked out by
// hand: 640x480, the 6x8 font, orientation 0, so small cell (c, r) covers
// x = 6c + 12 .. 6c + 17 and y = 8r + 8 .. 8r + 15. Each frame piece is
// filled with a colour of its own, so a pixel tells which piece is there.
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <numeric>
#include <vector>

namespace {

// Piece g is drawn in colour g - 200 + 32; colour 2 is the see-through key.
int pieceColour(int glyph) {
    return glyph - 200 + 32;
}

class WindowDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaults();
        applySettingsLine("640x480=1");
        applySettingsLine("fontsize=0");
        applySettingsLine("explodewin=0");
        applySettingsLine("fontshadow=0");
        computeTextGeometry();
        ASSERT_TRUE(allocFrame());
        ASSERT_TRUE(allocGlyphTables());
        applyScheme();
        for (int g = 200; g <= 222; ++g)
            std::fill_n(&smallGlyphs[size_t(g) * 64], 64, uint8_t(pieceColour(g)));
        // every shaded pixel becomes colour + 100
        std::iota(std::begin(surface.shadeTable), std::end(surface.shadeTable), uint8_t(100));
        surface.backdropShown = false;
        clearFrame();
    }
    void TearDown() override { clearCurrentWindow(); }
    // The pixel at the top left of small cell (c, r), displaced by (dx, dy).
    int at(int c, int r, int dx = 0, int dy = 0) {
        return surface.frame[size_t(8 * r + 8 + dy) * surface.width + 6 * c + 12 + dx];
    }
    PopupWindow window(int left, int top, int width, int height) {
        PopupWindow w;
        w.left = left;
        w.top = top;
        w.right = left + width;
        w.bottom = top + height;
        return w;
    }
};

TEST_F(WindowDrawTest, SolidWindowWithDropShadow) {
    PopupWindow w = window(2, 3, 10, 6); // columns 2-11, rows 3-8
    drawWindow(w, 1, true, false, nullptr);
    EXPECT_EQ(at(2, 3), pieceColour(207));
    EXPECT_EQ(at(6, 3), pieceColour(203));
    EXPECT_EQ(at(11, 3), pieceColour(206));
    EXPECT_EQ(at(2, 4), pieceColour(209));
    EXPECT_EQ(at(6, 4), pieceColour(208));
    EXPECT_EQ(at(11, 4, 4, 4), pieceColour(210)); // beside the close box
    EXPECT_EQ(at(2, 8), pieceColour(204));
    EXPECT_EQ(at(6, 8), pieceColour(202));
    EXPECT_EQ(at(11, 8), pieceColour(205));
    for (int r = 5; r <= 7; ++r) {
        EXPECT_EQ(at(2, r), pieceColour(200));
        EXPECT_EQ(at(11, r), pieceColour(201));
        EXPECT_EQ(at(6, r), 1); // background
    }
    // close box two columns from the right, 2 right and 4 down
    EXPECT_EQ(at(10, 3, 2, 4), pieceColour(211));
    EXPECT_EQ(at(10, 3, 1, 3), pieceColour(203));
    // shadow: the row below from column 3 to 12, the column right from row 4
    // to 8 (pieces are 8 pixels wide: the right side covers 2 pixels of
    // column 12, so it is looked at 3 pixels in)
    EXPECT_EQ(at(2, 9), 0);
    for (int c = 3; c <= 12; ++c)
        EXPECT_EQ(at(c, 9), 100) << c;
    EXPECT_EQ(at(13, 9), 0);
    EXPECT_EQ(at(12, 3, 3), 0);
    for (int r = 4; r <= 8; ++r)
        EXPECT_EQ(at(12, r, 3), 100) << r;
}

// The longest lines a message may have keep the box, its right side and its
// drop shadow on the screen in every mode, font size and orientation.
TEST_F(WindowDrawTest, TheLongestMessageStaysOnTheScreen) {
    std::string longLine(300, 'x');
    auto onScreen = [](CellPlace p) {
        return p.x >= 0 && p.y >= 0 && p.x + p.width <= surface.width &&
               p.y + p.height <= surface.height;
    };
    for (const char* mode : {"640x480=1", "640x480=0"})
        for (int fontsize = 0; fontsize < 4; ++fontsize)
            for (int orientation = 0; orientation < 3; ++orientation) {
                applySettingsLine(mode);
                applySettingsLine(("fontsize=" + std::to_string(fontsize)).c_str());
                settings.orientation[currentSlot()] = orientation;
                computeTextGeometry();
                ASSERT_TRUE(allocFrame());
                showMessage(longLine.c_str(), longLine.c_str());
                drawMessageBox();
                ASSERT_NE(currentWindow.window, nullptr);
                const PopupWindow& box = *currentWindow.window;
                std::string what = std::string(mode) + " font " + std::to_string(fontsize) +
                                   " turned " + std::to_string(orientation);
                EXPECT_TRUE(onScreen(placeCell(box.right, box.top + 1, 0))) << what;
                EXPECT_TRUE(onScreen(placeCell(box.right, box.bottom, 0))) << what;
                // the lines are cut so that they end inside the frame
                EXPECT_LE(3 + int(errorWindowText[0].size()) * textGeometry.mainAdvance / 6,
                          box.right - 1)
                    << what;
                closeMessageBox();
            }
    settings.orientation[currentSlot()] = 0;
}

TEST_F(WindowDrawTest, SeeThroughWindowShadesItsCellsOnly) {
    for (size_t i = 0; i < surface.frame.size(); ++i)
        surface.frame[i] = uint8_t(i % 7 + 16);
    PopupWindow w = window(2, 3, 10, 6);
    int under = at(6, 6, 3, 2);
    drawWindow(w, -1, true, false, nullptr);
    EXPECT_EQ(at(6, 6, 3, 2), under + 100);
    EXPECT_EQ(at(2, 3), pieceColour(207));
    // no drop shadow: right of and below the window the picture is as it was
    // (the right side piece reaches 2 pixels into column 12)
    auto pattern = [](int c, int r, int dx) {
        return (size_t(8 * r + 8) * 640 + 6 * c + 12 + dx) % 7 + 16;
    };
    EXPECT_EQ(at(12, 9, 3), int(pattern(12, 9, 3)));
    EXPECT_EQ(at(12, 5, 3), int(pattern(12, 5, 3)));
    EXPECT_EQ(at(6, 9), int(pattern(6, 9, 0)));
}

TEST_F(WindowDrawTest, TitleInTheTopRow) {
    // the title's glyphs: a full 8x8 block for 'T'
    std::fill_n(&smallGlyphs[size_t('T') * 64], 64, uint8_t(1));
    applySettingsLine("extracolour=14");
    PopupWindow w = window(2, 3, 10, 6);
    drawWindow(w, 1, false, false, "T");
    EXPECT_EQ(at(3, 3, 0, 4), 14); // column 3, 4 pixels down
    EXPECT_EQ(at(3, 3, 0, 3), pieceColour(203));
}

TEST_F(WindowDrawTest, OpeningAnimationDrawsItsFrames) {
    applySettingsLine("explodewin=1");
    PopupWindow w = window(10, 2, 5, 20);
    drawWindow(w, 3, false, true, nullptr);
    // drawn in full after the two frames: the last frame is not left over
    EXPECT_EQ(at(12, 12), 3);
    EXPECT_EQ(at(10, 12), pieceColour(200));
}

TEST_F(WindowDrawTest, ScrollBarPieces) {
    PopupWindow w = window(2, 1, 12, 24); // bar in column 12, rows 3-23: 20 rows
    int selected = 25;
    int thumb = drawScrollBar(w, &selected, 50, 0);
    // f = 73: thumb row 3 + 1 + 9 = 13, 1 pixel down
    EXPECT_EQ(thumb, 13 * 8 + 1);
    EXPECT_EQ(at(12, 3, 1, 0), pieceColour(212));
    EXPECT_EQ(at(12, 23, 1, 0), pieceColour(213));
    EXPECT_EQ(at(12, 4, 1, 0), pieceColour(215));
    EXPECT_EQ(at(12, 13, 1, 1), pieceColour(214));
    EXPECT_EQ(at(12, 13, 1, 0), pieceColour(215));
    EXPECT_EQ(at(12, 13, 0, 1), 0); // one pixel right of the column

    // pressed arrows in colour 7, one pixel lower; glow above the thumb in 8
    w.pageUpGlow = 2;
    selected = 99; // beyond the list: the last entry
    clearFrame();
    thumb = drawScrollBar(w, &selected, 50, kScrollUpPressed | kScrollDownPressed);
    EXPECT_EQ(selected, 49);
    EXPECT_EQ(thumb, 3 * 8 + 8 + 143); // f = 143
    EXPECT_EQ(at(12, 3, 1, 1), 7);
    EXPECT_EQ(at(12, 3, 1, 0), 0);
    EXPECT_EQ(at(12, 23, 1, 1), 7);
    EXPECT_EQ(at(12, 5, 1, 0), 8);
    EXPECT_EQ(w.pageUpGlow, 1);
}

TEST_F(WindowDrawTest, DraggedThumbSetsTheSelection) {
    PopupWindow w = window(2, 1, 12, 24);
    w.dragActive = true;
    w.dragGrab = 0;
    // thumb offset p - r0 x 8 = dragY + (top + 1) x 8 - 3 x 8 = dragY - 8
    w.dragY = 8 + 73;
    int selected = 0;
    int thumb = drawScrollBar(w, &selected, 50, 0);
    EXPECT_EQ(selected, 25);
    EXPECT_EQ(thumb, 13 * 8 + 1);
    w.dragY = 5000; // far below: the last entry, the thumb stays on the track
    thumb = drawScrollBar(w, &selected, 50, 0);
    EXPECT_EQ(selected, 49);
    EXPECT_EQ(thumb, 3 * 8 + 8 + 143);
}

TEST_F(WindowDrawTest, WindowRectangles) {
    struct Case {
        int fontsize;
        int col, row, cols, rows, extraCols, extraRows;
        int left, top, right, bottom;
    } cases[] = {
        {0, 2, 7, 31, 8, 0, 0, 2, 7, 33, 15},  // the message box in 6x8
        {3, 2, 7, 31, 8, 0, 0, 2, 14, 43, 30}, // in 8x16
        {2, 3, 5, 21, 18, 0, 0, 4, 7, 32, 34}, // 8x12
        {1, 3, 0, 27, 10, 0, 5, 4, 0, 40, 15}, // option window, 8x8
    };
    for (const Case& c : cases) {
        settings.fontsize = kBaseFontsize + c.fontsize;
        computeTextGeometry();
        PopupWindow w;
        setWindowRect(w, c.col, c.row, c.cols, c.rows, c.extraCols, c.extraRows);
        EXPECT_EQ(w.left, c.left) << c.fontsize;
        EXPECT_EQ(w.top, c.top) << c.fontsize;
        EXPECT_EQ(w.right, c.right) << c.fontsize;
        EXPECT_EQ(w.bottom, c.bottom) << c.fontsize;
    }
}

// The command of a start stays on screen for 3 seconds of the process clock,
// with the sound kept going, from the top left in the text colour.
TEST_F(WindowDrawTest, CommandShownForThreeSeconds) {
    std::fill_n(&mainGlyphs[size_t('c') * 64], 64, uint8_t(1));
    applySettingsLine("forecolour=15");
    dos::useTestClock(2001, 1, 1, 0, 0, 0);
    int64_t start = dos::clockTicks();
    int updates = soundUpdateCount;
    surface.frame[0] = 9; // cleared first
    showCommandText("c:\\mame\\mame.exe pacman");
    EXPECT_GE(dos::clockTicks() - start, 3 * usableTicks());
    EXPECT_LE(dos::clockTicks() - start, 3 * usableTicks() + 2);
    EXPECT_GT(soundUpdateCount, updates);
    EXPECT_EQ(surface.frame[0], 0);
    EXPECT_EQ(at(0, 0), 15); // the 'c' in column 0, row 0 (main and small cells coincide)
    dos::useRealClock();
}

// The command text's wait is a wait of the menu: the input pump goes on, so
// a scripted key reaches the keyboard handler while the command is shown.
TEST_F(WindowDrawTest, TheCommandTextKeepsTheInputPumpGoing) {
    static std::vector<uint8_t> seen;
    seen.clear();
    inp::installKeyHandler([](uint8_t byte) { seen.push_back(byte); });
    std::string error;
    const char* path = "command-text.input";
    { std::ofstream(path) << "wait 1000\ntap 1\n"; }
    ASSERT_EQ(inp::loadScript(path, 1, keyNames, kKeyNames, error), 0) << error;
    dos::useTestClock(2001, 1, 1, 0, 0, 0);
    showCommandText("c:\\mame\\mame.exe pacman");
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x02, 0x82}));
    EXPECT_FALSE(inp::scriptRunning());
    inp::removeKeyHandler();
    std::remove(path);
    dos::useRealClock();
}

// Wrapped lines go one per row from (col, row) in the text colour; skipped
// lines take no row.
TEST_F(WindowDrawTest, WrappedTextOneLinePerRow) {
    for (char c : {'a', 'b', 'c'})
        std::fill_n(&mainGlyphs[size_t(c) * 64], 64, uint8_t(1));
    applySettingsLine("forecolour=15");
    EXPECT_EQ(drawWrappedText("a^b^c", 4, 10, 5, 2, 1, false, false), 2);
    EXPECT_EQ(at(2, 4), 15); // "b"
    EXPECT_EQ(at(2, 5), 15); // "c"
    EXPECT_EQ(at(2, 3), 0);
    EXPECT_EQ(at(2, 6), 0);
    clearFrame();
    EXPECT_EQ(drawWrappedText("a^b^c", 4, 10, 5, 2, 0, true, false), 3);
    EXPECT_EQ(at(2, 4), 0); // count only draws nothing
}

} // namespace
