#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/support/tempdir.h"

#include <vector>

namespace {

std::vector<uint8_t> received;
void record(uint8_t byte) {
    received.push_back(byte);
}

using Bytes = std::vector<uint8_t>;

// The host's scan codes are USB usages: A 4, Esc 41, F12 69, Up 82,
// keypad 8 96, left Ctrl 224, right Ctrl 228, non-US # 50, F13 104.
TEST(InputSet1, HostScanCodes) {
    struct Case {
        int scancode;
        bool down;
        Bytes bytes;
    } cases[] = {
        {4, true, {0x1E}},  {4, false, {0x9E}},       {41, true, {0x01}},
        {69, true, {0x58}}, {82, true, {0xE0, 0x48}}, {82, false, {0xE0, 0xC8}},
        {96, true, {0x48}}, {224, true, {0x1D}},      {228, true, {0xE0, 0x1D}},
        {50, true, {0x2B}}, {104, true, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[2];
        int n = inp::set1FromScancode(c.scancode, c.down, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.scancode;
    }
}

class InputKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        received.clear();
        inp::dropKeys();
        inp::installKeyHandler(record);
    }
    void TearDown() override {
        inp::removeKeyHandler();
        inp::dropKeys();
        inp::flushKeyboardBuffer();
    }
    static void host(int scancode, bool down, bool repeat = false) {
        vid::HostKeyEvent e;
        e.scancode = scancode;
        e.down = down;
        e.repeat = repeat;
        inp::hostKey(e);
    }
    static Bytes delivered() {
        received.clear();
        inp::deliverKeys();
        return received;
    }
};

TEST_F(InputKeys, BytesReachTheHandlerInOrderWithoutRepeats) {
    host(82, true);
    host(82, true, true); // the host's repeat
    host(82, true, true);
    host(41, true);
    EXPECT_EQ(delivered(), (Bytes{0xE0, 0x48, 0x01}));
    host(82, false);
    host(41, false);
    EXPECT_EQ(delivered(), (Bytes{0xE0, 0xC8, 0x81}));
    EXPECT_EQ(delivered(), Bytes{});
}

TEST_F(InputKeys, AShortPressIsLatchedUntilAPollHasSeenIt) {
    host(4, true); // A pressed and released between two polls
    host(4, false);
    host(5, true); // B behind it waits too, so the order stays
    EXPECT_EQ(delivered(), Bytes{0x1E});
    EXPECT_EQ(delivered(), (Bytes{0x9E, 0x30}));
    // the extended key and the plain key of the same byte are two keys
    host(96, true);
    host(82, true);
    host(82, false);
    EXPECT_EQ(delivered(), (Bytes{0x48, 0xE0, 0x48}));
    EXPECT_EQ(delivered(), (Bytes{0xE0, 0xC8}));
    // the virtual keyboard takes the same path
    inp::virtualKey(0x02);
    inp::virtualKey(0x82);
    EXPECT_EQ(delivered(), Bytes{0x02});
    EXPECT_EQ(delivered(), Bytes{0x82});
}

TEST_F(InputKeys, WithoutAHandlerKeysAreDropped) {
    inp::removeKeyHandler();
    host(4, true);
    inp::deliverKeys();
    inp::installKeyHandler(record);
    EXPECT_EQ(delivered(), Bytes{});
    EXPECT_TRUE(inp::keyHandlerInstalled());
}

TEST_F(InputKeys, TheBiosBufferHoldsFifteenKeystrokes) {
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(inp::stuffKeystroke(0x1C, 0x0D)) << i;
    EXPECT_FALSE(inp::stuffKeystroke(0x1C, 0x0D));
    EXPECT_EQ(inp::keyboardBufferCount(), 15);
    inp::flushKeyboardBuffer();
    EXPECT_EQ(inp::keyboardBufferCount(), 0);
}

} // namespace
