// Golden frames: regenerate with `TLV_REGENERATE_GOLDEN=1 make test` and look
// at every changed PNG before committing it.
#include "common/resident.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "platform/video/host.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>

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

// The extension's 'f' service with BL = 1 at the 320x200 mode set: the
// monitor shows a black line after each line (320x400 on the screen).
TEST_F(GoldenFrameTest, HardwareScanlinesIn320x200) {
    setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
    auto shownLines = [&] {
        tlvtest::drawSampleScreen();
        presentFrame();
        vid::ShownFrame f;
        EXPECT_TRUE(vid::lastFrame(&f));
        return f;
    };
    tlvtest::startDisplay(false, 0, 0);
    settings.scanlines = 0; // yes, but no extension answers: no scan lines
    setVideoMode();
    EXPECT_EQ(shownLines().height, 200);

    int server = tlvtest::startProgram(tlvtest::program("tlvbios"), {"serve"});
    for (int i = 0; i < 500 && !residentPresent(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(residentPresent());
    tlvtest::startDisplay(false, 0, 0);
    settings.scanlines = 0;
    setVideoMode(); // 'f' 1, mode 13h, 'f' 0: the mode set keeps them
    vid::ShownFrame f = shownLines();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 400);
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(0,
                  std::memcmp(f.pixels + size_t(2 * y) * 320, &surface.frame[size_t(y) * 320], 320))
            << y;
        ASSERT_EQ(
            std::count(f.pixels + size_t(2 * y + 1) * 320, f.pixels + size_t(2 * y + 2) * 320, 0),
            320)
            << y;
    }
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/hardware-scanlines.png"));
    settings.scanlines = 1; // no: the next mode set has none
    setVideoMode();
    EXPECT_EQ(shownLines().height, 200);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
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
