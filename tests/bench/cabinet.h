// What the benchmarks share: a cabinet of full size in a private directory,
// and the listings a MAME of today's size prints.
#pragma once

#include <string>
#include <vector>

namespace tlvbench {

// A new private directory below the temporary directory.
std::string freshDirectory(const char* tag);
void writeFile(const std::string& path, const std::string& bytes);
// Seconds of the monotonic clock.
double now();
// The median of a few timings.
double median(std::vector<double> v);

// A cabinet in dir: drive C, the built-in MAME in dir/mame with a program
// "mame" (found as "mame.exe"), information lists of 45,000 games (a third
// of them clones) stamped with that program's time, and zip archives of
// zips games in the MAME directory. Leaves dir current.
void makeCabinet(const std::string& dir, int zips);

// A listing of games in the old "-listinfo" form or as "-listxml" gives it.
void writeListing(const std::string& path, int games, bool xml);
// A stand-in info exe in dir/mame: it prints listinfo for "-listinfo"
// (an error when empty) and listxml for "-listxml".
void writeInfoExe(const std::string& dir, const std::string& listinfo, const std::string& listxml);

} // namespace tlvbench
