// The modelines of the cabinet's timings, each worked out by hand from the
// formulas of platform/README.md ("Arcade monitors and TVs").
#include "platform/video/modelines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vid::Modeline;
using vid::ModelineNote;
using vid::MonitorTimings;

// The first value picks the output: 1 gives the 262-line frame, 2 the 312-line one, and 0 no
// modeline at all. H and V timing, H and V scan, and H and V centre follow. The modelines count
// five characters more than the H timing, 105 + 5 = 110, each 4 dots wide at 320 and 8 at 640. The
// V timing adds to a base of 253 lines here, 253 + 9 = 262.
constexpr MonitorTimings kNtsc = {1, 105, 9, 95, 11, 0, 0};
// The V timing counts from 289 lines on this output: 289 + 23 = 312.
constexpr MonitorTimings kPal = {2, 105, 23, 95, 11, 0, 0};

// Takes the timings by value, so the shared constants stay as they are. The output is the one
// value it leaves alone: kNtsc or kPal still decides which formulas apply, and a case has to
// repeat the defaults it does not change.
MonitorTimings with(MonitorTimings t, int h, int v, int sh, int sv, int ch, int cv) {
    t.timingH = h;
    t.timingV = v;
    t.scanH = sh;
    t.scanV = sv;
    t.centreH = ch;
    t.centreV = cv;
    return t;
}

