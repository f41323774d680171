// Drive table, DOS path translation, current directory, critical errors.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace detail {

// Maps DOS paths onto host paths through a table of 26 drive letters, each standing for a host
// directory. The process's working directory decides which drive is current, and the table
// remembers where each drive was last left. Public calls fill the table on first use through
// ensureReady. A path is split into components, laid over a starting directory and matched name by
// name against the host. An unusable drive raises a flag that stays up until criticalErrorClear.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool lessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    // Equal as far as the shorter one goes: the shorter name comes first, so "ab" sorts before
    // "ABC".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b; // same letters: a fixed order all the same
}

bool isHostDirectory(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isHostFile(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinHost(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    // A root of "/" must not gain a second slash: "/" and "tmp" give "/tmp".
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace detail

using namespace detail;

namespace {

struct DriveTable {
    bool ready = false;
    std::string dir[26];                     // host directory, empty when unmapped
    std::vector<std::string> remembered[26]; // last directory of each drive
    // The answer of currentDrive while the working directory lies under no mapped drive.
    char current = 'C';
};

DriveTable drives;
bool criticalFlag = false;

std::string hostCwd() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "/";
    return buf;
}

// Symbolic links are resolved because driveOfHost compares these paths with what getcwd returns,
// which holds none. A path that does not resolve is kept as given.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

void ensureReady() {
    if (!drives.ready) initDrivesFromEnvironment();
}

int driveIndex(char letter) {
    int c = std::toupper(static_cast<unsigned char>(letter));
    if (c < 'A' || c > 'Z') return -1;
    return c - 'A';
}

bool hasDrive(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// ".." stops at the root, on a drive as on the host.
void splitComponents(const std::string& text, std::vector<std::string>& comps) {
    // Components are added to what comps already holds, so a relative path starts from the
    // caller's directory: {A, B} with "..\C" becomes {A, C}.
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find_first_of("\\/", i);
        if (j == std::string::npos) j = text.size();
        std::string part = text.substr(i, j - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!comps.empty()) comps.pop_back();
        } else {
            comps.push_back(part);
        }
        i = j + 1;
    }
}

// The drive whose directory holds a host path (longest match), or -1.
int driveOfHost(const std::string& host, std::vector<std::string>* rel) {
    int best = -1;
    size_t bestLen = 0;
    for (int d = 0; d < 26; ++d) {
        const std::string& root = drives.dir[d];
        if (root.empty()) continue;
        // The slash after the root is required, so "/srv/ab" is not taken to lie inside "/srv/a".
        // A root of "/" holds every host path.
        bool inside = host == root || root == "/" ||
                      (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                       host[root.size()] == '/');
        // The strict comparison gives a directory shared by two drives to the lower letter.
        if (inside && (best < 0 || root.size() > bestLen)) {
            best = d;
            bestLen = root.size();
        }
    }
    // Without a matching drive rel is left untouched; hostPath counts on its list still being
    // empty then.
    if (best >= 0 && rel) {
        rel->clear();
        std::string rest = host.substr(std::min(host.size(), bestLen));
        splitComponents(rest, *rel);
    }
    return best;
}

bool isProgramExtension(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = upper(name.substr(name.size() - 4));
    return ext == ".EXE" || ext == ".COM" || ext == ".BAT";
}

std::string resolveComponents(const std::string& root, const std::vector<std::string>& comps) {
    std::string cur = root;
    for (size_t i = 0; i < comps.size(); ++i) {
        // A component without a match stays as typed, so a file still to be created gets a full
        // path.
        std::string m = matchComponent(cur, comps[i]);
        // A program may be stored on the host without its extension: if "TOOL.EXE" has no match, a
        // regular file matching "TOOL" takes its place. This holds for the last component only.
        if (m.empty() && i + 1 == comps.size() && isProgramExtension(comps[i])) {
            std::string stem = matchComponent(cur, comps[i].substr(0, comps[i].size() - 4));
            if (!stem.empty() && isHostFile(joinHost(cur, stem))) m = stem;
        }
        cur = joinHost(cur, m.empty() ? comps[i] : m);
    }
    return cur;
}

bool driveUsable(int d) {
    return d >= 0 && !drives.dir[d].empty() && isHostDirectory(drives.dir[d]);
}

// Outside all mapped drives nothing changes, so the last known drive and its directory stay.
void rememberCwd() {
    std::vector<std::string> rel;
    int d = driveOfHost(hostCwd(), &rel);
    if (d >= 0) {
        drives.remembered[d] = rel;
        drives.current = static_cast<char>('A' + d);
    }
}

} // namespace

void initDrives(const char* table, const std::string& startDir) {
    drives = DriveTable();
    drives.ready = true;
    std::string start = canonical(startDir);
    // C is set before the table is read, so an entry for C replaces it and a null table leaves C
    // alone mapped.
    drives.dir['C' - 'A'] = start;
    std::string s = table ? table : "";
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(';', i);
        if (j == std::string::npos) j = s.size();
        std::string item = s.substr(i, j - i);
        size_t eq = item.find('=');
        // Only entries with one letter before "=" count; others are skipped. With a start of
        // "/home/u", "D=data" maps D to "/home/u/data", while "D=" unmaps it. The last entry for a
        // letter wins.
        if (eq == 1 && driveIndex(item[0]) >= 0) {
            std::string dir = item.substr(2);
            if (!dir.empty() && dir[0] != '/') dir = joinHost(start, dir);
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            drives.dir[driveIndex(item[0])] = dir.empty() ? "" : canonical(dir);
        }
        i = j + 1;
    }
    rememberCwd();
}

