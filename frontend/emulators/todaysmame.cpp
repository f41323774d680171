/*
 * Finds out which ROM and snapshot directories a MAME without a mame.cfg uses, and applies them to
 * the built-in definition. The values are parsed from the program's configuration listing and kept
 * in a list file, behind a stamp made from the program's time and date. When read back, the list
 * counts only if the stamp still matches, so replacing the program makes it stale. A mame.cfg
 * beside the program switches all of this off.
 */
#include "frontend/emulators/todaysmame.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <cstring>

using namespace txt;

namespace {

// "{" both opens and closes a record, as in "^ROMPATH{c:\roms;d:\roms{". Writing and reading must
// agree on this.
const char kRecord[] = "^ROMPATH{";
const char kSnapshotRecord[] = "^SNAPSHOT{";

std::string listFile() {
    return std::string(startDirectory) + kRomPathList;
}

std::string unquoted(std::string s) {
    s = trim(s);
    // The size check keeps a lone quote from being taken as both ends. Blanks are trimmed outside
    // the quotes first and inside them afterwards.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return trim(s);
}

// "$HOME/x", "${HOME}/x", "~/x" and "~" name the user's home directory.
std::string expandHome(const std::string& entry) {
    for (const char* name : {"$HOME", "${HOME}", "~"}) {
        size_t n = std::strlen(name);
        if (entry.compare(0, n, name) != 0) continue;
        // The name must be followed by a slash or the end, so "$HOMEDIR/x" and "~bob/x" are
        // returned unchanged.
        if (entry.size() > n && entry[n] != '/' && entry[n] != '\\') continue;
        std::string home = dos::homeDirectory();
        // With no home directory known the whole entry becomes empty, and the callers then leave
        // it out.
        return home.empty() ? std::string() : home + entry.substr(n);
    }
    return entry;
}

} // namespace

std::string listStamp() {
    const EmulatorDef& m = emulators[kMameSlot];
    std::string exe = std::string(m.path) + m.infoExe;
    // This single character is the whole stamp when the program cannot be read or dated.
    // readRomPathList refuses a stamp that short, so such a list never counts as current.
    std::string stamp(1, static_cast<char>(0xD9));
    uint16_t date, time;
    if (!dos::fileReadable(exe.c_str()) || dos::fileDateTime(exe.c_str(), date, time) != 0)
        return stamp;
    char buf[64];
    // Unpacks the DOS formats: hours in the top 5 bits, then 6 bits of minutes and 5 of two-second
    // steps; years count from 1980. Half past twelve and 10 seconds on 15 March 2020 gives
    // "12:30:10::3/15/2020|".
    std::snprintf(buf, sizeof buf, "%u:%u:%u::%u/%u/%u|", time >> 11, (time >> 5) & 63,
                  (time & 31) * 2, (date >> 5) & 15, date & 31, 1980 + (date >> 9));
    return stamp + buf;
}

bool mameHasConfigFile() {
    const EmulatorDef& m = emulators[kMameSlot];
    return dos::fileExists((std::string(m.path) + "mame.cfg").c_str());
}

namespace {

// The value of the first "key value" line of "-showconfig", unquoted.
bool showConfigValue(dos::File* in, const char* key, std::string& value) {
    std::string line;
    const size_t n = std::strlen(key);
    while (dos::fileGetLine(in, line)) {
        std::string t = trim(line);
        // A blank must follow the key, so a longer key with the same beginning is passed over. So
        // is a key without a value, because trimming has removed its blanks.
        if (t.compare(0, n, key) != 0 || t.size() <= n || (t[n] != ' ' && t[n] != '\t')) continue;
        value = t.substr(n + 1);
        return true;
    }
    return false;
}

// The ';'-separated directories of a value in DOS form, those that fit room.
std::string showConfigDirectories(std::string value, size_t room, const char* tooLong) {
    std::string dirs;
    size_t i = 0;
    value = unquoted(value);
    // Runs up to and including the end, so the last directory needs no ";" behind it. An empty
    // value yields one empty entry, which is skipped.
    while (i <= value.size()) {
        size_t j = value.find(';', i);
        if (j == std::string::npos) j = value.size();
        std::string entry = expandHome(unquoted(value.substr(i, j - i)));
        i = j + 1;
        for (char& c : entry)
            if (c == '/') c = '\\';
        if (entry.empty()) continue;
        // Counts the separator: with room for 10, "c:\a" and "d:\bc" need 4 + 1 + 5 and just fit.
        // A directory that does not fit is logged and skipped, but later, shorter ones are still
        // tried.
        size_t needed = dirs.size() + (dirs.empty() ? 0 : 1) + entry.size();
        if (needed > room) {
            logMessage(1, tooLong, entry.c_str());
            continue;
        }
        dirs += (dirs.empty() ? "" : ";") + entry;
    }
    return dirs;
}

} // namespace

std::string showConfigIniPath(dos::File* in) {
    std::string value;
    if (!showConfigValue(in, "inipath", value)) return "";
    return showConfigDirectories(value, 1024,
                                 "MAME's ini directory %s does not fit the ini directories");
}

