#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <cstring>

namespace {

class OutputTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
    }
    void TearDown() override {
        dos::useRealClock();
        TempDirTest::TearDown();
    }
    const uint8_t* entry(int i) const { return surface.backdropPalette + i * 3; }
    // A picture of `colours` colours (index i has colour (i % 64, 63 - i % 64, i / 4))
    // in the backdrop layer, every index from 0 used.
    void putPicture(int colours) {
        for (int i = 0; i < 256; ++i) {
            surface.picturePalette[i * 3] = uint8_t(i % 64);
            surface.picturePalette[i * 3 + 1] = uint8_t(63 - i % 64);
            surface.picturePalette[i * 3 + 2] = uint8_t(i / 4);
        }
        for (size_t p = 0; p < surface.backdrop.size(); ++p)
            surface.backdrop[p] = uint8_t(p % size_t(colours));
        surface.backdropShown = true;
        surface.pictureFitted = false;
    }
    vid::ShownFrame shown() const {
        vid::ShownFrame f;
        EXPECT_TRUE(vid::lastFrame(&f));
        return f;
    }
};

TEST_F(OutputTest, WithoutAPictureTheInterfaceColoursGetDarkenedCopies) {
    tlvtest::startDisplay(false, 0, 0);
    ASSERT_EQ(settings.transparent, 38);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) {
            uint8_t v = vid::kDefaultVgaPalette[size_t(i) * 3 + c];
            EXPECT_EQ(entry(i)[c], v);
            EXPECT_EQ(entry(16 + i)[c], v * 62 / 100) << "entry " << 16 + i;
        }
    EXPECT_EQ(0, std::memcmp(entry(32), vid::kDefaultVgaPalette.data() + 96, 768 - 96));
    // white (63) darkens to 39: its darkened copy at 31
    EXPECT_EQ(surface.shadeTable[15], 31);
    EXPECT_EQ(surface.shadeTable[0], 255); // black again at 248..255: the highest wins
    // the DAC holds the composed palette
    vid::ShownFrame f;
    presentFrame();
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.rgb[31 * 3], uint8_t(39 << 2 | 39 >> 4));
}

TEST_F(OutputTest, APictureOfAllColoursGetsNoCopiesAndItsLowIndicesMoveToTheNearest) {
    tlvtest::startDisplay(false, 0, 0);
    putPicture(256);
    // colour g of the picture is also at 100 + g, exactly
    for (int g = 0; g < 16; ++g)
        std::memcpy(surface.picturePalette + (100 + g) * 3, surface.picturePalette + g * 3, 3);
    composePalette();
    for (int p = 0; p < 256; ++p) {
        int expected = p < 16 ? 100 + p : p;
        EXPECT_EQ(surface.backdrop[size_t(p)], expected) << p;
    }
    EXPECT_EQ(0, std::memcmp(entry(0), vid::kDefaultVgaPalette.data(), 48));
    EXPECT_EQ(0, std::memcmp(entry(16), surface.picturePalette + 48, 768 - 48));
}

TEST_F(OutputTest, APictureOfFewColoursMovesOffTheInterfaceAndGetsCopies) {
    tlvtest::startDisplay(false, 0, 0);
    uint8_t original[768];
    putPicture(20);
    std::memcpy(original, surface.picturePalette, sizeof original);
    composePalette();
    // 0..15 go to the lowest free indices from 20 on; 16..19 stay
    EXPECT_EQ(surface.backdrop[0], 20);
    EXPECT_EQ(surface.backdrop[15], 35);
    EXPECT_EQ(surface.backdrop[16], 16);
    EXPECT_EQ(0, std::memcmp(entry(20), original, 3));
    EXPECT_EQ(0, std::memcmp(entry(35), original + 45, 3));
    // used: 0..35; darkened copies of each at 36.. in order
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(entry(36)[c], vid::kDefaultVgaPalette[size_t(c)] * 62 / 100);
        EXPECT_EQ(entry(36 + 16)[c], original[16 * 3 + c] * 62 / 100);
        EXPECT_EQ(entry(36 + 20)[c], original[c] * 62 / 100);
    }
}

// A writer of the backdrop layer that forgets to clear pictureFitted still
// gets its pixels 0-15 moved off the interface colours.
TEST_F(OutputTest, ANewPictureIsFittedEvenWhenTheFlagWasLeftSet) {
    tlvtest::startDisplay(false, 0, 0);
    putPicture(20);
    composePalette();
    ASSERT_TRUE(surface.pictureFitted);
    for (size_t p = 0; p < surface.backdrop.size(); ++p)
        surface.backdrop[p] = uint8_t(p % 20);
    composePalette();
    EXPECT_EQ(surface.backdrop[0], 20);
    EXPECT_EQ(surface.backdrop[15], 35);
    EXPECT_EQ(surface.backdrop[16], 16);
}

