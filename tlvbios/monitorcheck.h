// What `tlvbios check` tells of the cabinet's monitor: the kind the settings
// name and the modelines the menu (and, with gamemodes, the games) would get.
#pragma once

#include <string>
#include <vector>

struct MonitorSettings {
    int incabinet = 0, extdriver = 0, hires = 1; // hires: the 640x480 setting
    int arcadeH = 105, arcadeV = 9, palH = 105, palV = 23, scanH = 95, scanV = 11;
    int centerx = 0, centery = 0, gamemodes = 0;
};

// The values of a settings file's text (talvoren.cfg); a key that is
// missing or not a number keeps its default.
MonitorSettings monitorSettingsFromFile(const std::string& text);

// One line per item, "ok: ..." or "warning: ... (the fix)", the modelines
// indented below the monitor's line.
std::vector<std::string> monitorCheckLines(const MonitorSettings& s);
