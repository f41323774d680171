/*
 * Checks how key events become set 1 scan code bytes and back, and the host that stands between
 * keyboards or pads and a virtual keyboard. Pipes take the place of the devices: a test writes
 * input_event records into one, readDevice or readPad turns them into bytes for a handler, and
 * emitByte turns bytes into events that are read back from the other pipe. The pipes are
 * non-blocking, so reading until nothing is left ends instead of waiting.
 */
#include "platform/keyboard/keyboard.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Event {
    int type, code, value;
    bool operator==(const Event& o) const {
        return type == o.type && code == o.code && value == o.value;
    }
};

// Writes a key event and the EV_SYN that ends a report, as evdev does; the zero initialiser
// supplies the time stamps. A failed ASSERT leaves this helper alone, not the calling test.
void send(int fd, int code, int value) {
    struct input_event ev[2] = {};
    ev[0].type = EV_KEY;
    ev[0].code = static_cast<uint16_t>(code);
    ev[0].value = value;
    ev[1].type = EV_SYN;
    ASSERT_EQ(write(fd, ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
}

std::vector<Event> received(int fd) {
    std::vector<Event> out;
    struct input_event ev;
    // Stops at the first read that is not a whole event: -1 from an empty non-blocking pipe, 0 at
    // the end of a file. EV_SYN and pointer movement are dropped, so a test that needs movement
    // has to read the pipe itself.
    while (read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev))
        if (ev.type == EV_KEY) out.push_back({ev.type, ev.code, ev.value});
    return out;
}

TEST(Set1, Translation) {
    struct Case {
        int code;
        bool pressed;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {KEY_ESC, true, {0x01}},
        {KEY_A, false, {0x9E}},
        {KEY_F12, true, {0x58}},
        {KEY_UP, true, {0xE0, 0x48}},
        {KEY_RIGHTCTRL, false, {0xE0, 0x9D}},
        {KEY_KPENTER, true, {0xE0, 0x1C}},
        {KEY_PLAYPAUSE, true, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[2];
        // n is 0 to 2: one byte, or 0xE0 and one byte for an extended key. Release sets bit 7 of
        // the last byte, so KEY_A, 0x1E, comes up as 0x9E. The bytes are then decoded again and
        // have to give the same key; with n = 0 there is nothing to decode.
        int n = kbd::set1FromKey(c.code, c.pressed, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << c.code;
        kbd::Set1Decoder d;
        int code = 0;
        bool pressed = false, done = false;
        for (int i = 0; i < n; ++i)
            done = d.decode(out[i], code, pressed);
        if (n) {
            EXPECT_TRUE(done);
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(pressed, c.pressed);
        }
    }
    kbd::Set1Decoder d;
    int code;
    bool pressed;
    EXPECT_FALSE(d.decode(0xE0, code, pressed));
    EXPECT_FALSE(d.decode(0x2A, code, pressed)); // the fake shift of Print Screen
}

class KeyboardHostTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_EQ(pipe2(device, O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(virtualKbd, O_NONBLOCK), 0);
        kbd::openFakeHost(host, {device[0]}, virtualKbd[1]);
    }
    void TearDown() override {
        for (int fd : {device[0], device[1], virtualKbd[0], virtualKbd[1]})
            close(fd);
        TempDirTest::TearDown();
    }
    // Index 0 is the read end, index 1 the write end. The test writes to device[1] and reads
    // virtualKbd[0]; the host holds the opposite ends.
    int device[2], virtualKbd[2];
    kbd::Host host;
};

TEST_F(KeyboardHostTest, GrabTranslationBothWaysAndRelease) {
    ASSERT_EQ(host.devices.size(), 1u);
    EXPECT_TRUE(host.devices[0].grabbed);
    send(device[1], KEY_A, 1);
    send(device[1], KEY_UP, 1);
    send(device[1], KEY_PLAYPAUSE, 1); // no set-1 byte: straight on
    send(device[1], KEY_A, 2);         // a held key repeats its make code
    std::vector<uint8_t> bytes;
    kbd::readDevice(host, device[0], bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x1E, 0xE0, 0x48, 0x1E}));
    EXPECT_EQ(received(virtualKbd[0]), (std::vector<Event>{{EV_KEY, KEY_PLAYPAUSE, 1}}));

    // Four bytes make three events: 0xE0 is a prefix waiting for 0x50, and 0xAC is 0x2C with the
    // release bit.
    for (uint8_t b : {0x2C, 0xE0, 0x50, 0xAC})
        kbd::emitByte(host, b);
    EXPECT_EQ(received(virtualKbd[0]),
              (std::vector<Event>{{EV_KEY, KEY_Z, 1}, {EV_KEY, KEY_DOWN, 1}, {EV_KEY, KEY_Z, 0}}));
    kbd::releaseHeld(host);
    std::vector<Event> released = received(virtualKbd[0]);
    // Still down are KEY_DOWN from emitByte and KEY_PLAYPAUSE, which readDevice passed on; KEY_Z
    // has come up already.
    EXPECT_EQ(released.size(), 2u);
    for (const Event& e : released)
        EXPECT_EQ(e.value, 0);
    kbd::closeHost(host);
    EXPECT_FALSE(host.devices[0].grabbed);
}

