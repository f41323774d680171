// `tlvbios setup DIR`: a cabinet directory for Debian's MAME in one command.
#pragma once

// Makes DIR a cabinet: a talvoren.cfg naming the MAME found on the PATH (or
// in /usr/games) with the log on, and MAME's option menu from the shared
// data. Files already there are kept. Says what to do next; the exit code.
int setupCabinet(const char* dir);
