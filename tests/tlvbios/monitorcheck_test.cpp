// The monitor's lines of `tlvbios check`, from a cabinet's settings.
#include "tlvbios/monitorcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Takes the text of a settings file, not its path, and returns the report lines in the order
// checkMonitor gives them. Only the cabinet's settings are filled in here.
Lines said(const char* settingsFile) {
    CheckedCabinet c;
    c.settings = readSettingsText(settingsFile);
    Lines lines;
    for (const CheckLine& l : checkMonitor(c))
        lines.push_back(checkLineText(l));
    return lines;
}

TEST(MonitorCheck, TheKindAndTheModelinesOfTheSettingsFile) {
    struct Case {
        const char* name;
        const char* file;
        Lines lines;
    } cases[] = {
        {"a PC monitor",
         "incabinet=0\r\n",
         {"ok      monitor: a PC (VGA) monitor (incabinet=0), no modelines"}},
        {"an external driver",
         "incabinet=1\r\nextdriver=1\r\n",
         {"ok      monitor: an external driver does the timings (extdriver=1), no modelines of "
          "ours"}},
        {"an arcade monitor in 640x480",
         "incabinet=1\r\n640x480=1\r\n",
         {"ok      monitor: an arcade monitor / NTSC TV (incabinet=1); in full screen "
          "(TALVOREN_FULLSCREEN=1) the menu sets its own modelines",
          "ok      menu modeline: Modeline \"tlv-640x480i\" 13.846 640 760 824 880 480 502 508 525 "
          "-hsync -vsync interlace (15.73 kHz, 59.94 Hz)"}},
        {"a PAL TV in 320x200, centred",
         "incabinet=2\n640x480=0\ncenterx=2\ncentery=-20\n",
         {"ok      monitor: a PAL TV (incabinet=2); in full screen (TALVOREN_FULLSCREEN=1) the "
          "menu sets its own modelines",
          // 4 x 97, 4 x 105; centery -20 is -16: 255 - 16
          "ok      menu modeline: Modeline \"tlv-320x200\" 6.875 320 388 420 440 200 239 242 312 "
          "-hsync -vsync (15.62 kHz, 50.08 Hz)"}},
        {"H.Timing too far",
         "incabinet=1\r\n640x480=0\r\narcade_h=120\r\n",
         {"ok      monitor: an arcade monitor / NTSC TV (incabinet=1); in full screen "
          "(TALVOREN_FULLSCREEN=1) the menu sets its own modelines",
          "ok      menu modeline: Modeline \"tlv-320x200\" 6.923 320 380 412 492 200 231 234 262 "
          "-hsync -vsync (14.07 kHz, 53.71 Hz)",
          "warning monitor timings: arcade_h 120 gives a line rate of 13.85 kHz, outside 14-17 "
          "kHz: using 118 (14.07 kHz) - set that value in talvoren.cfg"}},
        {"no output",
         "incabinet=3\r\n",
         {"warning monitor: incabinet=3 is no output - set incabinet to 0 (VGA), 1 (arcade "
          "monitor / NTSC) or 2 (PAL TV)"}},
    };
    // Whole lists are compared, so an extra, missing or reordered line fails too; a failing case
    // does not stop the later ones.
    for (const Case& c : cases)
        EXPECT_EQ(said(c.file), c.lines) << c.name;
}

TEST(MonitorCheck, GameModesAddTheArcadeResolutions) {
    Lines lines = said("incabinet=1\ngamemodes=1\n");
    // 2 + 6 x 2 = 14. It has to be an ASSERT: with fewer than three lines, the index below would
    // read past the end.
    ASSERT_EQ(lines.size(), 14u); // the kind, the menu's, 6 sizes at 60 and 50 Hz
    // The first game modeline comes right after the monitor's kind and the menu's modeline. 5.538
    // MHz / 352 = 15.73 kHz, / 262 = 60.05 Hz.
    EXPECT_EQ(lines[2], "ok      game modeline: Modeline \"tlv-256x224-60\" 5.538 256 304 330 352 "
                        "224 243 246 262 -hsync -vsync (15.73 kHz, 60.05 Hz)");
}

} // namespace
