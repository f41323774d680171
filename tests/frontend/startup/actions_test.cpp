#include "frontend/input/filter.h"
#include "frontend/savers/savers.h"
#include "frontend/startup/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the filter over passes where one action is held (1) or released (0)
// and returns the passes (from 1) on which it fired.
std::vector<int> firings(int action, const std::string& held, int autorepeat,
                         bool heldAtStart = false, bool buttonsRepeat = false) {
    ActionFilter f;
    if (heldAtStart) {
        uint8_t before[kKeyActions] = {};
        before[action] = 0x80;
        holdActionsDownAtStart(f, before);
    }
    std::vector<int> fired;
    for (size_t i = 0; i < held.size(); ++i) {
        uint8_t s[kKeyActions] = {};
        if (held[i] == '1') s[action] = 0x80;
        filterActions(f, s, autorepeat, buttonsRepeat);
        if (s[action]) fired.push_back(static_cast<int>(i) + 1);
    }
    return fired;
}

TEST(ActionFilter, DirectionsRepeatAfterTheDelay) {
    struct Case {
        const char* what;
        int action;
        std::string held;
        int autorepeat;
        std::vector<int> fired;
    } cases[] = {
        {"held Down, autorepeat 5: pass 1, then from 6 on", kdown, "111111111", 5, {1, 6, 7, 8, 9}},
        {"a release starts the count again", kdown, "11101111111", 5, {1, 5, 10, 11}},
        {"player 2's directions repeat too", k2right, "1111111", 5, {1, 6, 7}},
        {"autorepeat 1 fires every pass", kup, "1111", 1, {1, 2, 3, 4}},
        {"autorepeat 0 fires every pass", kleft, "111", 0, {1, 2, 3}},
        {"taps each fire", kdown, "101010", 5, {1, 3, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firings(c.action, c.held, c.autorepeat), c.fired) << c.what;
}

TEST(ActionFilter, ButtonsFireOncePerPress) {
    struct Case {
        const char* what;
        int action;
        std::string held;
        std::vector<int> fired;
    } cases[] = {
        {"held Run starts one game", kp1start, "11111111", {1}},
        {"two presses", kp1start, "1100110", {1, 5}},
        {"every button, lock", klock, "111", {1}},
        {"every button, screen shot", ksshot, "1111", {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firings(c.action, c.held, 5), c.fired) << c.what;
    // in the option window on a wide range, buttons repeat like directions
    EXPECT_EQ(firings(kp1start, "1111111", 5, false, true), (std::vector<int>{1, 6, 7}));
    // a button held while its repeat ends (the selection moved to a narrow
    // range) does not fire again until it is pressed anew
    ActionFilter f;
    std::vector<int> fired;
    for (int pass = 1; pass <= 5; ++pass) {
        uint8_t s[kKeyActions] = {};
        s[kp1butt2] = pass != 4 ? 1 : 0;
        filterActions(f, s, 5, pass <= 2);
        if (s[kp1butt2]) fired.push_back(pass);
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 5}));
}

TEST(ActionFilter, AnActionDownBeforeTheFirstPollWaitsForItsRelease) {
    // the Esc that ended the game must not also end the menu
    EXPECT_EQ(firings(kexit, "1111", 5, true), std::vector<int>{});
    EXPECT_EQ(firings(kexit, "11101", 5, true), std::vector<int>{5});
    EXPECT_EQ(firings(kdown, "111011", 5, true), (std::vector<int>{5}));
    // a press that arrives with the first poll is a press
    EXPECT_EQ(firings(kexit, "1000", 5, false), std::vector<int>{1});
    // only the actions down before the first poll wait
    ActionFilter f;
    uint8_t before[kKeyActions] = {};
    before[kexit] = 0x80;
    holdActionsDownAtStart(f, before);
    uint8_t t[kKeyActions] = {};
    t[kexit] = 0x80;
    t[kp1start] = 0x80;
    filterActions(f, t, 5);
    EXPECT_EQ(t[kexit], 0);
    EXPECT_NE(t[kp1start], 0);
}

uint8_t* press(uint8_t* s, std::initializer_list<int> actions) {
    for (int i = 0; i < kKeyActions; ++i)
        s[i] = 0;
    for (int a : actions)
        s[a] = 1;
    return s;
}

TEST(MainListActions, TheFirstThatAppliesIsTaken) {
    MainListContext c;
    c.count = 10;
    c.emulators = 2;
    c.supportsRotation = true;
    c.fullInformation = true;
    uint8_t s[kKeyActions];
    struct Case {
        const char* what;
        std::initializer_list<int> down;
        MainListAction expected;
    } cases[] = {
        {"run before everything", {kp1start, kcoin1, kdown}, kMainRun},
        {"information", {kcoin1, kp2butt1}, kMainGameInfo},
        {"random on player 1's side", {kp2butt1, knxtemu}, kMainRandom},
        {"next emulator", {knxtemu, knxtclist}, kMainNextEmulator},
        {"next custom list", {knxtclist, kcustlist}, kMainNextCustomList},
        {"custom list choice", {kcustlist, kemulist}, kMainCustomListChoice},
        {"emulator menu", {kemulist, kp2butt2}, kMainEmulatorMenu},
        {"game's custom list", {kp2butt2, kp1butt1}, kMainGameCustomList},
        {"game's class", {kp1butt1, kp1butt2}, kMainCycleClass},
        {"display mode", {kp1butt2, kp1butt3}, kMainNextDisplayMode},
        {"turn the menu", {kp1butt3, klock}, kMainTurnMenu},
        {"lock", {klock, kdown}, kMainLock},
        {"move", {k2down}, kMainMove},
        {"nothing", {kp2start}, kMainNone},
    };
    for (const Case& k : cases)
        EXPECT_EQ(chooseMainListAction(press(s, k.down), c), k.expected) << k.what;
}

TEST(MainListActions, ConditionsOfTheActions) {
    MainListContext c;
    c.count = 10;
    c.supportsRotation = true;
    c.fullInformation = true;
    uint8_t s[kKeyActions];
    // locked: the menu's own changes are off, the rest still works
    c.locked = true;
    EXPECT_EQ(chooseMainListAction(press(s, {kp2butt2, kdown}), c), kMainMove);
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt3}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kp1start}), c), kMainRun);
    EXPECT_EQ(chooseMainListAction(press(s, {kp2butt1}), c), kMainRandom);
    EXPECT_EQ(chooseMainListAction(press(s, {knxtclist}), c), kMainNextCustomList);
    EXPECT_EQ(chooseMainListAction(press(s, {klock}), c), kMainLock);
    c.locked = false;
    // one emulator: no emulator change, no emulator menu
    c.emulators = 1;
    EXPECT_EQ(chooseMainListAction(press(s, {knxtemu}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kemulist}), c), kMainNone);
    // player 2 in control: A runs, nothing is random
    c.playerControl = 1;
    EXPECT_EQ(chooseMainListAction(press(s, {kp2butt1}), c), kMainRun);
    EXPECT_EQ(chooseMainListAction(press(s, {kp1start}), c), kMainNone);
    c.playerControl = 0;
    // an empty view has no information, no random game, no list of a game
    c.count = 0;
    EXPECT_EQ(chooseMainListAction(press(s, {kcoin1}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kp2butt1}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kp2butt2}), c), kMainNone);
    c.count = 10;
    // information only for MAME
    c.isMame = false;
    EXPECT_EQ(chooseMainListAction(press(s, {kcoin1}), c), kMainNone);
    // the class only with "Full" and button 1; buttons switched off
    c.fullInformation = false;
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt1}), c), kMainNone);
    c.fullInformation = true;
    c.buttonOn[1] = c.buttonOn[2] = false;
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt2}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt3}), c), kMainNone);
    // no rotation support: none of the three
    c.buttonOn[1] = c.buttonOn[2] = true;
    c.supportsRotation = false;
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt1}), c), kMainNone);
    EXPECT_EQ(chooseMainListAction(press(s, {kp1butt3}), c), kMainNone);
}