std::string showConfigRomPath(dos::File* in) {
    std::string value;
    if (!showConfigValue(in, "rompath", value)) return "";
    // The same limit that applyTodaysMame uses when copying the list, so nothing is cut off there.
    return showConfigDirectories(value, kRomPathRoom,
                                 "MAME's ROM directory %s does not fit the ROM directories");
}

std::string showConfigSnapshotDirectory(dos::File* in) {
    std::string line;
    while (dos::fileGetLine(in, line)) {
        std::string t = trim(line);
        const size_t n = std::strlen("snapshot_directory");
        if (t.compare(0, n, "snapshot_directory") != 0 || t.size() <= n ||
            (t[n] != ' ' && t[n] != '\t'))
            continue;
        std::string value = unquoted(t.substr(n));
        // Only the first of several directories is used.
        std::string entry = expandHome(unquoted(value.substr(0, value.find(';'))));
        for (char& c : entry)
            if (c == '/') c = '\\';
        // a directory that does not fit the picture directories is left alone
        return entry.size() <= 125 ? entry : std::string();
    }
    return "";
}

// With todays false only the stamp is written, which records that this very program was examined
// and has no directories to offer; readRomPathList reports that as 0.
int keepRomPathList(const std::string& stamp, bool todays, const std::string& dirs,
                    const std::string& snapshots) {
    std::string bytes = stamp;
    if (todays) bytes += kRecord + dirs + "{";
    if (todays && !snapshots.empty()) bytes += kSnapshotRecord + snapshots + "{";
    std::string file = listFile();
    if (dos::writeWholeFile(file.c_str(), bytes, false) != 0) {
        logCannotWrite(file.c_str(), dos::lastErrorText());
        return 0;
    }
    return 1;
}

int readRomPathList(std::string& dirs) {
    std::string snapshots;
    return readRomPathList(dirs, snapshots);
}

// Returns 1 with the directories, 0 when the list holds a stamp alone, and -1 when it is missing,
// malformed or made for another program file. The outputs count only with 1.
int readRomPathList(std::string& dirs, std::string& snapshots) {
    dirs.clear();
    snapshots.clear();
    std::string bytes, stamp = listStamp();
    if (!dos::readWholeFile(listFile().c_str(), bytes)) return -1;
    if (bytes.compare(0, stamp.size(), stamp) != 0 || stamp.size() < 2) return -1;
    std::string rest = bytes.substr(stamp.size());
    if (rest.empty()) return 0;
    // the snapshot directory, when kept, follows the ROM directories
    size_t snap = rest.rfind(std::string("{") + kSnapshotRecord);
    if (snap != std::string::npos && rest.back() == '{') {
        // In "^ROMPATH{c:\r{^SNAPSHOT{c:\s{" the match is at 13, on the brace that closes the
        // first record. The directory starts at 13 + 1 + 10 = 24, and cutting the text to 14
        // characters leaves that brace for the check below.
        size_t from = snap + 1 + std::strlen(kSnapshotRecord);
        snapshots = rest.substr(from, rest.size() - from - 1);
        rest.resize(snap + 1);
    }
    size_t n = std::strlen(kRecord);
    if (rest.compare(0, n, kRecord) != 0 || rest.back() != '{') return -1;
    dirs = rest.substr(n, rest.size() - n - 1);
    return 1;
}

bool listXmlFirst() {
    if (mameHasConfigFile()) return false;
    std::string bytes;
    if (!dos::readWholeFile(listFile().c_str(), bytes)) return true;
    // Looks only at the shape and does not compare the stamp, so a list made for an earlier
    // program file still counts. The longest stamp has 22 characters, so its "|" lies within the
    // first 25.
    size_t bar = bytes.substr(0, 25).find('|');
    return bar != std::string::npos && bytes.compare(bar + 1, std::strlen(kRecord), kRecord) == 0;
}

bool applyTodaysMame() {
    std::string dirs, snapshots;
    // Returns with slot 0 unchanged unless the list is current and holds directories.
    if (mameHasConfigFile() || readRomPathList(dirs, snapshots) != 1) return false;
    EmulatorDef& m = emulators[kMameSlot];
    copyText(m.rompathid, kRomPathRoom + 1, dirs.empty() ? ".;roms" : dirs);
    // its screen shots are where it writes its snapshots, unless the cabinet
    // names a directory of its own
    if (!snapshots.empty() && std::strcmp(m.pngdir, "snap") == 0)
        copyText(m.pngdir, sizeof m.pngdir, snapshots);
    // its ini files are its own: the values live in the value file and go on the command line
    m.writetoini = 0;
    // With writetoini at 0, loadOptionValues turns to the value file and writeOptionFile returns
    // without writing.
    m.optionsasargs = 1;
    // today's MAME has no "-monitor" and refuses to start with it; an owner's
    // own cabinet options stay
    for (const char* builtIn : {"-monitor arcade", "-monitor pal"}) {
        if (std::strcmp(m.incabinetopts, builtIn) != 0) continue;
        logMessage(1, "Leaving out \"%s\": this MAME has no such option (arcmodeopt, palmodeopt)",
                   builtIn);
        m.incabinetopts[0] = 0;
    }
    return true;
}

// Reads the list and the program's date on each call, so the answer follows a replaced program at
// once.
bool isTodaysMame() {
    std::string dirs;
    return !mameHasConfigFile() && readRomPathList(dirs) == 1;
}
