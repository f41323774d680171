// Today's MAME: no "mame.cfg" beside its program, and "-listinfo" unknown to
// it. It reads its own ini files and finds ROMs in its own rompath, and takes
// every option on its command line. The list generation finds it out and
// keeps MAME's rompath with the lists ("rompath.lst"), so a start with lists
// pays nothing for it.
#pragma once

#include <string>

namespace dos {
struct File;
}

// 0xD9 and "h:m:s::month/day/year|" of the info exe's file time; 0xD9 alone
// when it cannot be opened.
std::string listStamp();

constexpr const char* kRomPathList = "rompath.lst";
// rompathid holds 255 characters; slot 0's ROM directories are cut at 254.
constexpr size_t kRomPathRoom = 254;

// True when MAME's directory (slot 0) holds its "mame.cfg".
bool mameHasConfigFile();
// The rompath line of MAME's "-showconfig" output as ';'-separated
// directories in DOS form: "$HOME" and "~" expanded, host paths as "\\...",
// relative ones left relative to MAME's directory. Entries that do not fit
// into kRomPathRoom are dropped whole.
std::string showConfigRomPath(dos::File* in);
// The inipath line of "-showconfig" as ';'-separated directories in DOS
// form, as the rompath; where MAME keeps its ini files (catver.ini among them).
std::string showConfigIniPath(dos::File* in);
// The snapshot_directory line of "-showconfig" (from the start of the
// output) in DOS form, its first entry; empty when there is none.
std::string showConfigSnapshotDirectory(dos::File* in);
// Writes "rompath.lst" in the start directory: the list stamp, then for
// today's MAME its directories and, when known, its snapshot directory.
// 1 when written, 0 when not (logged).
int keepRomPathList(const std::string& stamp, bool todays, const std::string& dirs,
                    const std::string& snapshots = "");
// From "rompath.lst" when its stamp is the lists' stamp: 1 today's MAME
// (dirs set, and snapshots when kept), 0 a MAME that knows "-listinfo",
// -1 not known.
int readRomPathList(std::string& dirs);
int readRomPathList(std::string& dirs, std::string& snapshots);
// True when "rompath.lst" says MAME is today's, whatever MAME it was made
// from (an updated MAME stays today's), or when there is none and MAME has
// no "mame.cfg": its lists are then asked with "-listxml" first.
bool listXmlFirst();
// Makes slot 0 today's MAME when "rompath.lst" says so: MAME's rompath as
// ROM directories, option values in the value file and on the command line.
// True when slot 0 is today's MAME.
bool applyTodaysMame();
// True when slot 0 is today's MAME, as "rompath.lst" says.
bool isTodaysMame();
