/*
 * Builds a cabinet directory in steps that can be repeated: make the directory, write
 * talvoren.cfg, copy mame.dat, then optionally print advice and run the check. A file that already
 * exists is left alone, so a second run only fills in what is absent. New files go through
 * writeNewFile, and a step that fails ends the set-up with a nonzero code while leaving the
 * earlier steps' results in place.
 */
#include "tlvbios/setup.h"

#include "platform/dos/dos.h"
#include "tlvbios/check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// stat follows links, so a link to a program counts. The regular file test is needed because
// directories usually pass the X_OK test too.
bool isProgram(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The directory of the `mame` program: the first on the PATH, else
// Debian's /usr/games (not on a normal user's PATH everywhere).
std::string findMame() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // Appended last, so a mame in an earlier PATH entry wins. With PATH unset the string starts
    // with a colon, and the empty entry before it is skipped below.
    dirs += ":/usr/games";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(at, colon - at);
        // Stepping past the colon ends the loop: "/usr/bin:/usr/games" has 19 characters, so at
        // goes 0, 9, 20, and 20 is beyond the size.
        at = colon + 1;
        if (dir.empty() || dir[0] != '/') continue; // a relative PATH entry moves with the cabinet
        if (isProgram(dir + "/mame")) return dir;
    }
    return "";
}

bool makeDirectories(const std::string& dir, std::vector<std::string>* made) {
    // Starts at 1 to pass over the leading slash. For "/a/b" it acts at 2 and 4, making "/a" and
    // then "/a/b", so parents come before children in made.
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0755) == 0) {
            if (made) made->push_back(part);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    // EEXIST is also what mkdir gives for an ordinary file of that name, so the last part must
    // still prove to be a directory.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so even a link to nowhere counts as existing and is kept by the
// set-up.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Writes a file whole beside its place, then renames it over: the name
// beside it is made afresh, never a file or a link left there (the set-up
// may run as root in a directory its user fills).
bool writeNewFile(const std::string& to, const std::string& bytes) {
    std::string tmp = to + ".new";
    // A leftover from an interrupted run would make the O_EXCL open below fail. The result is
    // ignored because usually there is nothing to remove.
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    // The call stands before "&& ok" so that fsync and close run even after a failed write;
    // otherwise the descriptor would stay open. A short write counts as failure too.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), to.c_str()) == 0) return true;
    unlink(tmp.c_str());
    return false;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return !in.bad() && writeNewFile(to, bytes.str());
}

// A host directory as the settings file holds it: "\usr\games".
std::string dosForm(std::string host) {
    for (char& c : host)
        if (c == '/') c = '\\';
    return host;
}

} // namespace

int setupCabinet(const char* dirArg, bool advice, std::vector<std::string>* made) {
    std::string dir = dirArg;
    if (dir.empty()) {
        std::fprintf(stderr, "tlvbios setup: name the cabinet directory\n");
        return 2;
    }
    // From here on the path is absolute: "cab" run from /home becomes "/home/cab". makeDirectories
    // relies on the leading slash, and the printed commands then work from any directory.
    if (dir[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return 1;
        dir = std::string(cwd) + "/" + dir;
    }
    // Stops at one character, so "/" itself survives.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (!makeDirectories(dir, made)) {
        std::fprintf(stderr, "tlvbios setup: cannot make %s: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "tlvbios setup: %s cannot be written: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // An empty result does not stop the set-up: the settings then name /usr/games, and the advice
    // tells the user to install MAME.
    std::string mame = findMame();
    std::string cfg = dir + "/talvoren.cfg";
    if (exists(cfg)) {
        std::printf("Kept %s as it is.\n", cfg.c_str());
    } else {
        std::string text = "# A cabinet for Debian's MAME, made by tlvbios setup. The menu writes\n"
                           "# this file in full at every exit.\n";
        text += "mamepath=" + dosForm(mame.empty() ? "/usr/games" : mame) + "\n";
        // MAME's games that need no ROM files (pong) are listed without an archive
        text += "mameexe=mame.exe\ninfoexe=mame.exe\nlogging=2\nromless=1\n";
        // a cabinet plays arcade games: no mahjong, gambling, fruit machines or computers
        text += "arcadeonly=1\n";
        if (!writeNewFile(cfg, text)) {
            std::fprintf(stderr, "tlvbios setup: cannot write %s: %s\n", cfg.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::printf("Wrote %s.\n", cfg.c_str());
        if (made) made->push_back(cfg);
    }
    std::string data = dos::dataHostDirectory();
    std::string options = dir + "/mame.dat";
    if (exists(options)) {
        // The name is joined to data without a separator, so data has to end in a slash. Failure
        // here returns 1 although talvoren.cfg may already be written; the next run keeps that
        // file and tries this copy again.
        std::printf("Kept %s as it is.\n", options.c_str());
    } else if (data.empty() || !copyFile(data + "mame.dat", options)) {
        std::fprintf(stderr,
                     "tlvbios setup: MAME's option menu (mame.dat) was not found in the "
                     "installed data%s%s\n",
                     data.empty() ? "" : " ", data.c_str());
        return 1;
    } else {
        std::printf("Copied MAME's option menu to %s.\n", options.c_str());
        if (made) made->push_back(options);
    }
    if (!advice) return 0;
    if (mame.empty())
        std::printf("\nMAME was not found on the PATH or in /usr/games: install it first\n"
                    "  sudo apt-get install mame\n");
    else
        std::printf("\nMAME: %s/mame\n", mame.c_str());
    std::string home = dos::homeHostDirectory();
    // getpwuid may return null, and root is not the account to start the cabinet as, so both cases
    // print the placeholder USER.
    struct passwd* pw = getpwuid(geteuid());
    std::printf("\nNext:\n"
                "  1. Put your ROM archives (NAME.zip) in %s/mame/roms, or in another\n"
                "     directory of MAME's rompath (mame -showconfig | grep rompath).\n"
                "  2. Start the cabinet:  cd %s && tlvbios run\n"
                "  3. To start it at power-on:  sudo tlvbios setup --boot %s %s\n"
                "     (in a desktop session instead: systemctl --user enable talvoren.service,\n"
                "     with TALVOREN_CABINET=%s in ~/.config/talvoren/cabinet.env)\n"
                "\nWhat the cabinet has (tlvbios check %s):\n",
                home.empty() ? "~" : home.c_str(), dir.c_str(),
                pw && pw->pw_uid != 0 ? pw->pw_name : "USER", dir.c_str(), dir.c_str(),
                dir.c_str());
    // Pushes out the buffered advice first, so that it stands ahead of the check's results, which
    // do not alter the exit code.
    std::fflush(stdout);
    checkCabinet(dir);
    return 0;
}