TEST_F(OutputTest, ComposingTwiceGivesTheSamePalette) {
    tlvtest::startDisplay(false, 0, 0);
    putPicture(40);
    composePalette();
    uint8_t first[768], shade[256];
    std::memcpy(first, surface.backdropPalette, 768);
    std::memcpy(shade, surface.shadeTable, 256);
    std::vector<uint8_t> pixels = surface.backdrop;
    composePalette();
    EXPECT_EQ(0, std::memcmp(first, surface.backdropPalette, 768));
    EXPECT_EQ(0, std::memcmp(shade, surface.shadeTable, 256));
    EXPECT_EQ(pixels, surface.backdrop);
    // a transparency change darkens from the picture's colours, not from
    // the last compose's copies
    settings.transparent = 50;
    composePalette();
    settings.transparent = 38;
    composePalette();
    EXPECT_EQ(0, std::memcmp(first, surface.backdropPalette, 768));
}

TEST_F(OutputTest, GreyTintTurnsThePictureColoursGreyAndLeavesTheInterface) {
    tlvtest::startDisplay(false, 0, 0);
    settings.screentint = kBaseScreentint + 4;
    putPicture(40);
    composePalette();
    EXPECT_EQ(0, std::memcmp(entry(0), vid::kDefaultVgaPalette.data(), 48));
    for (int i = 16; i < 256; ++i) {
        EXPECT_EQ(entry(i)[0], entry(i)[1]) << i;
        EXPECT_EQ(entry(i)[1], entry(i)[2]) << i;
    }
    // index 16 of the picture: (16, 47, 4) -> grey 22
    EXPECT_EQ(entry(16)[0], (16 + 47 + 4) / 3);
    // no picture: no tint
    surface.backdropShown = false;
    composePalette();
    EXPECT_EQ(0, std::memcmp(entry(32), vid::kDefaultVgaPalette.data() + 96, 768 - 96));
}

TEST_F(OutputTest, ZoomShowsTwentyOrAHundredFrames) {
    tlvtest::startDisplay(false, 0, 0);
    int before = framesPresented;
    zoomTransition(-5);
    EXPECT_EQ(framesPresented - before, 20);
    before = framesPresented;
    zoomTransition(-1);
    EXPECT_EQ(framesPresented - before, 100);
    before = framesPresented;
    zoomTransition(3); // 1, 4, ... 100
    EXPECT_EQ(framesPresented - before, 34);
}

TEST_F(OutputTest, ZoomAtFiftyPercentCentresTheHalfSizeFrame) {
    tlvtest::startDisplay(false, 0, 0);
    std::fill(surface.frame.begin(), surface.frame.end(), 7);
    std::vector<uint8_t> copy = surface.frame;
    zoomTransition(-50); // 100 % then 50 %
    // top = (200 - 50 * 20 / 10) / 2 = 50, left = (320 - 50 * 32 / 10) / 2 = 80
    int sevens = int(std::count(surface.frame.begin(), surface.frame.end(), 7));
    EXPECT_EQ(sevens, 160 * 100 - 160 - 100 + 1); // the accumulator skips one row and column
    EXPECT_EQ(surface.frame[50 * 320 + 80], 7);
    EXPECT_EQ(surface.frame[49 * 320 + 80], 0);
    EXPECT_EQ(surface.frame[50 * 320 + 79], 0);
}

TEST_F(OutputTest, RevealAndMeltEndOnTheirLastFrame) {
    tlvtest::startDisplay(false, 0, 0);
    std::fill(surface.frame.begin(), surface.frame.end(), 7);
    int before = framesPresented;
    revealTransition();
    EXPECT_EQ(framesPresented - before, 100);
    EXPECT_EQ(std::count(surface.frame.begin(), surface.frame.end(), 7), 64000);
    before = framesPresented;
    meltTransition();
    EXPECT_GT(framesPresented - before, 0);
    EXPECT_LE(framesPresented - before, 50); // steps up to height / 4
}

TEST_F(OutputTest, FlipsMirrorOrTurnTheScreen) {
    struct Case {
        bool flipx, flipy;
        int x, y; // where frame pixel (0, 0) appears
    } cases[] = {
        {false, false, 0, 0}, {true, false, 319, 0}, {false, true, 0, 199}, {true, true, 319, 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipx << c.flipy);
        tlvtest::startDisplay(false, 0, 0);
        settings.flipx = c.flipx ? 0 : 1; // yes is 0 in memory
        settings.flipy = c.flipy ? 0 : 1;
        std::fill(surface.frame.begin(), surface.frame.end(), 1);
        surface.frame[0] = 14;
        surface.frame[1] = 12; // its right neighbour
        presentFrame();
        vid::ShownFrame f = shown();
        EXPECT_EQ(f.pixels[c.y * 320 + c.x], 14);
        EXPECT_EQ(f.pixels[c.y * 320 + (c.flipx ? c.x - 1 : c.x + 1)], 12);
    }
}

