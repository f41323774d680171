#include "tlvbios/monitorcheck.h"

#include "platform/video/modelines.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

void readNumber(const std::string& line, const char* key, int& value) {
    size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != '=') return;
    const char* text = line.c_str() + n + 1;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || v < -1000000 || v > 1000000) return;
    value = int(v);
}

} // namespace

MonitorSettings monitorSettingsFromFile(const std::string& text) {
    MonitorSettings s;
    const std::pair<const char*, int*> keys[] = {
        {"incabinet", &s.incabinet}, {"extdriver", &s.extdriver}, {"640x480", &s.hires},
        {"arcade_h", &s.arcadeH},    {"arcade_v", &s.arcadeV},    {"pal_h", &s.palH},
        {"pal_v", &s.palV},          {"scan_h", &s.scanH},        {"scan_v", &s.scanV},
        {"centerx", &s.centerx},     {"centery", &s.centery},     {"gamemodes", &s.gamemodes}};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const auto& [key, value] : keys)
            readNumber(line, key, *value);
    }
    return s;
}

std::vector<std::string> monitorCheckLines(const MonitorSettings& s) {
    std::vector<std::string> lines;
    if (s.extdriver == 1) {
        lines.push_back("ok: monitor: an external driver does the timings (extdriver 1), no "
                        "modelines of ours");
        return lines;
    }
    if (s.incabinet != 1 && s.incabinet != 2) {
        lines.push_back(s.incabinet == 0
                            ? "ok: monitor: a PC (VGA) monitor (incabinet 0), no modelines"
                            : "warning: monitor: incabinet " + std::to_string(s.incabinet) +
                                  " is no output (set 0 VGA, 1 arcade monitor / NTSC, 2 PAL TV)");
        return lines;
    }
    bool pal = s.incabinet == 2;
    // what the front-end hands the extension: the values as sent are bytes
    vid::MonitorTimings t;
    t.mode = s.incabinet;
    t.timingH = std::clamp(pal ? s.palH : s.arcadeH, 0, 255);
    t.timingV = std::clamp(pal ? s.palV : s.arcadeV, 0, 255);
    t.scanH = std::clamp(s.scanH, 0, 255);
    t.scanV = std::clamp(s.scanV, 0, 255);
    t.centreH = std::clamp(s.centerx, -8, 8);
    t.centreV = std::clamp(s.centery, -16, 16);
    vid::Modeline menu;
    std::vector<vid::ModelineNote> notes;
    bool hires = s.hires != 0;
    vid::menuModeline(t, hires ? 640 : 320, hires ? 480 : 200, menu, &notes);
    lines.push_back(std::string("ok: monitor: ") +
                    (pal ? "a PAL TV (incabinet 2), 15.625 kHz, 50 Hz"
                         : "an arcade monitor / NTSC TV (incabinet 1), 15.73 kHz, 60 Hz") +
                    "; in full screen (TALVOREN_FULLSCREEN=1) the menu sets:");
    lines.push_back("  " + menu.text());
    if (s.gamemodes == 1)
        for (const vid::Modeline& g : vid::gameModelines(t))
            lines.push_back("  " + g.text());
    for (const vid::ModelineNote& n : notes)
        if (n.level == 0)
            lines.push_back("warning: monitor: " + n.text + " (set it in talvoren.cfg)");
    return lines;
}
