// The front-end's settings at their defaults and the built-in MAME
// definition in "c:\\mame", current, with drive C's root as start directory.
#pragma once

#include "frontend/catalogue/catalogue.h"

#include <string>
#include <vector>

namespace tlvtest {
void useBuiltInMame();

// Lays out the stand-in for today's MAME (tests/support/todays-mame.sh) as
// the program "mame" of a host directory, with the "-listxml" fixture and
// the rompath it reports.
void layOutTodaysMame(const std::string& hostDir, const std::string& rompath);
// A host path as the DOS layer takes it ("\\tmp\\x").
std::string dosForm(std::string host);
// The bytes of a catalogue file of these records, each placed where it
// stands (its position set, its counted flags its flags).
std::string catalogueFileOf(std::vector<GameEntry> records);
// The same of plain records (list 0, class 0) with these names and descriptions.
std::string catalogueFileOf(const std::vector<std::pair<const char*, const char*>>& games);
// The names of the games of the view, blank-separated.
std::string viewNames();
// A file of the source tree.
std::string sourceFile(const std::string& rel);
} // namespace tlvtest
