/*
 * Sets a PC up to log one user in on tty1 and start the cabinet there, or takes that away again,
 * by writing or removing three text files. setupBoot checks its arguments, works out the three
 * texts, compares them with what is on the disk and only then changes anything; removeBoot goes
 * through the same three paths. Both get the account from lookUpUser and the paths from bootFiles,
 * and both know their own files by the marker at the start. A non-empty root puts the files below
 * another system's tree, where root's rights are not asked for and systemd is not reloaded.
 */
#include "tlvbios/boot.h"

#include "tlvbios/check.h"
#include "tlvbios/setup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kDropInDir = "/etc/systemd/system/getty@tty1.service.d";
constexpr size_t kMaxOwnFile = 64 * 1024;

// Debian's rule for user names: nothing a unit or a shell line could take
// for more than a name.
bool validUserName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    // The first character must be a lower-case letter or an underscore, so a name cannot begin
    // like an option, and $ passes only at the end. So pc-2 and pc$ pass, while 2pc, -pc, PC and a
    // lone $ do not.
    for (size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        bool letter = (ch >= 'a' && ch <= 'z') || ch == '_';
        bool more = (ch >= '0' && ch <= '9') || ch == '-' || (i + 1 == name.size() && ch == '$');
        if (!letter && (i == 0 || !more)) return false;
    }
    return true;
}

// A plain file's first bytes; never waits on a FIFO or a device. `present`
// says whether a plain file was there.
std::string readSmallFile(const std::string& path, bool& present) {
    present = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    std::string text;
    // The kind is asked of the open file, not of the path, so nothing can be swapped in between
    // the question and the read.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        present = true;
        text.resize(kMaxOwnFile);
        ssize_t n = read(fd, text.data(), text.size());
        text.resize(n > 0 ? size_t(n) : 0);
    }
    close(fd);
    return text;
}

// A word for a shell line: in single quotes, a quote in it closed and escaped.
std::string shellWord(const std::string& word) {
    std::string out = "'";
    for (char ch : word)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Where the programs of this install are: talvoren-kiosk beside tlvbios.
std::string programDirectory() {
    char self[PATH_MAX];
    // readlink writes no closing zero, so one byte is kept back for it. /opt/bin/tlvbios gives
    // /opt/bin; when the link cannot be read, /usr/bin is taken.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "/usr/bin";
    self[n] = 0;
    std::string dir = self;
    return dir.substr(0, dir.find_last_of('/'));
}

// The marker has to be the very first text, because writtenByBoot looks nowhere else. A line break
// inside `what` must bring its own comment sign, as the text for the profile does.
std::string header(const std::string& user, const std::string& what) {
    return std::string(kBootMarker) + " (tlvbios setup --no-boot " + user + " takes it away):\n# " +
           what + "\n";
}

// One file with its whole new text. setupBoot sets the state after a look at the disk: Same is
// left alone, and a single NotOurs stops the run before any change. inHome marks the files that
// are given to the user.
struct PlannedFile {
    std::string path, text;
    bool inHome = false;
    enum { Write, Same, NotOurs } state = Write;
};

bool writeOwnFile(const PlannedFile& f, const BootUser& user) {
    // a name of its own, made afresh: never a file (or a link) the user left there
    std::string tmp = f.path + ".tlvnew";
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, f.text.data(), f.text.size()) == ssize_t(f.text.size());
    // the user's own files stay the user's
    if (ok && f.inHome && geteuid() == 0) ok = fchown(fd, user.uid, user.gid) == 0;
    ok = fsync(fd) == 0 && ok;
    close(fd);
    // Bytes and owner are settled before the rename, which swaps the name over in one step:
    // whoever opens the path finds the old file or the whole new one, never a half.
    if (ok && std::rename(tmp.c_str(), f.path.c_str()) == 0) return true;
    unlink(tmp.c_str());
    return false;
}

// Only the running system is told, and only when systemd runs it, which /run/systemd/system shows.
// The wait lets the reload end before the caller goes on.
void reloadSystemd(const std::string& root) {
    if (!root.empty() || access("/run/systemd/system", F_OK) != 0) return;
    const char* argv[] = {"systemctl", "daemon-reload", nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
}

// Set-up and removal both turn false into exit code 2. The name is tested before anything else
// uses it, and uid 0 can be refused only after the look-up has filled `user`. The home needs its
// leading slash because bootFiles joins it straight to root.
bool checkArguments(const std::string& name, const std::string& root, BootUser& user) {
    if (!validUserName(name)) {
        std::fprintf(stderr, "tlvbios setup: %s is not a user name\n", name.c_str());
        return false;
    }
    if (root.empty() && geteuid() != 0) {
        std::fprintf(stderr, "tlvbios setup: the boot set-up changes the system: run it as root "
                             "(sudo tlvbios setup ...)\n");
        return false;
    }
    if (!lookUpUser(root, name, user) || user.home.empty() || user.home[0] != '/') {
        std::fprintf(stderr, "tlvbios setup: there is no user %s%s%s\n", name.c_str(),
                     root.empty() ? "" : " in ",
                     root.empty() ? "" : (root + "/etc/passwd").c_str());
        return false;
    }
    if (user.uid == 0) {
        std::fprintf(stderr, "tlvbios setup: the cabinet runs as a normal user, not as root\n");
        return false;
    }
    return true;
}

} // namespace

