// Joysticks and pads: detection, calibration and poll over simulated devices
// on the PC ports (game port, Sidewinder, Gamepad Pro, PSX pads on the
// printer port), and over the host's joysticks (scripted SDL pads).
#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/input/joystick.h"
#include "platform/ports/gameport.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// ---- simulated devices ----

// Analogue sticks: after the write that fires the timers, an axis bit stays
// 1 for its count of reads (an absent axis never falls); bits 4 to 7 are
// the buttons, 0 = pressed.
struct GamePortSim : ports::RawPortDevice {
    int counts[4] = {-1, -1, -1, -1}; // -1: no stick on the axis
    uint8_t buttons = 0xF0;
    int left[4] = {};
    uint8_t in(uint16_t port) override {
        if (port != ports::kGamePort) return 0xFF;
        uint8_t v = buttons;
        for (int a = 0; a < 4; ++a) {
            if (counts[a] < 0)
                v |= 1 << a;
            else if (left[a] > 0) {
                v |= 1 << a;
                --left[a];
            }
        }
        return v;
    }
    void out(uint16_t port, uint8_t) override {
        if (port == ports::kGamePort)
            for (int a = 0; a < 4; ++a)
                left[a] = counts[a];
    }
};

// Port values one read after the other (the Sidewinder's samples, the
// Gamepad Pro's stream), the last one kept when they run out.
struct SequenceSim : ports::RawPortDevice {
    std::vector<uint8_t> values;
    size_t next = 0;
    bool cycle = false;
    uint8_t in(uint16_t) override {
        if (values.empty()) return 0xFF;
        if (next >= values.size()) return cycle ? values[(next++) % values.size()] : values.back();
        return values[next++];
    }
    void out(uint16_t, uint8_t) override {}
};

// PSX pads on the printer port: each watches its select line, takes the
// command bit at the clock's rising edge and puts its reply bit out at the
// falling edge on its data line; after a byte the acknowledge line is low
// for one read.
struct PsxPad {
    int select = 0, address = 1;
    uint8_t id = 0x41;            // digital pad: 1 pair of bytes after 5Ah
    uint8_t b1 = 0xFF, b2 = 0xFF; // 0 = pressed
    bool selected = false;
    int bit = 0;
    std::vector<uint8_t> got;              // bytes of this selection
    std::vector<std::vector<uint8_t>> log; // every selection's bytes
    uint8_t in = 0, outByte = 0xFF;
    bool outBit = true, ack = false;
    uint8_t reply(size_t index) const {
        if (got.empty() || got[0] != address) return 0xFF;
        std::vector<uint8_t> r = {0xFF, id, 0x5A, b1, b2, 0x80, 0x80, 0x80, 0x80};
        return index < r.size() ? r[index] : 0xFF;
    }
};

struct PsxSim : ports::RawPortDevice {
    std::vector<PsxPad> pads;
    uint8_t data = 0xFF;
    uint8_t in(uint16_t port) override {
        if (port != ports::kPrinterStatus) return 0xFF;
        uint8_t status = 0xFF;
        for (PsxPad& p : pads) {
            uint8_t dataBit = p.select == 1 ? 0x10 : 0x40, ackBit = p.select == 1 ? 0x08 : 0x20;
            if (p.selected && !p.outBit) status &= ~dataBit;
            if (p.ack) {
                status &= ~ackBit;
                p.ack = false;
            }
        }
        return status;
    }
    void out(uint16_t port, uint8_t v) override {
        if (port != ports::kPrinterData) return;
        static const uint8_t kLines[6] = {0x02, 0x02, 0x08, 0x10, 0x20, 0x40};
        uint8_t before = data;
        data = v;
        for (PsxPad& p : pads) {
            bool sel = !(v & kLines[p.select]);
            if (sel && !p.selected) {
                p.got.clear();
                p.bit = 0;
                p.in = 0;
                p.outByte = p.reply(0);
            }
            if (!sel && p.selected && !p.got.empty()) p.log.push_back(p.got);
            p.selected = sel;
            if (!sel) continue;
            if ((before & 0x04) && !(v & 0x04)) p.outBit = (p.outByte >> p.bit) & 1;
            if (!(before & 0x04) && (v & 0x04)) {
                if (v & 0x01) p.in |= 1 << p.bit;
                if (++p.bit == 8) {
                    p.got.push_back(p.in);
                    p.bit = 0;
                    p.in = 0;
                    p.outByte = p.reply(p.got.size());
                    p.ack = p.reply(1) != 0xFF;
                }
            }
        }
    }
};

