/*
 * Feeds mode lists to nearestDisplayMode and checks which index it picks: the smallest mode by
 * area that holds the picture both ways, then the refresh nearest the wanted one, or -1 if none is
 * large enough.
 */
#include "platform/video/modes.h"

#include <gtest/gtest.h>

namespace {

using vid::DisplayModeSize;

TEST(DisplayModes, TheNearestModeThatHoldsThePicture) {
    // an arcade monitor's 15 kHz modelines beside a PC monitor's modes
    const std::vector<DisplayModeSize> pc = {
        {1920, 1080, 60}, {1024, 768, 60}, {800, 600, 60}, {640, 480, 75}, {640, 480, 60}};
    const std::vector<DisplayModeSize> arcade = {{640, 480, 60}, {320, 240, 60}, {320, 200, 60}};
    // pick is an index into modes. For 72 Hz the 75 Hz mode is 3 away and the 60 Hz one 12; for 65
    // Hz both are 5 away. 400x240 and 480x200 are both 96000 pixels, which leaves the width to
    // decide.
    struct Case {
        const char* name;
        std::vector<DisplayModeSize> modes;
        int width, height, refresh;
        int pick;
    } cases[] = {
        {"the picture's own size", arcade, 320, 200, 60, 2},
        {"640x480 on the arcade monitor", arcade, 640, 480, 60, 0},
        {"no 320x200: the smallest that holds it", {arcade[0], arcade[1]}, 320, 200, 60, 1},
        {"a PC monitor for 320x200", pc, 320, 200, 60, 4},
        {"the refresh nearest the desktop's", pc, 640, 480, 72, 3},
        {"a tie goes to the higher refresh", {{640, 480, 60}, {640, 480, 70}}, 640, 480, 65, 1},
        {"too small one way", {{320, 180, 60}, {400, 150, 60}}, 320, 200, 60, -1},
        {"only larger", {{1920, 1080, 60}}, 320, 200, 60, 0},
        {"the same area: the narrower", {{400, 240, 60}, {480, 200, 60}}, 320, 200, 60, 0},
        {"none at all", {}, 640, 480, 60, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vid::nearestDisplayMode(c.modes, c.width, c.height, c.refresh), c.pick) << c.name;
}

} // namespace
