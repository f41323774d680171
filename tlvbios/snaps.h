// `tlvbios snaps DIR`: the File Menu's "Make Screen Shots" for a terminal.
#pragma once

#include <string>

// Makes the screen shots of the cabinet in dir (its current emulator), with
// the cabinet locked by lockCabinet (the open lock, or -1 when it is not
// to be had). 0 when all are done, 130 when Ctrl-C stopped it, 1 when it
// could not start.
int makeSnapsFromTerminal(const std::string& dir, int (*lockCabinet)(const std::string&));