// ---- the fixture ----

class Joystick : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
        resolveJoystickActions();
        settings.logging = 2;
        logOpen("C:\\", false, "");
        std::memset(actionStates, 0, sizeof actionStates);
    }
    void TearDown() override {
        ports::attachRawPorts(nullptr);
        inp::detachScriptedJoysticks();
        logClose();
        TempDirTest::TearDown();
    }
    std::string log() {
        logFlush();
        return readFile("Talvoren.LOG");
    }
    int poll() {
        std::memset(actionStates, 0, sizeof actionStates);
        return pollJoysticks();
    }
    bool logged(const char* line) {
        return log().find(std::string(line) + "\r\n") != std::string::npos;
    }
};

// ---- the game port ----

TEST(JoystickRules, CalibratedThresholds) {
    struct Case {
        int centre, low, high;
    } cases[] = {{1000, 562, 1438}, {300, 168, 432}, {301, 169, 433},
                 {17, 10, 24},      {7, 4, 10},      {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(lowThreshold(c.centre), c.low) << c.centre;
        EXPECT_EQ(highThreshold(c.centre), c.high) << c.centre;
    }
}

TEST_F(Joystick, GamePortDetection) {
    struct Case {
        int joytype;
        int counts[4];
        int sticks, joytypeAfter;
        const char* lines[2];
    } cases[] = {
        {1,
         {400, 420, -1, -1},
         1,
         1,
         {"2 Button PC Joystick/pad selected", "1 PC Joystick/pad found"}},
        {1,
         {400, 420, 500, 520},
         2,
         1,
         {"2 Button PC Joystick/pad selected", "2 PC Joystick/pads found"}},
        {2,
         {-1, -1, -1, -1},
         0,
         0,
         {"4 Button PC Joystick/pad selected", "NO PC Joystick/pad found"}},
        // six and eight buttons need the second pair of axes too
        {3,
         {400, 420, -1, -1},
         0,
         0,
         {"6 Button PC Joystick/pad selected", "NO PC Joystick/pad found"}},
        {4,
         {400, 420, 300, 300},
         1,
         4,
         {"8 Button PC Joystick/pad selected", "1 PC Joystick/pad found"}},
    };
    for (const Case& c : cases) {
        GamePortSim sim;
        std::memcpy(sim.counts, c.counts, sizeof sim.counts);
        ports::attachRawPorts(&sim);
        settings.joytype = c.joytype;
        detectJoystick();
        EXPECT_EQ(gamePort.sticks, c.sticks) << c.joytype;
        EXPECT_EQ(settings.joytype, c.joytypeAfter) << c.joytype;
        std::string both = std::string(c.lines[0]) + "\r\n" + c.lines[1] + "\r\n";
        EXPECT_NE(log().find(both), std::string::npos) << log();
    }
    // calibration: the centres of 8 reads, thresholds from them
    GamePortSim sim;
    int counts[4] = {400, 301, 500, 17};
    std::memcpy(sim.counts, counts, sizeof counts);
    ports::attachRawPorts(&sim);
    settings.joytype = 4;
    detectJoystick();
    EXPECT_EQ(gamePort.centre[1], 301);
    EXPECT_EQ(gamePort.low[1], 169);
    EXPECT_EQ(gamePort.high[1], 433);
    EXPECT_EQ(gamePort.low[3], 10);
    EXPECT_EQ(gamePort.high[3], 24);
}

TEST_F(Joystick, IllegalValuesDisableTheJoystick) {
    for (int type : {0, 8, -1}) {
        settings.joytype = type;
        detectJoystick();
        EXPECT_EQ(settings.joytype, 0);
        std::string line =
            "Illegal Joystick Value (" + std::to_string(type) + "), Joystick disabled";
        EXPECT_TRUE(logged(line.c_str())) << log();
    }
    EXPECT_EQ(poll(), 0);
}

TEST_F(Joystick, GamePortPoll) {
    GamePortSim sim;
    int centre[4] = {400, 400, 400, 400};
    std::memcpy(sim.counts, centre, sizeof centre);
    ports::attachRawPorts(&sim);
    settings.joytype = 1;
    detectJoystick();
    ASSERT_EQ(gamePort.sticks, 2);
    // at rest, buttons up (bits at 1): nothing, no input
    EXPECT_EQ(poll(), 0);
    for (uint8_t s : actionStates)
        EXPECT_EQ(s, 0);
    // the second stick: buttons from bits 6 and 7, directions from X2 and Y2
    sim.buttons = 0x30;  // bits 6 and 7 at 0: pressed
    sim.counts[2] = 100; // below 9/16 of the centre: left
    sim.counts[3] = 700; // above 23/16: down
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kp2butt1], 1); // j2but1
    EXPECT_EQ(actionStates[kp2butt2], 1); // j2but2
    EXPECT_EQ(actionStates[k2left], 1);   // a game-port direction stores 1
    EXPECT_EQ(actionStates[k2down], 1);
    EXPECT_EQ(actionStates[kp1butt1], 0);
    EXPECT_EQ(actionStates[kleft], 0);
    // the first stick's first button: bit 4 at 0
    sim.buttons = 0xE0;
    sim.counts[2] = sim.counts[3] = 400;
    sim.counts[1] = 100;
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kp1butt1], 1);
    EXPECT_EQ(actionStates[kup], 1);
    EXPECT_EQ(actionStates[kp2butt1], 0);
    // in a cocktail cabinet the second stick takes control of the menu
    settings.cocktailmode = 0; // yes
    settings.playercontrol = 0;
    resetCocktailSwitch();
    sim.buttons = 0xF0;
    sim.counts[1] = 400;
    sim.counts[3] = 700; // player 2 down
    poll();
    int cursor = 5;
    cocktailMove(cursor, 10);
    EXPECT_EQ(cursor, 6);
    EXPECT_EQ(settings.playercontrol, 1);
    sim.counts[3] = 400;
    // a stick pulled out since: no direction from a loop that ran out
    sim.counts[0] = sim.counts[1] = -1;
    sim.buttons = 0xF0;
    EXPECT_EQ(poll(), 0);
}

