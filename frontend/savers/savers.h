// Screen savers: the loop hands over after `savertime` idle seconds.
#pragma once

#include <cstdint>

// The jukebox handed a game to the launcher: the front-end ends for it.
constexpr int kSaverJukebox = 24;

// True when a saver is due after this many clock counts without input:
// `savertime` is above 0 and the idle seconds (counts / `ticks`) reach it.
bool saverDue(int64_t idleTicks);
// Runs the saver of the type (0 to 11) until input arrives. 1 when the menu
// goes on, kSaverJukebox after a jukebox hand-over, 0 when it did not run.
int runSaver(int type);
