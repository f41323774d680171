#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "tests/support/tempdir.h"

#include <SDL2/SDL.h>
#include <string>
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

// ---- joysticks ----

// A scripted pad is an SDL game controller of our layout, read as the game
// port's counts (K = 1000) and as a pad in the standard layout.
TEST(InputJoysticks, ScriptedPads) {
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(1, why)) << why;
    ASSERT_EQ(inp::joystickCount(), 1);
    EXPECT_STREQ(inp::joystickName(0), "Talvoren scripted pad");
    bool controller = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickIsVirtual(i)) controller = SDL_IsGameController(i);
    EXPECT_TRUE(controller);

    inp::GamePortReading r;
    inp::readGamePort(1, r);
    EXPECT_EQ(r.count[0], 1000);
    EXPECT_EQ(r.count[2], inp::kAxisAbsent); // no second stick
    EXPECT_EQ(r.buttons, 0xF0);
    inp::scriptedAxis(1, 1, 32767);
    inp::scriptedAxis(1, 2, -32768);
    inp::scriptedButton(1, 2, true);
    inp::readGamePort(1, r);
    EXPECT_EQ(r.count[0], 1999);
    EXPECT_EQ(r.count[1], 0);
    EXPECT_EQ(r.buttons, 0xD0); // bit 5 at 0: button 2 pressed
    inp::scriptedAxis(1, 1, 0);
    inp::scriptedAxis(1, 2, 0);
    inp::scriptedButton(1, 2, false);
    // six buttons: 5 and 6 as X2 and Y2 at the centre less 128
    inp::scriptedButton(1, 5, true);
    inp::readGamePort(3, r);
    EXPECT_EQ(r.count[2], 872);
    EXPECT_EQ(r.count[3], 1000);
    // eight buttons: 5 to 8 as X2 and Y2 at their ends
    inp::scriptedButton(1, 5, false);
    inp::scriptedButton(1, 6, true);
    inp::scriptedButton(1, 7, true);
    inp::readGamePort(4, r);
    EXPECT_EQ(r.count[2], 1999);
    EXPECT_EQ(r.count[3], 0);

    inp::PadReading pad;
    inp::scriptedHat(1, 1, inp::kPadLeft);
    ASSERT_EQ(inp::readPads(&pad, 1), 1);
    EXPECT_EQ(pad.directions, inp::kPadLeft);
    EXPECT_EQ(pad.buttons, (1 << 5) | (1 << 6)); // button 7 is the left trigger
    inp::detachScriptedJoysticks();
    EXPECT_EQ(inp::readPads(&pad, 1), 0);
}

// A plain joystick (`joy N plain` in a script): no controller layout, so it
// is read by its first two axes, its hat and its buttons as they are.
TEST(InputJoysticks, AScriptedPlainJoystick) {
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(2, why, 0x1)) << why;
    ASSERT_EQ(inp::joystickCount(), 2);
    EXPECT_STREQ(inp::joystickName(0), "Talvoren scripted joystick");
    EXPECT_STREQ(inp::joystickName(1), "Talvoren scripted pad");
    int controllers = 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickIsVirtual(i) && SDL_IsGameController(i)) ++controllers;
    EXPECT_EQ(controllers, 1);

    inp::PadReading pads[2];
    struct Case {
        int axisX, axisY;
        uint8_t hat;
        uint8_t want;
    } cases[] = {
        {0, 0, inp::kPadUp, inp::kPadUp},
        {0, 0, inp::kPadDown | inp::kPadRight, inp::kPadDown | inp::kPadRight},
        {20000, 0, 0, inp::kPadRight}, // past half way
        {16000, -16000, 0, 0},         // not yet
        {-20000, 20000, 0, inp::kPadLeft | inp::kPadDown},
        {-20000, 0, inp::kPadUp, inp::kPadLeft | inp::kPadUp},
    };
    for (const Case& c : cases) {
        inp::scriptedAxis(1, 1, c.axisX);
        inp::scriptedAxis(1, 2, c.axisY);
        inp::scriptedHat(1, 1, c.hat);
        ASSERT_EQ(inp::readPads(pads, 2), 2);
        EXPECT_EQ(pads[0].directions, c.want) << c.axisX << " " << c.axisY << " " << int(c.hat);
    }
    inp::scriptedHat(1, 1, 0);
    inp::scriptedAxis(1, 1, 0);
    inp::scriptedAxis(1, 2, 0);
    // the buttons in their own order: 9 and 10 too
    inp::scriptedButton(1, 3, true);
    inp::scriptedButton(1, 10, true);
    inp::readPads(pads, 2);
    EXPECT_EQ(pads[0].buttons, (1 << 2) | inp::kPadStart);
    EXPECT_EQ(pads[1].buttons, 0);
    // as a game-port stick the hat counts at full scale
    inp::GamePortReading r;
    inp::scriptedHat(1, 1, inp::kPadLeft);
    inp::readGamePort(1, r);
    EXPECT_EQ(r.count[0], 0);
    EXPECT_EQ(r.count[1], 1000);
    EXPECT_EQ(r.buttons, 0xF0); // buttons 3 and 10 are no port buttons of type 1
    inp::detachScriptedJoysticks();
}

// A pad's button pressed and let go between two reads (the device tells of
// both before the next read) is read down once, on a game controller, a
// plain joystick and as the game port's button bits alike.
TEST(InputJoysticks, AQuickPressBetweenTwoReadsIsReadOnce) {
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(2, why, 0x2)) << why;
    auto tapBetweenReads = [](int pad, int button) {
        inp::scriptedButton(pad, button, true);
        inp::joystickCount(); // the device's press is taken
        inp::scriptedButton(pad, button, false);
    };
    inp::PadReading pads[2];
    tapBetweenReads(1, 2);
    tapBetweenReads(2, 10);
    ASSERT_EQ(inp::readPads(pads, 2), 2);
    EXPECT_EQ(pads[0].buttons, 1 << 1);
    EXPECT_EQ(pads[1].buttons, inp::kPadStart);
    inp::readPads(pads, 2);
    EXPECT_EQ(pads[0].buttons, 0);
    EXPECT_EQ(pads[1].buttons, 0);
    // a read of the first pad only leaves the second's press for later
    tapBetweenReads(2, 1);
    inp::readPads(pads, 1);
    ASSERT_EQ(inp::readPads(pads, 2), 2);
    EXPECT_EQ(pads[1].buttons, 1);
    inp::GamePortReading r;
    tapBetweenReads(1, 1);
    tapBetweenReads(2, 2);
    inp::readGamePort(1, r);
    EXPECT_EQ(r.buttons, 0xF0 & ~0x10 & ~0x80);
    inp::readGamePort(1, r);
    EXPECT_EQ(r.buttons, 0xF0);
    inp::detachScriptedJoysticks();
}