bool lookUpUser(const std::string& root, const std::string& name, BootUser& user) {
    struct passwd* pw = nullptr;
    FILE* db = nullptr;
    if (root.empty()) {
        pw = getpwnam(name.c_str());
    } else if ((db = std::fopen((root + "/etc/passwd").c_str(), "r"))) {
        // fgetpwent gives null at the end of the file, so the loop stops on the wanted name or
        // with pw null. The record belongs to the library and is copied into `user` before the
        // file is closed.
        while ((pw = fgetpwent(db)) && name != pw->pw_name) {
        }
    }
    if (pw)
        user = {pw->pw_name, pw->pw_dir, pw->pw_shell ? pw->pw_shell : "", pw->pw_uid, pw->pw_gid};
    if (db) std::fclose(db);
    return pw != nullptr;
}

BootFiles bootFiles(const std::string& root, const std::string& home) {
    return {root + kDropInDir + "/talvoren-autologin.conf", root + home + "/.xinitrc",
            root + home + "/.bash_profile"};
}

// rfind with position 0 tests the start of the text only, so a file that quotes the marker further
// down is not taken for ours. Neither is one that cannot be read.
bool writtenByBoot(const std::string& path) {
    bool present = false;
    std::string text = readSmallFile(path, present);
    return present && text.rfind(kBootMarker, 0) == 0;
}

std::string bootUser(const std::string& root) {
    std::string path = bootFiles(root, "").dropIn;
    if (!writtenByBoot(path)) return "";
    bool present = false;
    std::string text = readSmallFile(path, present);
    size_t at = text.find("--autologin ");
    if (at == std::string::npos) return "";
    // The name runs up to the next space: "--autologin cab - $TERM" gives cab. This reads back the
    // line that setupBoot writes, so the two must change together.
    at += std::strlen("--autologin ");
    return text.substr(at, text.find(' ', at) - at);
}

