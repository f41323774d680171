/*
 * Drives the keyboard handler with raw scan codes and checks the bytes that come out for the
 * emulator. Bench stands on both sides: feed sends each byte through the 8042 model, which calls
 * keyboardInterrupt, and the handler answers through the HookActions overrides. Bytes given to
 * passOn are collected, while bytes given to inject go back into the controller and reach the
 * handler again like typed ones. A table covers remapping, shift keys and Escape from the start
 * buttons; the other tests cover the end of a game and the coin signal.
 */
#include "launcher/hook.h"
#include "platform/keyboard/keyboard.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds real bytes through the handler and the 8042 model, collecting what
// reaches the emulator.
struct Bench : HookActions {
    HookState h;
    LaunchState s;
    kbd::Controller8042 ctl;
    Bytes passed;
    int eois = 0;
    void passOn(uint8_t b) override { passed.push_back(b); }
    void inject(uint8_t b) override { ctl.write(b); }
    void endOfInterrupt() override { ++eois; }
    // Clears passed but keeps h, s and ctl, so feeds in a row on one Bench continue the same
    // keyboard state and each returns just its own output.
    Bytes feed(const Bytes& in) {
        passed.clear();
        for (uint8_t b : in)
            ctl.deliver(b, [this](uint8_t x) { keyboardInterrupt(h, s, x, *this); });
        return passed;
    }
    // A t2 of 0 means no second target: 1D mapped to 2C gives 2C on the press and AC on the
    // release, the release being the press code with bit 7 set.
    void remap(int j, uint8_t src, uint8_t t1, uint8_t t2 = 0) {
        s.remapSource[j] = src;
        s.remapTarget1[j] = t1;
        s.remapTarget2[j] = t2;
    }
    void shift(int i, uint8_t src, uint8_t target) {
        s.shiftSource[i] = src;
        s.shiftTarget[i] = target;
    }
};

TEST(KeyboardHook, Cases) {
    struct Case {
        const char* name;
        void (*setup)(Bench&);
        Bytes in, out;
    } cases[] = {
        {"a plain key passes", [](Bench&) {}, {0x1E, 0x9E}, {0x1E, 0x9E}},
        {"a remapped key", [](Bench& b) { b.remap(0, 0x1D, 0x2C); }, {0x1D, 0x9D}, {0x2C, 0xAC}},
        {"two targets",
         [](Bench& b) { b.remap(0, 0x1D, 0x2C, 0x2D); },
         {0x1D, 0x9D},
         {0x2C, 0x2D, 0xAC, 0xAD}},
        {"a real key while the injection count is not 0",
         [](Bench& b) {
             b.remap(0, 0x1D, 0x2C);
             // The first 1D counts as an injected byte: it passes unchanged and uses up the count.
             // The second finds the count at 0 and becomes 2C.
             b.h.injectionCount = 1;
         },
         {0x1D, 0x1D},
         {0x1D, 0x2C}},
        {"shift source and remap source with the shift key held",
         [](Bench& b) {
             // The shift target goes out before the remap target, on the press (19, 2C) as on the
             // release (99, AC).
             b.shift(0, 0x1D, 0x19);
             b.remap(0, 0x1D, 0x2C);
         },
         {0x02, 0x1D, 0x9D, 0x82},
         {0x02, 0x19, 0x2C, 0x99, 0xAC, 0x82}},
        {"a release after the shift key was released",
         [](Bench& b) { b.shift(0, 0x1D, 0x19); },
         {0x02, 0x1D, 0x82, 0x9D},
         // the button's own byte goes first, its injected shift target after it
         {0x02, 0x1D, 0x19, 0x82, 0x9D}},
        {"the shift table ends at a 0 target",
         [](Bench& b) {
             b.shift(0, 0x1D, 0x19);
             b.shift(2, 0x1E, 0x20); // behind an empty entry
         },
         {0x02, 0x1E},
         {0x02, 0x1E}},
        {"Start1+2 is Escape, once, with no release",
         [](Bench& b) { b.s.start12esc = true; },
         {0x02, 0x03, 0x83, 0x82, 0x02, 0x03},
         {0x02, 0x01, 0x83, 0x82, 0x02, 0x03}},
        {"Start2 before Start1 is nothing special",
         [](Bench& b) { b.s.start12esc = true; },
         {0x03, 0x02, 0x83, 0x82},
         {0x03, 0x02, 0x83, 0x82}},
        {"Start2 as shift key",
         [](Bench& b) {
             b.s.start12esc = true;
             b.s.shiftKey = 3;
             b.s.otherStart = 2;
         },
         {0x03, 0x02},
         {0x03, 0x01}},
        {"Escape as a remap source",
         [](Bench& b) {
             b.s.start12esc = true;
             // The Escape made from 02 and 03 runs through the remap table like a typed 01, so
             // both come out as 10.
             b.remap(0, 0x01, 0x10);
         },
         {0x02, 0x03, 0x01},
         {0x02, 0x10, 0x10}},
        {"E0h is key 60h released",
         [](Bench& b) { b.remap(0, 0x60, 0x39); },
         {0xE0, 0x48},
         {0xB9, 0x48}},
        {"E0h passes when nothing is remapped",
         [](Bench&) {},
         {0xE0, 0x48, 0xE0, 0xC8},
         {0xE0, 0x48, 0xE0, 0xC8}},
        {"a 0 source ends the remap table",
         [](Bench& b) {
             // Slot 1 stays 0, so the search never reaches slot 2 and 1E passes.
             b.remap(0, 0x1D, 0x2C);
             b.remap(2, 0x1E, 0x2D);
         },
         {0x1E},
         {0x1E}},
    };
    for (const Case& c : cases) {
        Bench b;
        c.setup(b);
        EXPECT_EQ(b.feed(c.in), c.out) << c.name;
        // A count left above 0 would let the next real key through unmapped.
        EXPECT_EQ(b.h.injectionCount, 0) << c.name;
    }
}