// The rates follow from the numbers in the line: 6923 kHz / 440 dots = 15.734 kHz, and 15734 / 262
// lines = 60.05 Hz. For an interlaced mode the frame rate is that of the half frames, 2 x 15734 /
// 525 = 59.94 Hz.
TEST(Modelines, TheMenuModesOfTheDefaultsAndOthers) {
    struct Case {
        const char* name;
        MonitorTimings t;
        int width, height;
        const char* line;
        double lineKHz, frameHz;
    } cases[] = {
        // 6923 kHz = 13846 / 2; 440 = 4 x (105 + 5); 380 = 4 x 95, 412 = 4 x 103;
        // 231 = 200 + (240 - 200) / 2 + 11, 262 = the 240p frame
        {"NTSC 320x200", kNtsc, 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 440 200 231 234 262 -hsync -vsync", 15.734,
         60.05},
        // 502 = 2 x (240 + 11), 525 = 2 x 262 + 1
        {"NTSC 640x480 interlaced", kNtsc, 640, 480,
         "Modeline \"tlv-640x480i\" 13.846 640 760 824 880 480 502 508 525 -hsync -vsync "
         "interlace",
         15.734, 59.94},
        // 255 = 200 + (288 - 200) / 2 + 11, 312 = 15625 / 50
        {"PAL 320x200", kPal, 320, 200,
         "Modeline \"tlv-320x200\" 6.875 320 380 412 440 200 255 258 312 -hsync -vsync", 15.625,
         50.08},
        // 550 = 2 x (240 + 24 + 11), 625 = 2 x 312 + 1
        {"PAL 640x480 interlaced", kPal, 640, 480,
         "Modeline \"tlv-640x480i\" 13.750 640 760 824 880 480 550 556 625 -hsync -vsync "
         "interlace",
         15.625, 50.00},
        // three steps later, two up: 4 x 98, 4 x 106; 231 - 2
        {"centred 3, -2", with(kNtsc, 105, 9, 95, 11, 3, -2), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 392 424 440 200 229 232 262 -hsync -vsync", 15.734,
         60.05},
        // the sync stops at 110 - 8 - 1 = 101 characters
        {"centred 8: the blanking's end", with(kNtsc, 105, 9, 95, 11, 8, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 404 436 440 200 231 234 262 -hsync -vsync", 15.734,
         60.05},
        // H.Timing 100: 105 characters, 6923 / 420
        {"H.Timing 100", with(kNtsc, 100, 9, 95, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 420 200 231 234 262 -hsync -vsync", 16.483,
         62.91},
        // 125 characters would be 13.85 kHz: 123 (14.07 kHz) is the last above 14
        {"H.Timing 120", with(kNtsc, 120, 9, 95, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 492 200 231 234 262 -hsync -vsync", 14.071,
         53.71},
        // V.Timing 60: 262 + 51 lines
        {"V.Timing 60", with(kNtsc, 105, 60, 95, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 440 200 231 234 313 -hsync -vsync", 15.734,
         50.27},
        // 453 lines would be 34.73 Hz: 349 (45.08 Hz)
        {"arcade_v 200", with(kNtsc, 105, 200, 95, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 440 200 231 234 349 -hsync -vsync", 15.734,
         45.08},
        // 16.48 kHz over 253 lines is 65.15 Hz: 254 (64.89 Hz)
        {"H.Timing 100, V.Timing 0", with(kNtsc, 100, 0, 95, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 420 200 231 234 254 -hsync -vsync", 16.483,
         64.895},
        // the sync starts one character after the picture: 4 x 81, 4 x 89
        {"scan_h 70", with(kNtsc, 105, 9, 70, 11, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 324 356 440 200 231 234 262 -hsync -vsync", 15.734,
         60.05},
        // the sync ends a line before the frame's: 262 - 3 - 1
        {"scan_v 100", with(kNtsc, 105, 9, 95, 100, 0, 0), 320, 200,
         "Modeline \"tlv-320x200\" 6.923 320 380 412 440 200 258 261 262 -hsync -vsync", 15.734,
         60.05},
    };
    for (const Case& c : cases) {
        Modeline m;
        // An assertion, as the checks below mean nothing on a modeline that was not filled in.
        ASSERT_TRUE(vid::menuModeline(c.t, c.width, c.height, m)) << c.name;
        EXPECT_EQ(m.text(), c.line) << c.name;
        // The rate is in Hz and the table in kHz; the tolerance is one Hz.
        EXPECT_NEAR(m.lineRate() / 1000, c.lineKHz, 0.001) << c.name;
        // Half a unit of the second decimal, so rates rounded to two decimals pass. 16483 / 254
        // lies almost midway between 64.89 and 64.90, which is why that case is given with three.
        EXPECT_NEAR(m.frameRate(), c.frameHz, 0.005) << c.name;
    }
}

// A refusal is a plain false for the menu and an empty list for the games. The 320x400 case has a
// valid output, so it is the size alone that is turned down.
TEST(Modelines, OnlyACabinetsOutputInTheMenusSizes) {
    Modeline m;
    EXPECT_FALSE(vid::menuModeline({0, 105, 9, 95, 11, 0, 0}, 320, 200, m));
    EXPECT_FALSE(vid::menuModeline(kNtsc, 320, 400, m));
    EXPECT_TRUE(vid::gameModelines({0, 105, 9, 95, 11, 0, 0}).empty());
}

TEST(Modelines, WhatCannotBeTakenIsToldWithTheValueUsed) {
    struct Case {
        MonitorTimings t;
        int level;
        const char* text;
    } cases[] = {
        {with(kNtsc, 120, 9, 95, 11, 0, 0), 0,
         "arcade_h 120 gives a line rate of 13.85 kHz, outside 14-17 kHz: using 118 (14.07 kHz)"},
        {with(kPal, 105, 200, 95, 11, 0, 0), 0,
         "pal_v 200 gives a frame rate of 31.95 Hz, outside 45-65 Hz: using 58 (45.03 Hz)"},
        {with(kNtsc, 105, 200, 95, 11, 0, 0), 0,
         "arcade_v 200 gives a frame rate of 34.73 Hz, outside 45-65 Hz: using 96 (45.08 Hz)"},
        {with(kNtsc, 100, 0, 95, 11, 0, 0), 0,
         "arcade_v 0 gives a frame rate of 65.15 Hz, outside 45-65 Hz: using 1 (64.90 Hz)"},
        {with(kNtsc, 105, 9, 70, 11, 0, 0), 0,
         "scan_h 70 puts the horizontal sync outside the blanking (81-101): using 81"},
        {with(kNtsc, 105, 9, 95, 100, 0, 0), 0,
         "scan_v 100 puts the vertical sync outside the blanking: using 38"},
        {with(kNtsc, 105, 9, 95, 11, 8, 0), 1,
         "Center Screen: the horizontal sync stops at the end of the blanking (101)"},
    };
    for (const Case& c : cases) {
        Modeline m;
        // New for each case, so that the count below is of this call's notes alone.
        std::vector<ModelineNote> notes;
        // A value out of range is replaced, not refused: the call still succeeds and the note is
        // the only sign of it.
        ASSERT_TRUE(vid::menuModeline(c.t, 320, 200, m, &notes));
        // Has to hold before notes[0] is looked at.
        ASSERT_EQ(notes.size(), 1u) << c.text;
        EXPECT_EQ(notes[0].level, c.level) << c.text;
        EXPECT_EQ(notes[0].text, c.text);
    }
    Modeline m;
    std::vector<ModelineNote> notes;
    // The results are not checked here, as the first test asserts these same two calls; only the
    // silence matters.
    vid::menuModeline(kNtsc, 320, 200, m, &notes);
    vid::menuModeline(kPal, 640, 480, m, &notes);
    EXPECT_TRUE(notes.empty()) << "the defaults are taken as they are";
}

// The checks pick modelines by index, so they rest on the order of the list: a resolution added
// before one of them moves it. Both outputs offer modes named for 60 and for 50 Hz. In pal[7] the
// width is 288 / 640 = 0.45 of the full line: 880 becomes 396, 760 becomes 342, and 824 becomes
// 370.8, rounded to 371.
TEST(Modelines, TheGamesResolutionsAt60And50Hz) {
    std::vector<Modeline> ntsc = vid::gameModelines(kNtsc), pal = vid::gameModelines(kPal);
    // Both sizes are asserted first, as the indexes below would otherwise reach past the end of a
    // shorter list.
    ASSERT_EQ(ntsc.size(), 12u);
    ASSERT_EQ(pal.size(), 12u);
    // the 640-dot line scaled to the width: 0.4 of 13846 kHz, 880, 760, 824
    // dots; 240 lines fill the tube's 240, sync 11 lines below
    EXPECT_EQ(ntsc[5].text(),
              "Modeline \"tlv-256x240-60\" 5.538 256 304 330 352 240 251 254 262 -hsync -vsync");
    // 0.6: 8307.6 kHz; 314 lines = 15734 / 50; 224 lines centred in 288
    EXPECT_EQ(ntsc[10].text(),
              "Modeline \"tlv-384x224-50\" 8.308 384 456 494 528 224 267 270 314 -hsync -vsync");
    // 0.45 of 13750 kHz = 6187.5
    EXPECT_EQ(pal[7].text(),
              "Modeline \"tlv-288x224-50\" 6.188 288 342 371 396 224 267 270 312 -hsync -vsync");
    // Beyond the three lines worked out above, each entry of both lists has to stay within the
    // limits, the bounds included.
    for (const auto* all : {&ntsc, &pal})
        for (const Modeline& m : *all) {
            EXPECT_GE(m.lineRate(), vid::kMinLineRate) << m.text();
            EXPECT_LE(m.lineRate(), vid::kMaxLineRate) << m.text();
            EXPECT_GE(m.frameRate(), vid::kMinFrameRate) << m.text();
            EXPECT_LE(m.frameRate(), vid::kMaxFrameRate) << m.text();
        }
}

} // namespace
