// What `tlvbios check` tells of the cabinet's monitor: the kind the settings
// name and the modelines the menu (and, with gamemodes, the games) would get.
#pragma once

#include "tlvbios/check.h"

#include <vector>

struct MonitorSettings {
    int incabinet = 0, extdriver = 0, hires = 1; // hires: the 640x480 setting
    int arcadeH = 105, arcadeV = 9, palH = 105, palV = 23, scanH = 95, scanV = 11;
    int centerx = 0, centery = 0, gamemodes = 0;
};

// The monitor's line, the modelines below it, and a warning for each value
// the monitor cannot take.
std::vector<CheckLine> monitorCheckLines(const MonitorSettings& s);
// The same from the cabinet's settings file (missing keys: the defaults).
std::vector<CheckLine> checkMonitor(const CheckedCabinet& c);
