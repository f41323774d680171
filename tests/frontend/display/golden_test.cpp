// Golden frames: regenerate with `TLV_REGENERATE_GOLDEN=1 make test` and look
// at every changed PNG before committing it.
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/settings/settings.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <string>

namespace {

class GoldenFrameTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
    }
};

TEST_F(GoldenFrameTest, MainFontSizesInTheThreeOrientations) {
    const char* sizes[4] = {"6x8", "8x8", "8x12", "8x16"};
    for (int size = 0; size < 4; ++size)
        for (int o = 0; o < 3; ++o) {
            SCOPED_TRACE(testing::Message() << sizes[size] << " orientation " << o);
            tlvtest::startDisplay(true, size, o);
            tlvtest::drawSampleScreen();
            presentFrame();
            EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/font-" +
                                                    std::string(sizes[size]) + "-" +
                                                    std::to_string(o) + ".png"));
        }
}

TEST_F(GoldenFrameTest, In320x200) {
    tlvtest::startDisplay(false, 3, 0);
    tlvtest::drawSampleScreen();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/320x200.png"));
}

// The Matrix scheme's key is colour 3, so its pictures show the green slots.
TEST_F(GoldenFrameTest, ColourPicturesWithTheMatrixKey) {
    setDefaults();
    tlvtest::startDisplay(false, 0, 0);
    settings.scheme = kBaseScheme + 2;
    loadFont();
    tlvtest::drawSampleScreen();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/pictures-matrix.png"));
}

TEST_F(GoldenFrameTest, FlippedBothWays) {
    tlvtest::startDisplay(true, 1, 0);
    settings.flipx = settings.flipy = 0; // yes
    tlvtest::drawSampleScreen();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/flipped.png"));
}

TEST_F(GoldenFrameTest, SoftwareScanlinesIn640x480) {
    tlvtest::startDisplay(true, 3, 0);
    settings.scanlines = 0; // yes
    settings.backcolour = 1;
    tlvtest::drawSampleScreen();
    presentFrame();
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/scanlines.png"));
}

} // namespace