int setupBoot(const std::string& name, const std::string& dirArg, const std::string& root) {
    BootUser user;
    if (!checkArguments(name, root, user)) return 2;
    if (dirArg.empty() || dirArg[0] != '/') {
        std::fprintf(stderr, "tlvbios setup: name the cabinet directory with its whole path\n");
        return 2;
    }
    std::string dir = dirArg;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // /bin/bash gives bash. Without a slash, npos + 1 wraps to 0 and the whole text is taken, so
    // an empty shell field is refused below as well.
    std::string shell = user.shell.substr(user.shell.find_last_of('/') + 1);
    if (shell != "bash") {
        std::fprintf(stderr,
                     "tlvbios setup: the login shell of %s is %s; the boot set-up starts X from "
                     "bash's ~/.bash_profile. Make bash the login shell (sudo chsh -s /bin/bash "
                     "%s), or start X on tty1 from that shell's own profile.\n",
                     name.c_str(), user.shell.c_str(), name.c_str());
        return 1;
    }
    BootFiles files = bootFiles(root, user.home);
    std::string kiosk = programDirectory() + "/talvoren-kiosk";
    // The empty ExecStart= clears the getty's own command, as systemd would otherwise see two for
    // one service. exec puts the kiosk in the shell's place, so the X session ends with it. bash
    // reads only the first of .bash_profile, .bash_login and .profile, so the new profile must
    // read the other ones itself or their settings would be lost. The texts name the cabinet
    // without root, as the booted system sees it.
    std::vector<PlannedFile> plan = {
        {files.dropIn,
         header(name, "the console on tty1 logs " + name + " in, for the cabinet.") +
             "[Service]\nExecStart=\nExecStart=-/sbin/agetty -o '-p -f -- \\\\u' --noclear "
             "--autologin " +
             name + " - $TERM\n",
         false},
        {files.xinitrc,
         header(name, "the X session is the cabinet's menu, full screen, without a desktop.") +
             "export TALVOREN_CABINET=" + shellWord(dir) + "\nexec " + shellWord(kiosk) + "\n",
         true},
        {files.profile,
         header(name, "the login on tty1 starts the cabinet's X session (when no X runs); other\n"
                      "# logins are as before.") +
             "if [ -f ~/.bash_login ]; then . ~/.bash_login; elif [ -f ~/.profile ]; then . "
             "~/.profile; fi\n"
             "if [ -z \"${DISPLAY:-}\" ] && [ \"$(tty)\" = /dev/tty1 ] && [ ! -e /tmp/.X0-lock ] "
             "&& command -v startx >/dev/null; then\n"
             "    startx\n"
             "fi\n",
         true},
    };
    bool refused = false;
    for (PlannedFile& f : plan) {
        bool present = false;
        std::string now = readSmallFile(f.path, present);
        struct stat st;
        // readSmallFile reports only plain files it could open, while lstat also sees a directory,
        // a dangling link or an unreadable file. Only when nothing at all is there does the state
        // stay at Write here.
        if (!present && lstat(f.path.c_str(), &st) != 0) continue;
        // A file with our marker but another text, say for another cabinet directory, also keeps
        // the state Write and is replaced.
        if (present && now == f.text)
            f.state = PlannedFile::Same;
        else if (!present || now.rfind(kBootMarker, 0) != 0)
            f.state = PlannedFile::NotOurs;
        if (f.state == PlannedFile::NotOurs) {
            std::fprintf(stderr,
                         "tlvbios setup: %s is there and was not written by tlvbios: it stays as "
                         "it is. The boot set-up would write it as:\n%s\n",
                         f.path.c_str(), f.text.c_str());
            refused = true;
        }
    }
    if (refused) {
        std::fprintf(stderr, "tlvbios setup: nothing was changed. Move those files away (or "
                             "merge them by hand) and run it again.\n");
        return 1;
    }
    // the cabinet, the user's own, when there is none yet
    std::string cabinet = root + dir;
    struct stat st;
    // This comes before the boot files are written, so a cabinet that cannot be made ends the run
    // with none of them touched. talvoren.cfg alone decides whether there is a cabinet already,
    // and one that is there keeps its owners.
    if (stat((cabinet + "/talvoren.cfg").c_str(), &st) != 0) {
        std::vector<std::string> made;
        if (setupCabinet(cabinet.c_str(), false, &made) != 0) return 1;
        for (const std::string& p : made)
            if (geteuid() == 0 && lchown(p.c_str(), user.uid, user.gid) != 0) {
                std::fprintf(stderr, "tlvbios setup: cannot give %s to %s: %s\n", p.c_str(),
                             name.c_str(), std::strerror(errno));
                return 1;
            }
    } else {
        std::printf("The cabinet %s is there already.\n", dir.c_str());
    }
    std::string dropInDir = root + kDropInDir;
    // mkdir makes one level at a time, so the outer directory comes first, and /etc/systemd has to
    // exist.
    for (std::string d : {root + "/etc/systemd/system", dropInDir})
        if (mkdir(d.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "tlvbios setup: cannot make %s: %s\n", d.c_str(),
                         std::strerror(errno));
            return 1;
        }
    // A failure here leaves the files written before it in place; the next run finds them as Same
    // and goes on with the others.
    for (const PlannedFile& f : plan) {
        if (f.state == PlannedFile::Same) {
            std::printf("Kept %s (as it should be).\n", f.path.c_str());
            continue;
        }
        if (!writeOwnFile(f, user)) {
            std::fprintf(stderr, "tlvbios setup: cannot write %s: %s\n", f.path.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::printf("Wrote %s.\n", f.path.c_str());
    }
    reloadSystemd(root);
    std::printf("\nAt the next power-on tty1 logs %s in and X starts the cabinet %s.\n"
                "To undo: sudo tlvbios setup --no-boot %s\n\n",
                name.c_str(), dir.c_str(), name.c_str());
    return 0;
}

// Needs no record of the set-up: the account gives the three paths and the marker decides for
// each. A file that cannot be removed makes the result 1, but the others still get their turn. The
// cabinet itself stays.
int removeBoot(const std::string& name, const std::string& root) {
    BootUser user;
    if (!checkArguments(name, root, user)) return 2;
    BootFiles files = bootFiles(root, user.home);
    int result = 0;
    for (const std::string& path : {files.dropIn, files.xinitrc, files.profile}) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (!writtenByBoot(path)) {
            std::printf("Kept %s: tlvbios did not write it.\n", path.c_str());
            continue;
        }
        if (unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "tlvbios setup: cannot remove %s: %s\n", path.c_str(),
                         std::strerror(errno));
            result = 1;
            continue;
        }
        std::printf("Removed %s.\n", path.c_str());
    }
    rmdir((root + kDropInDir).c_str()); // only when nothing else is in it
    reloadSystemd(root);
    return result;
}