TEST(TurningTheMenu, ScrollOffset) {
    struct Case {
        int offset, cursor, rows, expected;
    } cases[] = {
        {0, 0, 20, 0},    {25, 30, 20, 20},
        {45, 30, 20, 20}, {5, 3, 20, 0}, // rounded down to the page
        {0, 50, 20, 50},                 // the cursor far below: the offset becomes the cursor
        {0, 20, 20, 0},                  // one page below: the view's own clamp follows
        {40, 10, 31, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(turnedOffset(c.offset, c.cursor, c.rows), c.expected)
            << c.offset << " " << c.cursor << " " << c.rows;
}

TEST(StatusLine, FrameRateNumber) {
    EXPECT_EQ(frameRateNumber("Average FPS: 59.94"), "59.94");
    EXPECT_EQ(frameRateNumber("Average FPS: 59.94 (3600 frames)"), "59.94");
    EXPECT_EQ(frameRateNumber("Average speed: 273.45% (60 seconds)"), "273.45%");
    EXPECT_EQ(frameRateNumber("60.00"), "60.00");
    EXPECT_EQ(frameRateNumber(""), "");
    EXPECT_EQ(frameRateNumber("Average FPS: n/a"), "");
    EXPECT_STREQ(frameRateLabel("Average FPS: 59.94"), "FPS:");
    EXPECT_STREQ(frameRateLabel("Average speed: 96.29% (2 seconds)"), "Speed:");
    EXPECT_STREQ(frameRateLabel("60.00"), "FPS:");
}

TEST(ScreenSaver, DueAfterTheIdleTime) {
    setDefaults();
    settings.ticks = 45;
    settings.savertime = 180;
    EXPECT_FALSE(saverDue(8099));
    EXPECT_TRUE(saverDue(8100));
    settings.savertime = 0;
    EXPECT_FALSE(saverDue(1000000)); // never
    settings.savertime = -1;         // a file value below 0 is never too
    EXPECT_FALSE(saverDue(0));
    EXPECT_FALSE(saverDue(1000000));
    setDefaults();
}

} // namespace