TEST_F(Joystick, SixAndEightButtonsOnTheSecondAxes) {
    GamePortSim sim;
    int centre[4] = {400, 400, 400, 400};
    std::memcpy(sim.counts, centre, sizeof centre);
    ports::attachRawPorts(&sim);
    settings.joytype = 3;
    detectJoystick();
    sim.buttons = 0x70;        // button 4: j1but4 = knxtclist
    sim.counts[2] = 400 - 128; // button 5: j1but5 = knxtemu
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[knxtclist], 1);
    EXPECT_EQ(actionStates[knxtemu], 1);
    sim.counts[2] = 400 - 127; // only exactly the centre less 128
    sim.buttons = 0xF0;
    EXPECT_EQ(poll(), 0);

    settings.joytype = 4;
    std::memcpy(sim.counts, centre, sizeof centre);
    detectJoystick();
    sim.counts[2] = 100; // X2 left: button 5
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[knxtemu], 1);
    EXPECT_EQ(actionStates[kleft], 0); // the first stick stays put
    settings.j1but[7][0] = 0;
    std::strcpy(settings.j1but[6], "kexit");
    resolveJoystickActions();
    sim.counts[2] = 700; // X2 right: button 7
    poll();
    EXPECT_EQ(actionStates[kexit], 1);
    // button 8 bound to nothing still counts as input
    sim.counts[2] = 400;
    sim.counts[3] = 700;
    EXPECT_NE(poll(), 0);
    for (uint8_t s : actionStates)
        EXPECT_EQ(s, 0);
}

