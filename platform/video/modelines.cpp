// The timings of a 15 kHz picture, in the terms the card had them in: a
// line of character clocks of 8 dots (the 640 dots of a 640-wide picture,
// two dots a pixel at 320), a frame of lines. The reasons for the numbers
// are in platform/README.md.
#include "platform/video/modelines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vid {

namespace {

struct Standard {
    double lineRate;   // Hz
    int dotKHz;        // dots of the 640-dot line: the standard total at lineRate
    int rate;          // the frame rate of the standard
    int defaultV;      // the line count's setting default: the standard frame
    const char* hName; // the settings the values come from, for the notes
    const char* vName;
};

// NTSC: the colour line rate 4.5 MHz / 286; PAL: 625 lines, 25 frames.
// The dot clock makes the standard 110 characters (880 dots) one line.
constexpr Standard kNtsc = {4500000.0 / 286, 13846, 60, 9, "arcade_h", "arcade_v"};
constexpr Standard kPal = {15625.0, 13750, 50, 23, "pal_h", "pal_v"};

constexpr int kPictureChars = 80; // 640 dots
constexpr int kHSyncChars = 8;    // 4.6 us: the 4.7 us of both standards
constexpr int kVSyncLines = 3;
constexpr int kTotalOffset = 5; // the character count is the total - 5, as the card's

const Standard* standardOf(int mode) {
    return mode == 1 ? &kNtsc : mode == 2 ? &kPal : nullptr;
}

std::string format(const char* f, auto... values) {
    char buf[200];
    std::snprintf(buf, sizeof buf, f, values...);
    return buf;
}

void note(std::vector<ModelineNote>* notes, int level, const std::string& text) {
    if (notes) notes->push_back({level, text});
}

// One modeline: `lines` picture lines a field, `rate` the frame rate it is
// meant for (60 or 50), on the line of standard `s`.
Modeline build(const MonitorTimings& t, const Standard& s, int width, int lines, bool interlace,
               int rate, const std::string& name, std::vector<ModelineNote>* notes) {
    Modeline m;
    m.name = name;
    m.interlace = interlace;
    m.clockKHz = (s.dotKHz * width + 320) / 640;
    auto scale = [&](int dots) { return (dots * width + 320) / 640; };
    auto lineRate = [&](int chars) { return m.clockKHz * 1000.0 / scale(8 * chars); };

    // the total sets the line rate, as on the card, within 14-17 kHz
    int asked = t.timingH + kTotalOffset, chars = std::max(asked, kPictureChars + 10);
    while (lineRate(chars) > kMaxLineRate)
        ++chars;
    while (lineRate(chars) < kMinLineRate)
        --chars;
    if (chars != asked)
        note(notes, 0,
             format("%s %d gives a line rate of %.2f kHz, outside 14-17 kHz: using %d (%.2f kHz)",
                    s.hName, t.timingH, asked > 0 ? lineRate(asked) / 1000 : 0.0,
                    chars - kTotalOffset, lineRate(chars) / 1000));
    double line = lineRate(chars);

    // the frame: the standard's whole lines, moved by the line count, within
    // 45-65 Hz and never shorter than the picture, its porches and sync
    auto frameRate = [&](int v) { return interlace ? 2 * line / (2 * v + 1) : line / v; };
    int standardLines = int(s.lineRate / rate);
    int wanted = standardLines + t.timingV - s.defaultV, fewest = lines + 2 + kVSyncLines;
    int total = std::max(wanted, fewest);
    while (frameRate(total) > kMaxFrameRate)
        ++total;
    while (frameRate(total) < kMinFrameRate)
        --total;
    if (total != wanted) {
        int using_ = total - standardLines + s.defaultV;
        if (wanted < fewest)
            note(notes, 0,
                 format("%s %d leaves %d lines a frame, too few for the picture: using %d "
                        "(%.2f Hz)",
                        s.vName, t.timingV, wanted, using_, frameRate(total)));
        else
            note(notes, 0,
                 format("%s %d gives a frame rate of %.2f Hz, outside 45-65 Hz: using %d "
                        "(%.2f Hz)",
                        s.vName, t.timingV, frameRate(wanted), using_, frameRate(total)));
    }

    // the syncs: after the picture, before the line's (frame's) end, with at
    // least a character (line) of porch on either side
    int hFirst = kPictureChars + 1, hLast = chars - kHSyncChars - 1;
    int hsync = std::clamp(t.scanH, hFirst, hLast);
    if (hsync != t.scanH)
        note(notes, 0,
             format("scan_h %d puts the horizontal sync outside the blanking (%d-%d): using %d",
                    t.scanH, hFirst, hLast, hsync));
    int moved = std::clamp(hsync + t.centreH, hFirst, hLast);
    if (moved != hsync + t.centreH)
        note(notes, 1,
             format("Center Screen: the horizontal sync stops at the end of the blanking (%d)",
                    moved));
    hsync = moved;

    // a picture shorter than the tube's (240 lines at 60 Hz, 288 at 50) is
    // centred in it; scan_v counts the lines below it to the sync
    int tube = rate == 60 ? 240 : 288, border = std::max(0, (tube - lines) / 2);
    int vFirst = lines + 1, vLast = total - kVSyncLines - 1;
    int vsync = std::clamp(lines + border + t.scanV, vFirst, vLast);
    if (vsync != lines + border + t.scanV)
        note(notes, 0,
             format("scan_v %d puts the vertical sync outside the blanking: using %d", t.scanV,
                    vsync - lines - border));
    moved = std::clamp(vsync + t.centreV, vFirst, vLast);
    if (moved != vsync + t.centreV)
        note(notes, 1,
             format("Center Screen: the vertical sync stops at the end of the blanking (%d)",
                    moved));
    vsync = moved;

    m.hdisplay = width;
    m.hsyncStart = scale(8 * hsync);
    m.hsyncEnd = scale(8 * (hsync + kHSyncChars));
    m.htotal = scale(8 * chars);
    int k = interlace ? 2 : 1; // an interlaced modeline counts the frame's lines
    m.vdisplay = k * lines;
    m.vsyncStart = k * vsync;
    m.vsyncEnd = k * (vsync + kVSyncLines);
    m.vtotal = interlace ? 2 * total + 1 : total;
    return m;
}

} // namespace