TEST_F(KeyboardHostTest, TheStandInsOutputIsAppendedToItsFile) {
    // each launcher of a cycle adds its events after the last one's
    for (int run = 0; run < 2; ++run) {
        int fd = kbd::openFakeOutput(path("keys.out").c_str());
        ASSERT_GE(fd, 0);
        kbd::Host out;
        kbd::openFakeHost(out, {}, fd);
        kbd::emitByte(out, 0x1E);
        close(fd);
    }
    int fd = open(path("keys.out").c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_EQ(received(fd), (std::vector<Event>{{EV_KEY, KEY_A, 1}, {EV_KEY, KEY_A, 1}}));
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(path("keys.out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // without a name the events go nowhere
    fd = kbd::openFakeOutput(nullptr);
    EXPECT_GE(fd, 0);
    close(fd);
}

TEST_F(KeyboardHostTest, WaitsForTheGameAndHandsOverKeys) {
    // Sent before the command starts, so the key is already waiting in the pipe when the host
    // first looks.
    send(device[1], KEY_B, 1);
    dos::CommandProcess proc;
    ASSERT_EQ(dos::startCommand("sleep 0.3", proc), 1);
    std::vector<uint8_t> got;
    kbd::waitForCommand(
        &host, proc, 0, [&](uint8_t b) { got.push_back(b); }, [] { return false; });
    EXPECT_TRUE(proc.finished);
    EXPECT_EQ(proc.status, 0);
    EXPECT_EQ(got, (std::vector<uint8_t>{0x30}));

    // the jukebox timer ends a game that runs on
    ASSERT_EQ(dos::startCommand("sleep 30", proc), 1);
    auto start = std::chrono::steady_clock::now();
    kbd::waitForCommand(
        &host, proc, 1, [](uint8_t) {}, [] { return false; });
    // Far below the 30 seconds of the command, so passing means it was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(proc.status, 0);
}

TEST_F(KeyboardHostTest, PointerEventsOfAKeyboardPassUnchangedAndInOrder) {
    struct input_event in[6] = {};
    in[0].type = EV_REL, in[0].code = REL_X, in[0].value = -3;
    in[1].type = EV_REL, in[1].code = REL_Y, in[1].value = 5;
    in[2].type = EV_SYN;
    in[3].type = EV_KEY, in[3].code = BTN_LEFT, in[3].value = 1;
    in[4].type = EV_KEY, in[4].code = KEY_A, in[4].value = 1;
    in[5].type = EV_SYN;
    ASSERT_EQ(write(device[1], in, sizeof in), static_cast<ssize_t>(sizeof in));
    std::vector<Event> order;
    // Moves whatever has reached the virtual keyboard so far into order. The handler calls it
    // before noting its byte, so events passed on earlier come first; the call after readDevice
    // picks up the rest.
    auto passed = [&] {
        struct input_event ev;
        while (read(virtualKbd[0], &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev))
            if (ev.type != EV_SYN) order.push_back({ev.type, ev.code, ev.value});
    };
    kbd::readDevice(host, device[0], [&](uint8_t b) {
        passed();
        // Type 0 is EV_SYN, which passed() leaves out, so this marker can't be mistaken for a real
        // event.
        order.push_back({0, b, 0}); // where the handler got its byte
        kbd::emitByte(host, b);
    });
    passed();
    EXPECT_EQ(order, (std::vector<Event>{{EV_REL, REL_X, -3},
                                         {EV_REL, REL_Y, 5},
                                         {EV_KEY, BTN_LEFT, 1},
                                         {0, 0x1E, 0},
                                         {EV_KEY, KEY_A, 1}}));
}

} // namespace

namespace {

// A pad's two start buttons held a moment give Escape for the handler,
// released when they come up; one button, or a short press, gives nothing.
TEST(PadEscape, TwoStartButtonsHeldAMoment) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    kbd::Host host;
    host.fake = true;
    host.padEscape = true;
    kbd::addPad(host, fds[0], "pad");
    std::vector<uint8_t> bytes;
    auto onByte = [&bytes](uint8_t b) { bytes.push_back(b); };
    using Clock = std::chrono::steady_clock;
    Clock::time_point t0 = Clock::now();

    send(fds[1], BTN_START, 1);
    send(fds[1], BTN_A, 1); // a player button is no start button
    kbd::readPad(host, fds[0], onByte);
    EXPECT_EQ(kbd::checkPadEscape(host, t0 + std::chrono::seconds(5), onByte), -1);
    EXPECT_TRUE(bytes.empty());

    send(fds[1], BTN_SELECT, 1);
    kbd::readPad(host, fds[0], onByte);
    // Later times are counted from the moment the host recorded, so the test steps through the
    // hold without sleeping.
    Clock::time_point since = host.startsSince;
    int wait = kbd::checkPadEscape(host, since + std::chrono::milliseconds(400), onByte);
    EXPECT_GT(wait, 500); // the poll loop wakes for the rest of the moment
    EXPECT_LE(wait, 601);
    EXPECT_TRUE(bytes.empty());
    kbd::checkPadEscape(host, since + kbd::kPadEscapeHold, onByte);
    EXPECT_EQ(bytes, std::vector<uint8_t>{0x01});
    kbd::checkPadEscape(host, since + std::chrono::seconds(3), onByte); // once a hold
    EXPECT_EQ(bytes, std::vector<uint8_t>{0x01});
    // BTN_START stays down: letting go of one of the two is enough to release Escape.
    send(fds[1], BTN_SELECT, 0);
    kbd::readPad(host, fds[0], onByte);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x81}));

    // start12esc off: nothing
    host.padEscape = false;
    // BTN_START is still held from above, so both are down again and the cleared flag alone keeps
    // Escape back.
    send(fds[1], BTN_SELECT, 1);
    kbd::readPad(host, fds[0], onByte);
    EXPECT_EQ(kbd::checkPadEscape(host, Clock::now() + std::chrono::seconds(5), onByte), -1);
    EXPECT_EQ(bytes.size(), 2u);
    close(fds[0]);
    close(fds[1]);
}

TEST(PadEscape, StartButtons) {
    // BTN_BASE3 and BTN_BASE4 come from the joystick range of button codes, the first two from the
    // gamepad range.
    for (int code : {BTN_START, BTN_SELECT, BTN_BASE3, BTN_BASE4})
        EXPECT_TRUE(kbd::isStartButton(code)) << code;
    for (int code : {BTN_A, BTN_TRIGGER, BTN_MODE, KEY_1, KEY_2})
        EXPECT_FALSE(kbd::isStartButton(code)) << code;
}

} // namespace
