/*
 * Turns a cabinet's monitor settings into lines of the check's report. checkMonitor reads the
 * numbers from the cabinet and hands them to monitorCheckLines, which works on those plain values
 * alone. That function answers with a single line when no modelines apply or incabinet is out of
 * range. Otherwise it clamps the timings, has the video code compute the modelines and reports
 * them, followed by warnings drawn from its notes.
 */
#include "tlvbios/monitorcheck.h"

#include "platform/video/modelines.h"

#include <algorithm>

namespace {

CheckLine line(CheckState state, const char* item, std::string text, std::string fix = "") {
    return {state, item, std::move(text), std::move(fix)};
}

} // namespace

std::vector<CheckLine> monitorCheckLines(const MonitorSettings& s) {
    // Tested before incabinet, so with extdriver=1 even an incabinet of 7 is reported as Ok.
    if (s.extdriver == 1)
        return {line(CheckState::Ok, "monitor",
                     "an external driver does the timings (extdriver=1), no modelines of ours")};
    if (s.incabinet == 0)
        return {line(CheckState::Ok, "monitor", "a PC (VGA) monitor (incabinet=0), no modelines")};
    if (s.incabinet != 1 && s.incabinet != 2)
        return {line(CheckState::Warning, "monitor",
                     "incabinet=" + std::to_string(s.incabinet) + " is no output",
                     "set incabinet to 0 (VGA), 1 (arcade monitor / NTSC) or 2 (PAL TV)")};
    bool pal = s.incabinet == 2;
    // what the front-end hands the extension: bytes, the position within its limits
    vid::MonitorTimings t;
    t.mode = s.incabinet;
    // An arcade_h of 300 goes on as 255 and one of -5 as 0, so the modelines below are computed
    // from the clamped values, not the ones in the settings.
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
    std::vector<CheckLine> lines = {
        line(CheckState::Ok, "monitor",
             std::string(pal ? "a PAL TV (incabinet=2)"
                             : "an arcade monitor / NTSC TV "
                               "(incabinet=1)") +
                 "; in full screen (TALVOREN_FULLSCREEN=1) the menu sets its own modelines"),
        line(CheckState::Ok, "menu modeline", menu.withRates())};
    if (s.gamemodes == 1)
        for (const vid::Modeline& g : vid::gameModelines(t))
            lines.push_back(line(CheckState::Ok, "game modeline", g.withRates()));
    // Only notes of level 0 become warnings; notes of other levels are dropped here.
    for (const vid::ModelineNote& n : notes)
        if (n.level == 0)
            lines.push_back(line(CheckState::Warning, "monitor timings", n.text,
                                 "set that value in talvoren.cfg"));
    return lines;
}

std::vector<CheckLine> checkMonitor(const CheckedCabinet& c) {
    // The struct's own defaults serve as the fallback passed with each key.
    MonitorSettings s;
    s.incabinet = c.number("incabinet", s.incabinet);
    s.extdriver = c.number("extdriver", s.extdriver);
    s.hires = c.number("640x480", s.hires);
    s.arcadeH = c.number("arcade_h", s.arcadeH);
    s.arcadeV = c.number("arcade_v", s.arcadeV);
    s.palH = c.number("pal_h", s.palH);
    s.palV = c.number("pal_v", s.palV);
    s.scanH = c.number("scan_h", s.scanH);
    s.scanV = c.number("scan_v", s.scanV);
    s.centerx = c.number("centerx", s.centerx);
    s.centery = c.number("centery", s.centery);
    s.gamemodes = c.number("gamemodes", s.gamemodes);
    return monitorCheckLines(s);
}
