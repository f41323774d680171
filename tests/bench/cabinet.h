// What the benchmarks share: a cabinet of full size in a private directory,
// and the listings a MAME of today's size prints.
#pragma once

#include <string>
#include <sys/types.h>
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

// ---- a cabinet of a full MAME set, for Debian's MAME ----

// Debian's MAME ("/usr/games/mame"), or empty when it is not installed.
std::string debiansMame();
// The sets of that MAME that are not devices, in its "-listxml" order.
std::vector<std::string> mameSets(const std::string& mame);

struct FullSetCabinet {
    std::string dir;  // the cabinet, made by "tlvbios setup"
    std::string home; // HOME of its runs: MAME's rompath holds home/mame/roms
    std::string roms; // home/mame/roms
    std::vector<std::string> sets;
};
// A cabinet made by "tlvbios setup" in a new private directory, with a
// placeholder archive named after every set of Debian's MAME that is not a
// device (hard links of one small zip) in MAME's rompath. settingsLines are
// added to its settings file. Sets HOME and the environment of headless
// runs (video, audio, runtime directory). False when MAME is missing or
// the cabinet could not be made.
bool makeFullSetCabinet(FullSetCabinet& cab, const char* tag, const std::string& settingsLines);
// The cabinet's MAME lists and catalogue gone: the next start makes them.
void forgetLists(const FullSetCabinet& cab);
// This process stands in the cabinet as a start leaves it: its settings file
// read, MAME (slot 0) current with the rompath its lists learned. Run a
// start first, so that the lists are made.
void enterCabinet(const FullSetCabinet& cab);

// The directory of the benchmark program (and of talvoren and tlvbios).
std::string binDir();
// A program started with its output to /dev/null; its pid or -1.
pid_t spawnQuiet(const std::string& program, std::vector<std::string> args);
// "tlvbios serve" started and answering; its pid, -1 when it did not start.
pid_t startServer();
void stopServer(pid_t server);

// One start of the front-end (argument "1") in the current directory whose
// script (TALVOREN_INPUT) shoots its first frame to shot: the time to that
// frame, the whole run and the process's peak memory. False when it failed.
struct StartFigures {
    double firstFrameMs = 0, totalMs = 0, peakMb = 0;
};
bool startFrontEnd(const std::string& shot, StartFigures& out,
                   const std::vector<std::string>& args = {"1"});
// Starts with the script "shot SHOT, wait, Esc": the medians and the largest peak.
bool startsOfFrontEnd(const std::string& dir, int runs, StartFigures& out, int wait = 20);

// In this process, after the catalogue is built: the display at 640x480
// and the keyboard as the start-up leaves them, ready for browse passes.
bool showMenu(bool christmas = false);

} // namespace tlvbench