// ---- Sidewinder ----

// The samples of a Sidewinder run: clock high idle, a short low phase
// before each stored sample, 15 low samples at the end.
std::vector<uint8_t> sidewinderSamples(const std::vector<uint16_t>& words, bool triplet,
                                       int extraStored = 0) {
    std::vector<uint8_t> s(20, 0xFF);
    auto pulse = [&s](uint8_t data) {
        s.push_back(0x00);
        s.push_back(static_cast<uint8_t>(0x10 | data));
    };
    for (uint16_t w : words) {
        if (triplet) {
            for (int k = 0; k < 5; ++k) {
                uint8_t data = 0xE0;
                for (int t = 0; t < 3; ++t)
                    if (w & (1 << (1 + 3 * k + t))) data &= ~(0x20 << t);
                pulse(data);
            }
        } else {
            for (int k = 0; k < 15; ++k)
                pulse((w & (1 << (k + 1))) ? 0x00 : 0x20);
        }
    }
    for (int i = 0; i < extraStored; ++i)
        pulse(0xE0);
    for (int i = 0; i < 16; ++i)
        s.push_back(0x00);
    while (s.size() < 200)
        s.push_back(0x00);
    return s;
}

TEST(JoystickSidewinder, SampleRuns) {
    // words with an odd number of 1 bits (bit 0 is never sent)
    const uint16_t a = 0x0002, b = 0x002A, c = 0x8000 | 0x0116;
    struct Case {
        const char* what;
        std::vector<uint16_t> words;
        bool triplet;
        int extra, pads;
    } cases[] = {
        {"serial, one pad", {a}, false, 0, 1},
        {"serial, two pads", {a, b}, false, 0, 2},
        {"triplet, two pads", {a, b}, true, 0, 2},
        // 20 stored samples: three pads in triplet mode (the rest unread)
        {"triplet, 20 samples", {a, b, c}, true, 5, 3},
        {"7 samples", {}, true, 7, -1},
    };
    for (const Case& k : cases) {
        uint16_t words[kSidewinderPads] = {9, 9, 9, 9};
        std::vector<uint8_t> s = sidewinderSamples(k.words, k.triplet, k.extra);
        ASSERT_LE(s.size(), 200u) << k.what;
        EXPECT_EQ(sidewinderDecode(s.data(), 200, words), k.pads) << k.what;
        if (k.pads < 0) continue;
        for (int p = 0; p < kSidewinderPads; ++p)
            EXPECT_EQ(words[p], p < k.pads ? k.words[p] : 0) << k.what << " pad " << p;
    }
    // no 15 samples with the clock high: no reading
    std::vector<uint8_t> low(200, 0x00);
    uint16_t words[kSidewinderPads] = {};
    EXPECT_EQ(sidewinderDecode(low.data(), 200, words), -1);
    // the data never ends within the samples
    std::vector<uint8_t> busy(20, 0x10);
    while (busy.size() < 200) {
        busy.push_back(0x00);
        busy.push_back(0x10);
    }
    EXPECT_EQ(sidewinderDecode(busy.data(), 200, words), -1);
}

TEST(JoystickSidewinder, AWordWithWrongParityKeepsThePreviousOne) {
    uint16_t kept = 0x0002;
    keepSidewinderWord(kept, 0x0006); // two 1 bits
    EXPECT_EQ(kept, 0x0002);
    keepSidewinderWord(kept, 0x0007);
    EXPECT_EQ(kept, 0x0007);
    keepSidewinderWord(kept, 0x0000);
    EXPECT_EQ(kept, 0x0007);
}