TEST(KeyboardHook, AltLeftDownIsReleasedAtTheEnd) {
    Bench b;
    b.remap(0, 0x1D, 0x38);
    EXPECT_EQ(b.feed({0x1D}), (Bytes{0x38}));
    EXPECT_EQ(b.h.altState, 0);
    // gameEnded only queues the release in the controller; nothing reaches passed until the loop
    // below hands the queue to the handler.
    gameEnded(b.h, b);
    b.passed.clear();
    while (!b.ctl.queue.empty()) {
        uint8_t x = b.ctl.queue.front();
        b.ctl.queue.pop_front();
        keyboardInterrupt(b.h, b.s, x, b);
    }
    EXPECT_EQ(b.passed, (Bytes{0xB8}));

    Bench up;
    EXPECT_EQ(up.feed({0x38, 0xB8}), (Bytes{0x38, 0xB8}));
    gameEnded(up.h, up);
    EXPECT_TRUE(up.ctl.queue.empty());
}

TEST(KeyboardHook, JukeboxCoinAndInstallation) {
    Bench b;
    b.s.jukebox = true;
    b.s.coinScan = 0x06;
    int18h(b.h);
    EXPECT_EQ(b.h.hookMarker, kMarkerInstalled);
    EXPECT_TRUE(b.h.installed);
    // 86 is the release of coin key 06; only the press raises the signal.
    EXPECT_EQ(b.feed({0x1E, 0x86}), (Bytes{0x1E, 0x86}));
    EXPECT_EQ(b.h.coinSignal, 0);
    EXPECT_EQ(b.feed({0x06}), (Bytes{0x06}));
    EXPECT_EQ(b.h.coinSignal, 0x40);
    EXPECT_EQ(b.h.hookMarker, kMarkerReinstall);
    int18h(b.h); // again after the coin: ours already, so only the marker
    EXPECT_EQ(b.h.hookMarker, kMarkerInstalled);
    EXPECT_FALSE(b.h.chainsToSelf);

    Bench five;
    five.s.jukebox = true;
    // coinScan keeps its default here, and 05 still counts as a coin.
    five.feed({0x05});
    EXPECT_EQ(five.h.coinSignal, 0x40);
    Bench notJukebox;
    notJukebox.feed({0x06, 0x05});
    EXPECT_EQ(notJukebox.h.coinSignal, 0);
}

} // namespace
