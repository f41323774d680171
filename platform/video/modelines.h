// The modelines of a 15 kHz arcade monitor or TV, worked out from the
// timings the front-end hands the extension ('d', 'h', 'i', 'e'). The
// formulas and the reason for each number are in platform/README.md
// ("Arcade monitors and TVs").
#pragma once

#include <string>
#include <vector>

namespace vid {

// What the extension holds: the output ('d': 1 arcade monitor / NTSC, 2 PAL
// TV, anything else none), the character and line counts ('h'), the scan
// values ('i') and the picture position ('e', the sum of the adjustments).
struct MonitorTimings {
    int mode = 0;
    int timingH = 0, timingV = 0;
    int scanH = 0, scanV = 0;
    int centreH = 0, centreV = 0;
};

struct Modeline {
    std::string name;
    int clockKHz = 0;
    int hdisplay = 0, hsyncStart = 0, hsyncEnd = 0, htotal = 0;
    int vdisplay = 0, vsyncStart = 0, vsyncEnd = 0, vtotal = 0;
    bool interlace = false;
    double lineRate() const;  // Hz
    double frameRate() const; // Hz; the field rate of an interlaced mode
    // As an X configuration's "Modeline" line, which `xrandr --newmode` takes
    // without the keyword: Modeline "tlv-320x200" 6.923 320 380 ... -hsync -vsync
    std::string text() const;
    // The line and its rates, for the log and the check: "... (15.73 kHz, 60.05 Hz)".
    std::string withRates() const;
};

// Why a value was not taken as it came: level 0 for a setting outside what
// a monitor can take, level 1 for a centring that reached the blanking's end.
struct ModelineNote {
    int level = 0;
    std::string text;
};

// Every modeline this system adds starts with this, so that whatever is
// left of them (a front-end killed) can be found and taken away.
constexpr const char* kModelinePrefix = "tlv-";

// The modeline of a menu mode (320x200, or 640x480 interlaced) for the
// output of `t`; false for an output without timings of its own (0) or
// another size. What was bounded is added to `notes`.
bool menuModeline(const MonitorTimings& t, int width, int height, Modeline& line,
                  std::vector<ModelineNote>* notes = nullptr);

// The common arcade resolutions a game may switch to (MAME's -switchres),
// each at 60 and at 50 Hz, on the line of the output of `t`.
std::vector<Modeline> gameModelines(const MonitorTimings& t);

// The safety bounds every modeline keeps: a wrong one can damage a tube.
constexpr double kMinLineRate = 14000, kMaxLineRate = 17000;
constexpr double kMinFrameRate = 45, kMaxFrameRate = 65;

} // namespace vid
