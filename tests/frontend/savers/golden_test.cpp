// Golden frames of the savers with a fixed seed, in both modes: a few steps
// of each effect over a menu-like frame. Regenerate with
// `TLV_REGENERATE_GOLDEN=1 make test` and look at every changed PNG.
#include "frontend/savers/effects.h"
#include "tests/frontend/savers/saverfixture.h"

#include <string>

namespace {

class SaverGolden : public tlvtest::SaverTest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        SaverTest::SetUp();
        start(GetParam());
        ASSERT_TRUE(loadLensTable("talvoren.fnt"));
        tlvtest::loadBandedPicture();
        tlvtest::drawSampleScreen();
    }
    std::string golden(const char* effect) const {
        return std::string("frontend/savers/golden/") + effect +
               (GetParam() ? "-640x480" : "-320x200") + ".png";
    }
};

TEST_P(SaverGolden, Lens) {
    Lens lens;
    for (int i = 0; i < 70; ++i)
        lensStep(&lens, 1); // the frame shown last has the lens at (69, 69)
    EXPECT_EQ(lens.x, 70);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("lens")));
}

TEST_P(SaverGolden, PuzzleAfterTenMoves) {
    seedSaverRandom(2026);
    Puzzle p;
    puzzleStart(p);
    int moves = 0;
    while (moves < 10)
        moves += puzzleStep(p) ? 1 : 0;
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("puzzle")));
}

TEST_P(SaverGolden, Stars) {
    seedSaverRandom(2026);
    starsStart();
    for (int i = 0; i < 60; ++i)
        starsStep();
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("stars")));
}

// The picture of the game lands in a 256 x 256 texture; the frame keeps its
// own size and the menu its backdrop.
TEST_P(SaverGolden, Screens3D) {
    int w = surface.width, h = surface.height;
    std::vector<uint8_t> backdrop = surface.backdrop;
    Screens3D s;
    screens3DStart(s);
    screens3DNextPicture(s);
    ASSERT_TRUE(s.loaded);
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().width, 256);
    EXPECT_EQ(loads.back().height, 256);
    EXPECT_EQ(surface.width, w);
    EXPECT_EQ(surface.height, h);
    EXPECT_EQ(surface.size, w * h);
    EXPECT_EQ(surface.backdrop, backdrop);
    // the first picture turns 4 a frame about Y, 1 about Z
    EXPECT_EQ(s.speedY, 4);
    EXPECT_EQ(s.speedZ, 1);
    for (int i = 0; i < 40; ++i)
        screens3DDraw(s);
    EXPECT_EQ(s.angleY, 160);
    EXPECT_EQ(s.angleZ, 40);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame(golden("screens3d")));
}

TEST_P(SaverGolden, SlideShowSmear) {
    settings.shotdelay = 30;
    script("wait 1000\nshot " + path("smear.png") + "\ntap Esc\n");
    EXPECT_EQ(runSaver(kSaverSlideSmear), 1);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("smear.png"), golden("smear")));
}

TEST_P(SaverGolden, SlideShowSlats) {
    settings.shotdelay = 30;
    script("wait 3000\nshot " + path("slats.png") + "\ntap Esc\n");
    EXPECT_EQ(runSaver(kSaverSlideSlats), 1);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("slats.png"), golden("slats")));
}

INSTANTIATE_TEST_SUITE_P(BothModes, SaverGolden, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "In640x480" : "In320x200";
                         });

} // namespace