double Modeline::lineRate() const {
    return htotal > 0 ? clockKHz * 1000.0 / htotal : 0;
}

double Modeline::frameRate() const {
    if (htotal <= 0 || vtotal <= 0) return 0;
    double r = clockKHz * 1000.0 / (double(htotal) * vtotal);
    return interlace ? 2 * r : r;
}

std::string Modeline::text() const {
    return format("Modeline \"%s\" %d.%03d %d %d %d %d %d %d %d %d -hsync -vsync%s", name.c_str(),
                  clockKHz / 1000, clockKHz % 1000, hdisplay, hsyncStart, hsyncEnd, htotal,
                  vdisplay, vsyncStart, vsyncEnd, vtotal, interlace ? " interlace" : "");
}

std::string Modeline::withRates() const {
    return text() + format(" (%.2f kHz, %.2f Hz)", lineRate() / 1000, frameRate());
}

bool menuModeline(const MonitorTimings& t, int width, int height, Modeline& line,
                  std::vector<ModelineNote>* notes) {
    const Standard* s = standardOf(t.mode);
    if (!s) return false;
    std::string name = std::string(kModelinePrefix) + std::to_string(width) + "x";
    if (width == 320 && height == 200)
        line = build(t, *s, 320, 200, false, s->rate, name + "200", notes);
    else if (width == 640 && height == 480) // 480 lines only fit a 15 kHz frame interlaced
        line = build(t, *s, 640, 240, true, s->rate, name + "480i", notes);
    else
        return false;
    return true;
}

std::vector<Modeline> gameModelines(const MonitorTimings& t) {
    std::vector<Modeline> all;
    const Standard* s = standardOf(t.mode);
    if (!s) return all;
    static const int kSizes[6][2] = {{256, 224}, {288, 224}, {320, 224},
                                     {320, 240}, {384, 224}, {256, 240}};
    for (int rate : {60, 50})
        for (const auto& size : kSizes)
            all.push_back(build(t, *s, size[0], size[1], false, rate,
                                std::string(kModelinePrefix) + std::to_string(size[0]) + "x" +
                                    std::to_string(size[1]) + "-" + std::to_string(rate),
                                nullptr));
    return all;
}

} // namespace vid
