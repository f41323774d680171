// The monitor's modes through RandR on an X server of the test's own
// (Xvfb): added, shown, followed, refused and given back.
#include "platform/video/modelines.h"
#include "platform/video/randr.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

class RandrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why = "xrandr is not installed";
        if (access("/usr/bin/xrandr", X_OK) == 0) xvfb = tlvtest::startXvfb(why);
        if (xvfb < 0) GTEST_SKIP() << why;
        screen = vid::RandrScreen::open(why);
        ASSERT_TRUE(screen) << why;
    }
    void TearDown() override {
        screen.reset();
        tlvtest::stopXvfb(xvfb);
    }
    vid::Modeline menuLine(int centreH) {
        vid::Modeline m;
        vid::menuModeline({1, 105, 9, 95, 11, centreH, 0}, 320, 200, m);
        return m;
    }
    pid_t xvfb = -1;
    std::unique_ptr<vid::RandrScreen> screen;
};

TEST_F(RandrTest, ShownFollowedAndGivenBackTheGamesModesLast) {
    ASSERT_EQ(screen->currentModeName(), "1024x768");
    screen->rememberCurrent();
    std::string why;
    for (const vid::Modeline& g : vid::gameModelines({1, 105, 9, 95, 11, 0, 0}))
        ASSERT_TRUE(screen->add(g, why)) << why;
    ASSERT_TRUE(screen->show(menuLine(0), why)) << why;
    EXPECT_EQ(screen->currentModeName(), "tlv-320x200");
    EXPECT_TRUE(screen->showsOurs());
    // a step: the moved modeline under the second name, the first one gone;
    // the next step takes the first name again
    ASSERT_TRUE(screen->show(menuLine(1), why)) << why;
    EXPECT_EQ(screen->currentModeName(), "tlv-320x200'");
    ASSERT_TRUE(screen->show(menuLine(2), why)) << why;
    EXPECT_EQ(screen->currentModeName(), "tlv-320x200");
    // the same again changes nothing
    ASSERT_TRUE(screen->show(menuLine(2), why)) << why;
    EXPECT_EQ(screen->currentModeName(), "tlv-320x200");

    // an exit to run a game: the menu's modeline goes, the games' stay
    EXPECT_EQ(screen->giveBack(false), "screen back in 1024x768, 1 modeline removed");
    EXPECT_EQ(screen->currentModeName(), "1024x768");
    EXPECT_EQ(screen->giveBack(true), "12 modelines removed");
    EXPECT_EQ(screen->giveBack(true), "") << "nothing is left";
}

TEST_F(RandrTest, ARefusalKeepsTheModeItHas) {
    vid::Modeline big = menuLine(0);
    big.name = "tlv-toolarge";
    big.hdisplay = 2048; // more than the screen holds
    big.hsyncStart = 2100;
    big.hsyncEnd = 2200;
    big.htotal = 2300;
    std::string why;
    EXPECT_FALSE(screen->show(big, why));
    EXPECT_EQ(why, "screen does not take the modeline tlv-toolarge");
    EXPECT_EQ(screen->currentModeName(), "1024x768");
    EXPECT_EQ(screen->giveBack(true), "") << "the refused modeline was not left behind";
}

TEST_F(RandrTest, WhatAKilledFrontEndLeftIsGivenBackByAnotherConnection) {
    std::string why;
    ASSERT_TRUE(screen->show(menuLine(0), why)) << why;
    screen.reset(); // its connection ends: the server keeps the mode
    auto cycle = vid::RandrScreen::open(why);
    ASSERT_TRUE(cycle) << why;
    EXPECT_TRUE(cycle->showsOurs());
    // nothing remembered (the cycle's start saw ours): the preferred mode
    cycle->rememberCurrent();
    EXPECT_EQ(cycle->giveBack(true), "screen back in 1024x768, 1 modeline removed");
}

} // namespace
