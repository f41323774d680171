// `tlvbios check [DIR]`: what a cabinet needs, and what is missing. Each
// check is a function of the cabinet that returns its lines; the report is
// the lines of every check in the order of the table in check.cpp.
#pragma once

#include <map>
#include <string>
#include <vector>

enum class CheckState { Ok, Missing, Warning };

struct CheckLine {
    CheckState state = CheckState::Ok;
    std::string item; // what is looked at: "MAME", "ROM folder /root/mame/roms"
    std::string text; // what was found
    std::string fix;  // for missing and warning: what to do
};

// What every check may look at.
struct CheckedCabinet {
    std::string dir;                             // the cabinet directory, host form
    std::map<std::string, std::string> settings; // talvoren.cfg, keys in lower case
    std::string root;                            // where the system's files are ("" is /)
    std::string user;                            // whose cabinet (the boot set-up's user)
    std::string setting(const char* key, const char* fallback) const;
    int number(const char* key, int fallback) const;
};

using CheckFunction = std::vector<CheckLine> (*)(const CheckedCabinet&);

// "ok      ITEM: TEXT", "missing ITEM: TEXT - FIX".
std::string checkLineText(const CheckLine& line);
// The settings of a talvoren.cfg text (key=value lines; comments skipped).
std::map<std::string, std::string> readSettingsText(const std::string& text);
// The ROM folders of MAME's "-showconfig" output (its rompath line, $HOME
// and ~ expanded, relative ones from MAME's directory); for a MAME without
// it, its mame.cfg's rompath, else ".;roms" beside it.
std::vector<std::string> romFolders(const std::string& mame, const std::string& config);
// Checks DIR (empty: the current directory when it is a cabinet, else
// TALVOREN_CABINET, else ~/cabinet) and prints the report. 0 when nothing is
// missing, 1 when something is, 2 when DIR is no cabinet.
// The boot set-up looked at is that of `user` (empty: who runs the check)
// below root.
int checkCabinet(const std::string& dir, const std::string& root = "",
                 const std::string& user = "");