TEST_F(Joystick, SidewinderPoll) {
    SequenceSim sim;
    sim.values = sidewinderSamples({0x0002 | 0x0020 | 0x0040, 0x0010}, false);
    sim.cycle = true;
    ports::attachRawPorts(&sim);
    settings.joytype = 5;
    detectJoystick();
    EXPECT_EQ(settings.joytype, 5);
    EXPECT_TRUE(logged("2 Sidewinder Pad(s) Found")) << log();
    sim.next = 0;
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kup], 0x80);   // a pad direction stores 80h
    EXPECT_EQ(actionStates[kp1butt1], 1); // buttons 1
    EXPECT_EQ(actionStates[kp1butt2], 1);
    EXPECT_EQ(actionStates[k2left], 0x80); // the second pad is player 2
    // a failed read sets nothing
    sim.values.assign(200, 0x00);
    sim.next = 0;
    EXPECT_EQ(poll(), 0);
    // not there at all: joytype 0
    SequenceSim none;
    ports::attachRawPorts(&none);
    detectJoystick();
    EXPECT_EQ(settings.joytype, 0);
    EXPECT_TRUE(logged("NO Sidewinder Found")) << log();
}

// ---- Gamepad Pro ----

// Port values of a Gamepad Pro on pad 0's lines (clock 10h, data 20h): each
// bit is the clock going low with the data, then high again.
std::vector<uint8_t> gamepadProStream(const std::vector<int>& bits, int pad = 0) {
    uint8_t clock = pad == 0 ? 0x10 : 0x40, data = pad == 0 ? 0x20 : 0x80;
    std::vector<uint8_t> v = {static_cast<uint8_t>(0x0F | clock)};
    for (int b : bits) {
        uint8_t d = b ? data : 0;
        v.push_back(static_cast<uint8_t>(0x0F | d));
        v.push_back(static_cast<uint8_t>(0x0F | d | clock));
    }
    return v;
}

// One bit, the sync of five 1 bits, 14 data bits with a 0 before every four,
// then zeros up to `total` bits.
std::vector<int> gamepadProBits(uint16_t word, int total = 60) {
    std::vector<int> bits = {0, 1, 1, 1, 1, 1};
    for (int k = 0; k < 14; ++k) {
        if (k % 4 == 0) bits.push_back(0);
        bits.push_back((word >> (14 - k)) & 1);
    }
    while (static_cast<int>(bits.size()) < total)
        bits.push_back(0);
    return bits;
}

TEST_F(Joystick, GamepadProReads) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool cycle;
        uint16_t word;
    } cases[] = {
        {"a reading", gamepadProStream(gamepadProBits(0x4A52)), false, 0x4A52},
        {"nothing pressed", gamepadProStream(gamepadProBits(0)), false, 0},
        {"no pad: the port stands still", {0xFF}, false, kGamepadProAbsent},
        // the sync is looked for from the second bit on
        {"no sync", gamepadProStream(std::vector<int>(60, 0)), false, kGamepadProAbsent},
    };
    for (const Case& c : cases) {
        SequenceSim sim;
        sim.values = c.stream;
        sim.cycle = c.cycle;
        ports::attachRawPorts(&sim);
        EXPECT_EQ(gamepadProRead(0), c.word) << c.what;
    }
    // 40 good bits, then the data line alone keeps moving: too few bits
    std::vector<uint8_t> stream = gamepadProStream(gamepadProBits(0x4A52, 40));
    for (int i = 0; i < 300; ++i)
        stream.push_back(i % 2 ? 0x3F : 0x1F);
    SequenceSim sim;
    sim.values = stream;
    ports::attachRawPorts(&sim);
    EXPECT_EQ(gamepadProRead(0), kGamepadProAbsent);
}

TEST_F(Joystick, GamepadProDetectionAndPoll) {
    SequenceSim sim;
    // Gamepad Pro: up 10h, button 1 80h
    sim.values = gamepadProStream(gamepadProBits(0x0010 | 0x0080));
    sim.cycle = true;
    ports::attachRawPorts(&sim);
    settings.joytype = 6;
    detectJoystick();
    EXPECT_TRUE(logged("Gamepad Pro selected")) << log();
    EXPECT_TRUE(logged("1 Gamepad Pro Found")) << log(); // pad 1's lines never move
    EXPECT_EQ(settings.joytype, 6);
    sim.next = 0;
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kup], 0x80);
    EXPECT_EQ(actionStates[kp1butt1], 1);

    SequenceSim none;
    ports::attachRawPorts(&none);
    detectJoystick();
    EXPECT_TRUE(logged("NO Gamepad Pro Found")) << log();
    EXPECT_EQ(settings.joytype, 0);
}

