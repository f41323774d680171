// `tlvbios setup DIR`: a cabinet directory for Debian's MAME in one command.
#pragma once

#include <string>
#include <vector>

// Makes DIR a cabinet: a talvoren.cfg naming the MAME found on the PATH (or
// in /usr/games) with the log on, and MAME's option menu from the shared
// data. Files already there are kept. Says what to do next; the exit code.
// With advice, it also says what to do next and checks the cabinet
// (tlvbios check); `made` gets every file and directory it made.
int setupCabinet(const char* dir, bool advice = true, std::vector<std::string>* made = nullptr);