void initDrivesFromEnvironment() {
    initDrives(std::getenv("TALVOREN_DRIVES"), hostCwd());
}

std::string driveDirectory(char letter) {
    ensureReady();
    int d = driveIndex(letter);
    return d < 0 ? std::string() : drives.dir[d];
}

// Gives the form initDrives reads, in letter order, such as "C=/home/u;D=/srv".
std::string driveTableText() {
    ensureReady();
    std::string out;
    for (int d = 0; d < 26; ++d) {
        if (drives.dir[d].empty()) continue;
        if (!out.empty()) out += ';';
        out += static_cast<char>('A' + d);
        out += '=';
        out += drives.dir[d];
    }
    return out;
}

int hostPath(const char* dosPath, std::string& host) {
    ensureReady();
    std::string path = dosPath ? dosPath : "";
    std::string root;
    std::vector<std::string> comps;
    if (hasDrive(path)) {
        int d = driveIndex(path[0]);
        if (!driveUsable(d)) {
            criticalErrorRaise();
            return PathNoDrive;
        }
        root = drives.dir[d];
        std::string rest = path.substr(2);
        // "D:X" without a slash starts from D's own directory: the working directory if it lies on
        // D, otherwise the remembered one.
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
            std::vector<std::string> rel;
            if (driveOfHost(hostCwd(), &rel) == d)
                comps = rel;
            else
                comps = drives.remembered[d];
        }
        splitComponents(rest, comps);
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        // Without a drive letter a leading slash means the host's root, not the current drive's:
        // "\tmp" is "/tmp".
        root = "/";
        splitComponents(path, comps);
    } else {
        std::string cwd = hostCwd();
        // On a drive, ".." cannot climb above the drive's directory. Outside all drives the whole
        // working directory is laid over "/". An empty path yields the current directory itself.
        int d = driveOfHost(cwd, &comps);
        if (d >= 0) {
            root = drives.dir[d];
        } else {
            root = "/";
            splitComponents(cwd, comps);
        }
        splitComponents(path, comps);
    }
    host = resolveComponents(root, comps);
    return PathOk;
}

std::string currentDirectory() {
    ensureReady();
    std::string cwd = hostCwd();
    std::vector<std::string> rel;
    int d = driveOfHost(cwd, &rel);
    if (d < 0) {
        // The result has no drive letter but starts with a backslash, which hostPath reads as the
        // host's root, so it leads back to the same place.
        std::replace(cwd.begin(), cwd.end(), '/', '\\');
        return cwd;
    }
    std::string out(1, static_cast<char>('A' + d));
    out += ":\\";
    for (size_t i = 0; i < rel.size(); ++i) {
        if (i) out += '\\';
        out += rel[i];
    }
    return out;
}

char currentDrive() {
    ensureReady();
    int d = driveOfHost(hostCwd(), nullptr);
    return d >= 0 ? static_cast<char>('A' + d) : drives.current;
}

int changeDirectory(const char* dosPath) {
    ensureReady();
    std::string path = dosPath ? dosPath : "";
    std::string host;
    if (path.size() == 2 && hasDrive(path)) {
        int d = driveIndex(path[0]);
        if (!driveUsable(d)) {
            criticalErrorRaise();
            return -1;
        }
        // Records the place being left before moving, so a later return finds it. If the named
        // drive is already current, its entry is refreshed and the directory stays the same.
        rememberCwd();
        host = resolveComponents(drives.dir[d], drives.remembered[d]);
        // The remembered directory may have been removed since; the drive's root takes its place.
        if (!isHostDirectory(host)) host = drives.dir[d];
    } else if (hostPath(path.c_str(), host) != PathOk) {
        return -1;
    }
    if (chdir(host.c_str()) != 0) return -1;
    // Only a successful chdir gets here, so a failed change leaves the remembered directory valid.
    rememberCwd();
    return 0;
}

void criticalErrorClear() {
    criticalFlag = false;
}
bool criticalErrorTest() {
    return criticalFlag;
}
void criticalErrorRaise() {
    criticalFlag = true;
}

bool fileReadable(const char* dosPath) {
    // Cleared first so that the test below speaks of this open alone. The flag may still be up on
    // return.
    criticalErrorClear();
    File* f = fileOpen(dosPath, "rb");
    if (f) fileClose(f);
    return f != nullptr && !criticalErrorTest();
}

} // namespace dos