// ---- PSX pads ----

TEST_F(Joystick, PsxEnumerationAndWords) {
    PsxSim sim;
    sim.pads.resize(2);
    sim.pads[0].select = 0;
    sim.pads[1].select = 2;
    sim.pads[1].address = 1;
    sim.pads[1].id = 0x73; // analogue: three pairs of bytes
    ports::attachRawPorts(&sim);
    EXPECT_EQ(psxProbe(0, 2), -1); // nobody at address 2
    EXPECT_EQ(psxProbe(0, 1), 4);
    ASSERT_EQ(psxEnumerate(), 2);
    EXPECT_EQ(pads.psxSelect[1], 2);
    EXPECT_EQ(pads.psxKind[1], 7);
    struct Case {
        uint8_t b1, b2;
        uint16_t word;
    } cases[] = {
        {0xFF, 0xFF, 0},          {0xEF, 0xFF, 0x2}, // b1 bit 4: up
        {0xF7, 0xFF, 0x2000},                        // b1 bit 3: Start
        {0xFE, 0xFF, 0x4000},                        // b1 bit 0: Select
        {0x7F, 0xFF, 0x10},                          // b1 bit 7: left
        {0xFF, 0xBF, 0x20},                          // b2 bit 6: Cross
        {0xFF, 0xEF, 0x80},                          // b2 bit 4: Triangle
        {0xFF, 0xFD, 0x1000},                        // b2 bit 1: R2
        {0xDF, 0x7F, 0x8 | 0x40},
    };
    for (const Case& c : cases) {
        for (PsxPad& p : sim.pads) {
            p.b1 = c.b1;
            p.b2 = c.b2;
        }
        EXPECT_EQ(psxRead(0, 1), c.word) << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(psxRead(2, 1), c.word) << int(c.b1) << " " << int(c.b2);
    }
    // nobody answers (the reply's low nibble 0Fh): no buttons
    EXPECT_EQ(psxRead(3, 1), 0);
    // a reply with no button bytes (low nibble 0) gives no buttons
    sim.pads[0].id = 0x40;
    sim.pads[0].b1 = 0x00;
    EXPECT_EQ(psxRead(0, 1), 0);
}

TEST_F(Joystick, PsxPollSendsTheCommandSequencesOnce) {
    PsxSim sim;
    sim.pads.resize(2);
    sim.pads[1].select = 1; // the same select line, its own data line
    ports::attachRawPorts(&sim);
    settings.joytype = 7;
    detectJoystick();
    EXPECT_EQ(settings.joytype, 7);
    EXPECT_TRUE(logged("2 PSX Pad(s) Found")) << log();
    sim.pads[0].b1 = 0xEF; // player 1 up
    sim.pads[1].b2 = 0xBF; // player 2 Cross: j2but1
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kup], 0x80);
    EXPECT_EQ(actionStates[kp2butt1], 1);
    // both pads hear both pads' sequences on their shared select line
    auto sequences = [&sim] {
        int n = 0;
        for (const std::vector<uint8_t>& bytes : sim.pads[0].log)
            if (bytes.size() == 6 && bytes[1] == 0x43 && bytes[3] == 0x01) ++n;
        return n;
    };
    EXPECT_EQ(sequences(), 2);
    poll();
    detectJoystick(); // detected again: still once a run
    poll();
    EXPECT_EQ(sequences(), 2);
    std::vector<uint8_t> mode = {1, 0x4D, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_NE(std::find(sim.pads[1].log.begin(), sim.pads[1].log.end(), mode),
              sim.pads[1].log.end());
    // no pad on the port: joytype 0
    PsxSim none;
    ports::attachRawPorts(&none);
    detectJoystick();
    EXPECT_EQ(settings.joytype, 0);
}

// ---- the host's joysticks ----