TEST_F(OutputTest, In640x480TheFrameCrossesTheBanksAndOddLinesAreShaded) {
    tlvtest::startDisplay(true, 3, 0);
    EXPECT_EQ(vesaBankSize, 65536);
    for (size_t i = 0; i < surface.frame.size(); ++i)
        surface.frame[i] = uint8_t(i * 7 / 640 % 16);
    presentFrame();
    vid::ShownFrame f = shown();
    ASSERT_EQ(f.width, 640);
    EXPECT_EQ(0, std::memcmp(f.pixels, surface.frame.data(), surface.frame.size()));
    settings.scanlines = 0; // yes
    std::fill(surface.frame.begin(), surface.frame.end(), 15);
    presentFrame();
    f = shown();
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(f.pixels[y * 640 + 5], y % 2 ? surface.shadeTable[15] : 15) << y;
}

TEST_F(OutputTest, ThePointerAndItsTrail) {
    tlvtest::startDisplay(false, 0, 0);
    resetPointerTrail();
    mouseFound = true;
    settings.mousetype = kBaseMousetype + 1;
    settings.mousetrails = 0; // yes
    auto pointerAt = [&](int x, int y) {
        // the pointer's tip is white in every scheme but Matrix
        return surface.frame[size_t(y) * 320 + x] == 15;
    };
    for (int i = 0; i < 8; ++i) { // no trail in the first 8 frames
        std::fill(surface.frame.begin(), surface.frame.end(), 0);
        pointerX = 10 + 10 * i;
        pointerY = 20;
        showFrame(true);
        EXPECT_TRUE(pointerAt(pointerX, 20));
        EXPECT_FALSE(pointerAt(pointerX - 10, 20));
    }
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    pointerX = 100;
    showFrame(true);
    // slots hold 50, 60, 70, 80 (the ring's order), midpoints between them
    for (int x : {50, 55, 60, 65, 70, 75, 80, 90, 100})
        EXPECT_TRUE(pointerAt(x, 20)) << x;
    // leftwards the midpoints round down too: between 180 and 175 lies 177
    resetPointerTrail();
    for (int i = 0; i < 8; ++i) {
        pointerX = 200 - 5 * i;
        showFrame(true);
    }
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    pointerX = 160;
    showFrame(true);
    std::vector<int> tips; // a pointer's top row is its tip alone
    for (int x = 0; x < 320; ++x)
        if (pointerAt(x, 20)) tips.push_back(x);
    EXPECT_EQ(tips, (std::vector<int>{160, 162, 165, 167, 170, 172, 175, 177, 180}));
    // no pointer without the flag or with another mouse type
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    showFrame(false);
    settings.mousetype = kBaseMousetype + 2;
    showFrame(true);
    EXPECT_FALSE(pointerAt(100, 20));
    mouseFound = false;
}

TEST_F(OutputTest, SnowFallsTowardsTheViewersFloor) {
    tlvtest::startDisplay(false, 0, 0);
    snowInit();
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    snowStep();
    int flakes = int(std::count(surface.frame.begin(), surface.frame.end(), 15));
    EXPECT_GT(flakes, 250); // 300, a few on the same pixel
    EXPECT_LE(flakes, 300);
}

// 320x200 waits at the retrace read, 640x480 when the frame ends: the same
// 70 frames a second either way (91 ticks a second).
TEST_F(OutputTest, TheHeadlessHostPacesSeventyFramesASecondOfTheTestClock) {
    for (bool hires : {false, true}) {
        SCOPED_TRACE(hires ? "640x480" : "320x200");
        tlvtest::startDisplay(hires, 0, 0);
        int64_t start = dos::clockTicks();
        for (int i = 0; i < 70; ++i)
            presentFrame();
        int64_t elapsed = dos::clockTicks() - start;
        EXPECT_GE(elapsed, 90);
        EXPECT_LE(elapsed, 93);
    }
}

TEST_F(OutputTest, AShotIsTheFrameOneToOne) {
    tlvtest::startDisplay(true, 3, 0);
    tlvtest::drawSampleScreen();
    presentFrame();
    ASSERT_EQ(vid::writeShot(path("shot.png").c_str()), 0);
    EXPECT_TRUE(exists("shot.png"));
    EXPECT_FALSE(exists("shot.png.part"));
    EXPECT_LT(vid::writeShot(path("no/such/dir/shot.png").c_str()), 0);
}

} // namespace
