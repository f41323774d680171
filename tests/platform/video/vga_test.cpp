/*
 * Drives the VGA through its BIOS call, its ports and its memory window, and checks the picture
 * that comes out. A test sets a mode, which loads registers and palette, writes pixels through
 * videoWindow(), and calls endFrame(); lastFrame() then hands back the frame as palette indexes
 * and colours. Video state belongs to the process, so the fixture closes the host and starts the
 * test clock before each test, and closes the host again after it.
 */
#include "platform/dos/dos.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class VgaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vid::closeHost();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
    }
    void TearDown() override {
        vid::closeHost();
        dos::useRealClock();
    }
    // ax is the BIOS function: 0x0013 sets the 320x200 mode, 0x4F02 is the VESA mode set and takes
    // the mode number in bx, 0x101 being 640x480.
    static void setMode(uint16_t ax, uint16_t bx = 0) {
        vid::VideoRegs r;
        r.ax = ax;
        r.bx = bx;
        vid::videoBios(r);
    }
    static void crtc(int index, int value) {
        vid::outPort(0x3D4, index);
        vid::outPort(0x3D5, value);
    }
};

TEST_F(VgaTest, TheDefaultPaletteIsTheStandardOne) {
    // Three bytes an entry in 6-bit values, so 63 is full brightness and entry 15 starts at byte
    // 45.
    const uint8_t* p = vid::kDefaultVgaPalette.data();
    struct Entry {
        int index, r, g, b;
    } entries[] = {{0, 0, 0, 0},    {6, 42, 21, 0},    {7, 42, 42, 42},  {15, 63, 63, 63},
                   {16, 0, 0, 0},   {23, 24, 24, 24},  {31, 63, 63, 63}, {32, 0, 0, 63},
                   {36, 63, 0, 63}, {40, 63, 0, 0},    {44, 63, 63, 0},  {48, 0, 63, 0},
                   {52, 0, 63, 63}, {55, 0, 16, 63},   {56, 31, 31, 63}, {104, 0, 0, 28},
                   {176, 0, 0, 16}, {247, 11, 12, 16}, {248, 0, 0, 0},   {255, 0, 0, 0}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(p[e.index * 3], e.r);
        EXPECT_EQ(p[e.index * 3 + 1], e.g);
        EXPECT_EQ(p[e.index * 3 + 2], e.b);
    }
}

TEST_F(VgaTest, TheDacTakesSixBitValuesAndEachModeSetLoadsTheDefaults) {
    setMode(0x0013);
    // The index advances by itself after three values, and 255 wraps to 0, so the fourth write is
    // entry 0's red. Of 0xFF 63 is kept; the frame has 8-bit colours, in which 63 shows as 255, 1
    // as 4 and 3 as 12.
    vid::outPort(0x3C8, 255);
    vid::outPort(0x3C9, 0xFF); // 6 bits kept
    vid::outPort(0x3C9, 1);
    vid::outPort(0x3C9, 2);
    vid::outPort(0x3C9, 3); // index 0 next
    vid::endFrame();
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.rgb[255 * 3], 255);
    EXPECT_EQ(f.rgb[255 * 3 + 1], 4);
    EXPECT_EQ(f.rgb[0], 12);
    setMode(0x4F02, 0x101);
    vid::endFrame();
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.rgb[255 * 3], 0);
    EXPECT_EQ(f.rgb[15 * 3], 255);
}

TEST_F(VgaTest, CrtRegistersZeroToSevenAreProtectedUntilUnlocked) {
    setMode(0x0013);
    EXPECT_EQ(vid::crtcRegister(0x04), 0x54);
    crtc(0x04, 0x55);
    EXPECT_EQ(vid::crtcRegister(0x04), 0x54);
    // Bit 7 of register 0x11 protects registers 0 to 7, so the same write that was ignored above
    // now goes through. The mode set further down sets the bit again.
    crtc(0x11, vid::crtcRegister(0x11) & 0x7F);
    crtc(0x04, 0x55);
    EXPECT_EQ(vid::crtcRegister(0x04), 0x55);
    vid::outPort(0x3D4, 0x04);
    EXPECT_EQ(vid::inPort(0x3D5), 0x55);
    setMode(0x4F02, 0x101);
    EXPECT_EQ(vid::crtcRegister(0x10), 0xEA);
    EXPECT_EQ(vid::crtcRegister(0x11) & 0x80, 0x80);
}

TEST_F(VgaTest, ALaterRetraceMovesThePictureLeft) {
    setMode(0x0013);
    vid::videoWindow()[8] = 9; // pixel (8, 0)
    crtc(0x11, 0x0E);
    crtc(0x04, 0x55); // one character later
    vid::endFrame();
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.pixels[0], 9);
}