TEST_F(Joystick, HostSticksAsGamePortReadings) {
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(2, why)) << why;
    settings.joytype = 1;
    detectJoystick();
    EXPECT_EQ(gamePort.sticks, 2);
    EXPECT_EQ(gamePort.centre[0], 1000); // K = 1000 at rest
    EXPECT_EQ(gamePort.low[0], 562);
    EXPECT_EQ(gamePort.high[0], 1438);
    EXPECT_TRUE(logged("2 PC Joystick/pads found")) << log();
    inp::scriptedHat(2, 1, inp::kPadUp); // a hat at full scale
    inp::scriptedButton(2, 2, true);
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[k2up], 1);
    EXPECT_EQ(actionStates[kp2butt2], 1);
    inp::scriptedHat(2, 1, 0);
    inp::scriptedButton(2, 2, false);
    inp::scriptedAxis(1, 1, -14000); // count 572: not yet below 9/16 of the centre
    EXPECT_EQ(poll(), 0);
    inp::scriptedAxis(1, 1, -15000); // count 542
    EXPECT_NE(poll(), 0);
    EXPECT_EQ(actionStates[kleft], 1);
}

TEST_F(Joystick, HostPadsAsPadWords) {
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(2, why)) << why;
    for (int type : {5, 6, 7}) {
        settings.joytype = type;
        detectJoystick();
        EXPECT_EQ(settings.joytype, type);
        inp::scriptedHat(1, 1, inp::kPadDown);
        inp::scriptedButton(1, 10, true); // start: j1start = kp1start
        inp::scriptedButton(2, 1, true);  // button 1: j2but1 = kp2butt1
        EXPECT_NE(poll(), 0) << type;
        EXPECT_EQ(actionStates[kdown], 0x80) << type;
        EXPECT_EQ(actionStates[kp1start], 1) << type;
        EXPECT_EQ(actionStates[kp2butt1], 1) << type;
        inp::scriptedHat(1, 1, 0);
        inp::scriptedButton(1, 10, false);
        inp::scriptedButton(2, 1, false);
        EXPECT_EQ(poll(), 0) << type;
    }
}

} // namespace

namespace {

// A device not found is None for this run only: the settings file keeps the
// owner's type, so the next start (every return from a game) looks again.
TEST_F(Joystick, AMissingDeviceIsNoneForThisRunOnly) {
    for (int type = 1; type <= 7; ++type) {
        settings.joytype = type;
        detectJoystick();
        EXPECT_EQ(settings.joytype, 0) << type;
        EXPECT_EQ(ownersJoytype(), type);
    }
    EXPECT_TRUE(logged("NO PC Joystick/pad found")) << log();
    EXPECT_TRUE(logged("NO PSX Pad Found")) << log();
    // found, or None chosen, is what the file gets
    std::string why;
    ASSERT_TRUE(inp::attachScriptedJoysticks(1, why)) << why;
    settings.joytype = 5;
    detectJoystick();
    EXPECT_EQ(ownersJoytype(), 5);
    settings.joytype = 0;
    detectJoystick();
    EXPECT_EQ(ownersJoytype(), 0);
}

// A second pad plugged in after the start plays as player 2 whatever the
// type; a game-port stick is calibrated where it rests when it comes.
TEST_F(Joystick, APadPluggedInAfterTheStartIsPlayerTwo) {
    for (int type : {1, 5, 6, 7}) {
        SCOPED_TRACE(type);
        std::string why;
        ASSERT_TRUE(inp::attachScriptedJoysticks(1, why)) << why;
        settings.joytype = type;
        detectJoystick();
        ASSERT_EQ(settings.joytype, type);
        ASSERT_TRUE(inp::attachScriptedJoysticks(2, why)) << why;
        poll(); // it is there, untouched
        inp::scriptedHat(2, 1, inp::kPadDown);
        inp::scriptedButton(2, 1, true);
        EXPECT_NE(poll(), 0);
        EXPECT_NE(actionStates[k2down], 0);
        EXPECT_EQ(actionStates[kp2butt1], 1);
        EXPECT_EQ(actionStates[kdown], 0);
    }
    EXPECT_TRUE(logged("2 PC Joystick/pads found")) << log();
}

} // namespace