// The shown frame is video memory moved as the retrace registers say, a row
// at a time: what moved out is gone, what came in is black. Each pixel of
// memory holds its own x and y, so every shown pixel tells where it came from.
TEST_F(VgaTest, TheShownFrameIsVideoMemoryMovedByTheRetraceRegisters) {
    struct Case {
        // The move is the mode's own value less the new one: 0x54 - 0x52 = 2 characters is 16
        // pixels right, and 0x9C - 0x9E = -2 lines is 2 up.
        int h04, v10, dx, dy; // register values, and the move they give (8 px, 1 line a step)
    } cases[] = {{0x54, 0x9C, 0, 0},  {0x55, 0x9C, -8, 0}, {0x52, 0x9C, 16, 0},
                 {0x54, 0x9E, 0, -2}, {0x54, 0x99, 0, 3},  {0x53, 0x9D, 8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        setMode(0x0013);
        uint8_t* memory = vid::videoWindow();
        // Values run from 1 to 255, so a 0 in the frame can only be the black that moved in.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                memory[y * 320 + x] = uint8_t(1 + (x * 7 + y * 13) % 255);
        // Has to come first, since register 0x04 is protected until bit 7 here is cleared.
        crtc(0x11, 0x0E);
        crtc(0x04, c.h04);
        crtc(0x10, c.v10);
        // Both frames have to match: the move is taken from video memory afresh and does not add
        // up.
        for (int frame = 0; frame < 2; ++frame) { // the second over the first's buffer
            vid::endFrame();
            vid::ShownFrame f;
            ASSERT_TRUE(vid::lastFrame(&f));
            ASSERT_EQ(f.width, 320);
            ASSERT_EQ(f.height, 200);
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    int sx = x - c.dx, sy = y - c.dy;
                    bool inside = sx >= 0 && sx < 320 && sy >= 0 && sy < 200;
                    uint8_t want = inside ? uint8_t(1 + (sx * 7 + sy * 13) % 255) : 0;
                    wrong += f.pixels[y * 320 + x] != want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(VgaTest, TheVesaCallsAnswerForMode101) {
    uint8_t info[260] = {};
    vid::VideoRegs r;
    r.ax = 0x4F01;
    r.cx = 0x101;
    r.buffer = info;
    vid::videoBios(r);
    // 0x4F in the low byte says the call is known, 0 in the high byte that it worked. The sizes in
    // the block are little-endian words; the window and its steps are in KB.
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(info[4] | info[5] << 8, 64);
    EXPECT_EQ(info[6] | info[7] << 8, 64);
    EXPECT_EQ(info[18] | info[19] << 8, 640);
    r = vid::VideoRegs();
    r.ax = 0x4F01;
    r.cx = 0x105;
    r.buffer = info;
    vid::videoBios(r);
    EXPECT_NE(r.ax >> 8, 0);
    setMode(0x4F02, 0x101);
    vid::videoWindow()[0] = 1;
    r = vid::VideoRegs();
    r.ax = 0x4F05;
    r.dx = 4;
    vid::videoBios(r);
    EXPECT_EQ(r.ax, 0x004F);
    vid::videoWindow()[0] = 2; // offset 4 * 65536 = line 409, column 384
    vid::endFrame();
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.pixels[0], 1);
    EXPECT_EQ(f.pixels[409 * 640 + 384], 2);
}

TEST_F(VgaTest, TheRetraceBitNeverNeedsASpin) {
    setMode(0x0013);
    double start = dos::clockSeconds();
    EXPECT_TRUE(vid::inPort(0x3DA) & 0x08);  // waits for the next refresh
    EXPECT_FALSE(vid::inPort(0x3DA) & 0x08); // the retrace ends
    EXPECT_TRUE(vid::inPort(0x3DA) & 0x08);
    // The test clock does not run by itself, so the port reads have moved it.
    EXPECT_GT(dos::clockSeconds(), start); // the retrace keeps its own pace
}

TEST_F(VgaTest, TextModeKeepsTheLastFrameAndNoKeysArriveHeadless) {
    setMode(0x0013);
    vid::videoWindow()[0] = 5;
    vid::endFrame();
    setMode(0x0003);
    vid::endFrame(); // nothing shown in text mode
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    EXPECT_EQ(f.pixels[0], 5);
    vid::serviceHost();
    vid::HostKeyEvent e;
    EXPECT_FALSE(vid::takeKeyEvent(&e));
    EXPECT_EQ(vid::hostFallbackReason(), nullptr); // headless was asked for
}

// TALVOREN_VIDEO takes sdl and headless in any letter case; another value
// is said once in the log.
TEST_F(VgaTest, TheVideoChoiceInAnyCaseAndAnUnknownOneSaid) {
    // Copied into a string because a later setenv may change what getenv returned.
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::string video = get("TALVOREN_VIDEO");
#if defined(__SANITIZE_ADDRESS__)
    // Covers allocations made from here to __lsan_enable, so the two calls have to stay paired.
    __lsan_disable(); // SDL keeps what it took in a failed start
#endif
    setenv("SDL_VIDEODRIVER", "nosuchdriver", 1); // no window can open
    setenv("TALVOREN_VIDEO", "Headless", 1);
    setMode(0x0013);
    EXPECT_EQ(vid::hostFallbackReason(), nullptr);
    // The mode set reads the variable when it opens a host, so the old one has to go first.
    vid::closeHost();
    setenv("TALVOREN_VIDEO", "none", 1);
    setMode(0x0013);
    const char* why = vid::hostFallbackReason();
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("TALVOREN_VIDEO \"none\" is neither sdl nor headless"),
              std::string::npos)
        << why;
    EXPECT_EQ(vid::hostFallbackReason(), nullptr); // once
    vid::closeHost();
    setenv("TALVOREN_VIDEO", video.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

} // namespace
