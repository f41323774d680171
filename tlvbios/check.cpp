/*
 * Looks at a cabinet and the PC around it and prints a line for each finding, with a hint for
 * mending what is not in order. checkCabinet finds the directory, reads talvoren.cfg once into a
 * CheckedCabinet and hands that to each function of kChecks in turn; a function answers with its
 * lines, or with none when there is nothing to tell. A Missing line makes the exit code 1, a
 * Warning does not, and 2 means there was no cabinet to look at. The drives are set before the
 * checks run, as mameProgram turns DOS paths into host paths.
 */
#include "tlvbios/check.h"

#include "platform/audio/audio.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/ports/serial.h"
#include "tlvbios/boot.h"
#include "tlvbios/monitorcheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr size_t kMaxSettingsFile = 1 << 20;
constexpr size_t kMaxProgramOutput = 1 << 20;

// These three makers keep the states apart: an Ok line carries no fix, Missing is for what makes
// the whole check fail, and Warning is for what the cabinet can run without.
CheckLine ok(std::string item, std::string text) {
    return {CheckState::Ok, std::move(item), std::move(text), ""};
}
CheckLine missing(std::string item, std::string text, std::string fix) {
    return {CheckState::Missing, std::move(item), std::move(text), std::move(fix)};
}
CheckLine warning(std::string item, std::string text, std::string fix) {
    return {CheckState::Warning, std::move(item), std::move(text), std::move(fix)};
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first kMaxSettingsFile bytes of a settings file: never the whole of
// an endless one, and nothing of a FIFO or a device put in its place (the
// kind is asked of the open file, which the open never waits for).
std::string boundedText(const std::string& file) {
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // O_NONBLOCK was only for the open. Now that the file is known to be a plain one, the
        // reads may wait as usual.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        text.resize(kMaxSettingsFile);
        size_t got = 0;
        ssize_t n;
        // A read may bring less than was asked for, so the loop goes on to the end of the file or
        // the limit. After an error the text read so far is kept.
        while (got < text.size() && (n = read(fd, &text[got], text.size() - got)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            got += size_t(n);
        }
        text.resize(got);
    }
    close(fd);
    return text;
}

// The effective user, as the files and devices are opened with its rights. Without an entry in the
// user database the number stands in for the name, so the hints still have something to show.
std::string userName() {
    struct passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : std::to_string(geteuid());
}

// A file of the cabinet, else of the installed data: where it was found.
std::string cabinetOrInstalled(const CheckedCabinet& c, const char* name) {
    // The cabinet's own copy wins over the installed one. The data directory is joined to the name
    // without a slash, so it has to end in one. realpath only makes the shown path plainer; if it
    // fails, the joined path is given.
    if (isFile(c.dir + "/" + name)) return c.dir + "/" + name;
    std::string data = dos::dataHostDirectory();
    char real[PATH_MAX];
    if (!data.empty() && isFile(data + name))
        return realpath((data + name).c_str(), real) ? real : data + name;
    return "";
}

// A program's standard output and error, at most `seconds` long (then it is
// stopped); false when it could not be started.
bool programOutput(const std::string& program, const std::vector<std::string>& args, int seconds,
                   std::string& out) {
    int fds[2];
    // Both ends close on exec, and the copies that dup2 makes as 1 and 2 do not, so the program
    // holds the pipe only as its output.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The array borrows the characters of `program` and `args`, which must live until the spawn is
    // done. posix_spawn does not search PATH, so `program` has to be a path.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the writing end must go, or the read below would never see the end of the
    // output.
    close(fds[1]);
    if (started != 0) {
        close(fds[0]);
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buf[65536];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        struct pollfd p = {fds[0], POLLIN, 0};
        // The limit holds for the whole run, not for each read, so the time left is worked out
        // afresh each round. It is tested before poll because a negative time would make poll wait
        // for ever. A program stopped here still counts as started, and what it wrote is kept.
        if (left <= 0 || poll(&p, 1, int(left)) == 0) {
            kill(pid, SIGKILL);
            break;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Beyond the limit the output is still read but dropped, so the program does not hang on a
        // full pipe. The text can pass the limit by up to one buffer, as the size is tested before
        // the piece is added.
        if (out.size() < kMaxProgramOutput) out.append(buf, size_t(n));
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return true;
}

// MAME's program as the settings name it (mamepath and mameexe, drive C
// the cabinet); empty when it is not there.
std::string mameProgram(const CheckedCabinet& c, std::string& dosName) {
    // With neither setting given, the name is c:\mame\mame.exe. An empty mamepath adds no
    // backslash and leaves mameexe alone. dosName is filled even when the program is not found,
    // because the caller's message shows it.
    std::string dir = c.setting("mamepath", "c:\\mame");
    dosName =
        dir + (dir.empty() || dir.back() == '\\' ? "" : "\\") + c.setting("mameexe", "mame.exe");
    std::string host;
    if (dos::hostPath(dosName.c_str(), host) != dos::PathOk || !isFile(host) ||
        access(host.c_str(), X_OK) != 0)
        return "";
    return host;
}

// The sets of a ROM folder: its archives (.zip, .7z).
int setsIn(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    // -1 tells a folder that cannot be opened from an empty one, which gives 0.
    if (!d) return -1;
    int n = 0;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string lower = name;
        for (char& ch : lower)
            ch = char(std::tolower((unsigned char)ch));
        bool archive = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".zip") == 0 ||
                                            lower.compare(lower.size() - 3, 3, ".7z") == 0);
        if (archive) ++n;
    }
    closedir(d);
    return n;
}

// ---- the checks ----

std::vector<CheckLine> checkEmulator(const CheckedCabinet& c) {
    std::string dosName;
    std::string mame = mameProgram(c, dosName);
    if (mame.empty())
        return {missing("MAME", dosName + " is not there",
                        "sudo apt-get install mame, or set mamepath in talvoren.cfg "
                        "(Debian's: tlvbios setup DIR writes mamepath=\\usr\\games)")};
    std::string version, config;
    programOutput(mame, {"-version"}, 10, version);
    // Only the first line counts, and it is taken for a version only when it starts with a digit.
    // So an error text, or no output at all, still gives an Ok line for MAME, just without a
    // version.
    version = version.substr(0, version.find('\n'));
    bool told = !version.empty() && std::isdigit((unsigned char)version[0]);
    std::vector<CheckLine> lines = {
        ok("MAME", mame + (told ? ", version " + version : " (it does not tell its version)"))};
    programOutput(mame, {"-showconfig"}, 20, config);
    int total = 0;
    std::vector<std::string> folders = romFolders(mame, config);
    for (const std::string& f : folders) {
        int sets = setsIn(f);
        if (sets < 0)
            lines.push_back(warning("ROM folder " + f, "not there", "mkdir -p " + f));
        else
            lines.push_back(ok("ROM folder " + f, std::to_string(sets) + " sets"));
        // A folder that is not there counts as 0. Its -1 would otherwise cancel a set found
        // elsewhere: -1 and 1 would add up to "no sets in any ROM folder".
        total += std::max(sets, 0);
    }
    if (total == 0)
        lines.push_back(
            warning("games", "no sets in any ROM folder",
                    "put ROM archives (NAME.zip) in " +
                        (folders.empty() ? std::string("MAME's ROM folder") : folders[0]) +
                        ", or add them from a stick with the File Menu"));
    return lines;
}

// The process number in the name and O_EXCL keep the test from touching a file that is there
// already. The file is closed and removed at once, before the line is made.
std::vector<CheckLine> checkCabinetDirectory(const CheckedCabinet& c) {
    // a file made and taken away again: the one sure test (a read-only
    // mount, or root's rights on someone else's directory)
    std::string probe = c.dir + "/.tlvcheck." + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {missing("cabinet directory", c.dir + " cannot be written: " + std::strerror(errno),
                        "sudo chown -R " + userName() + " " + c.dir)};
    close(fd);
    unlink(probe.c_str());
    return {ok("cabinet directory", c.dir + " can be written")};
}

// Only the font is marked as needed, so only its absence makes the check fail; help, option menu
// and samples give warnings.
std::vector<CheckLine> checkSharedFiles(const CheckedCabinet& c) {
    std::vector<CheckLine> lines;
    const struct {
        const char* name;
        const char* what;
        bool needed;
    } files[] = {{"talvoren.fnt", "font", true},
                 {"talvoren.hlp", "help", false},
                 {"mame.dat", "MAME's option menu", false}};
    for (const auto& f : files) {
        std::string at = cabinetOrInstalled(c, f.name);
        if (!at.empty())
            lines.push_back(ok(f.what, at));
        else if (f.needed)
            lines.push_back(missing(f.what,
                                    std::string(f.name) + " is neither in the cabinet nor "
                                                          "installed",
                                    "install the package again (the menu shows no text)"));
        else
            lines.push_back(warning(f.what, std::string(f.name) + " is not there",
                                    "tlvbios setup " + c.dir + " copies it"));
    }
    // the menu's own sounds live in the cabinet, under their settings' names
    if (c.number("soundcard", 0) != 0) {
        int found = 0;
        std::string absent;
        const char* const kSamples[6][2] = {{"startupwav", "startup"}, {"shutdownwav", "shutdown"},
                                            {"windowwav", "window"},   {"errorwav", "error"},
                                            {"saverwav", "saver"},     {"gamewav", "game"}};
        for (const auto& sample : kSamples) {
            // the menu adds ".wav" to a name without it
            std::string name = c.setting(sample[0], sample[1]), lower = name;
            for (char& ch : lower)
                ch = char(std::tolower((unsigned char)ch));
            if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".wav") != 0) name += ".wav";
            if (isFile(c.dir + "/" + name))
                ++found;
            else
                absent += (absent.empty() ? "" : " ") + name;
        }
        // The 6 here and in the texts is the number of rows in kSamples and must change with it.
        if (found == 6)
            lines.push_back(ok("samples", "6 of 6 in the cabinet"));
        else
            lines.push_back(
                warning("samples", std::to_string(found) + " of 6 in the cabinet",
                        "the menu plays no " + absent + ": put the WAV files in " + c.dir));
    }
    return lines;
}

std::vector<CheckLine> checkAudio(const CheckedCabinet& c) {
    if (c.number("soundcard", 0) == 0) return {ok("audio", "off (soundcard=0)")};
    std::string what;
    // the sound libraries' own complaints go to standard error: the line says it
    std::fflush(stderr);
    // Standard error is turned to /dev/null for the probe alone and then put back from the saved
    // copy. The flush before it sends waiting text to the real place first. If /dev/null cannot be
    // opened, the probe still runs and its complaints show.
    int saved = dup(2), quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) dup2(quiet, 2);
    bool opened = aud::probeSdlDevice(what);
    if (saved >= 0) dup2(saved, 2);
    for (int fd : {saved, quiet})
        if (fd >= 0) close(fd);
    if (opened) return {ok("audio", what)};
    return {missing("audio", what,
                    "start the cabinet in a session with sound (PipeWire, PulseAudio or ALSA), "
                    "or set soundcard=0")};
}

// One of the directories is enough. They are looked up below root, so the answer is about the
// system being checked.
bool ourUdevRules(const CheckedCabinet& c) {
    for (const char* dir : {"/lib/udev/rules.d", "/usr/lib/udev/rules.d", "/etc/udev/rules.d",
                            "/usr/local/lib/udev/rules.d"})
        if (isFile(c.root + dir + "/70-talvoren.rules")) return true;
    return false;
}

// Two things are asked for: writing to uinput, and reading the keyboards. Both mostly fail for
// want of rights, so they share the hint `seat`, which depends on whether the udev rules are
// installed.
std::vector<CheckLine> checkRemapping(const CheckedCabinet& c) {
    std::vector<CheckLine> lines;
    std::string seat = ourUdevRules(c)
                           ? "log in at the cabinet's own seat (the udev rules 70-talvoren.rules "
                             "give its user the devices), or: sudo adduser " +
                                 userName() + " input"
                           : "install the package's udev rules (70-talvoren.rules), or: sudo "
                             "adduser " +
                                 userName() + " input";
    const char* uinput = kbd::uinputPath();
    int fd = open(uinput, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        lines.push_back(ok("remapping", std::string(uinput) + " can be written"));
    } else {
        // ENOENT means that the device node is not there, so the module has to be loaded; for
        // other errors the node is there and the rights are the likely cause.
        std::string fix = errno == ENOENT ? "sudo modprobe uinput (and add uinput to "
                                            "/etc/modules)"
                                          : seat;
        lines.push_back(missing("remapping",
                                std::string(uinput) + ": " + std::strerror(errno) +
                                    ": Start 1 + Start 2 cannot end a game",
                                fix));
    }
    int keyboards = 0;
    std::string refused;
    for (const kbd::InputDevice& d : kbd::surveyInputDevices()) {
        if (d.keyboard) ++keyboards;
        // Only the first refusal is kept, as one example with its path and name is enough for the
        // line. Beside a readable keyboard it gives a warning; with none readable it becomes
        // Missing.
        if (!d.refused.empty() && refused.empty())
            refused = d.path + " (" + d.name + "): " + d.refused;
    }
    if (keyboards > 0 && refused.empty())
        lines.push_back(ok("keyboards", std::to_string(keyboards) + " readable"));
    else if (keyboards > 0)
        lines.push_back(
            warning("keyboards", std::to_string(keyboards) + " readable, not " + refused, seat));
    else if (!refused.empty())
        lines.push_back(missing("keyboards", "none readable: " + refused, seat));
    else
        lines.push_back(missing("keyboards", "none in /dev/input",
                                "plug in the cabinet's keyboard "
                                "encoder"));
    return lines;
}

// Finding no pad is a fault only when the settings ask for one: joytype=0 gives an Ok line,
// another value Missing. A pad without a name is listed by its path.
std::vector<CheckLine> checkPads(const CheckedCabinet& c) {
    std::vector<std::string> names;
    for (const kbd::InputDevice& d : kbd::surveyInputDevices())
        if (d.pad) names.push_back(d.name.empty() ? d.path : d.name);
    int joytype = c.number("joytype", 0);
    if (names.empty())
        return {joytype == 0 ? ok("pads", "none found (joytype=0: none wanted)")
                             : missing("pads", "none found, joytype=" + std::to_string(joytype),
                                       "plug in the stick or pad (the menu sets joytype to 0 "
                                       "without one)")};
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    return {ok("pads", std::to_string(names.size()) + " found: " + list)};
}

std::vector<CheckLine> checkLcdPort(const CheckedCabinet& c) {
    if (c.number("lcdscreen", 0) == 0) return {};
    // The port is forced into 1 to 4: 0, or a text that is no number, becomes COM1, and 9 becomes
    // COM4. The clamped number is also the one used in the line and in the name of the
    // TALVOREN_COM variable.
    int com = std::clamp(c.number("lcdserialport", 1), 1, 4);
    std::string dev = ports::serialDevice(com);
    std::string item = "LCD panel (COM" + std::to_string(com) + ")";
    // O_NOCTTY keeps the port from becoming this program's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier signal. Nothing is sent: that it opens is the
    // whole test.
    int fd = open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return {ok(item, dev + " opens")};
    }
    std::string why = std::strerror(errno);
    return {missing(item, dev + ": " + why,
                    errno == EACCES ? "sudo adduser " + userName() + " dialout (then log in again)"
                                    : "set TALVOREN_COM" + std::to_string(com) +
                                          " to the panel's tty (a USB adapter: /dev/ttyUSB0)")};
}

// printhardware and extrahardware are asked separately, so there can be two lines, one or none.
// The port is opened and closed without a write, and the switchon and switchoff commands are shown
// but not run, so a check does not switch anything.
std::vector<CheckLine> checkPowerSwitch(const CheckedCabinet& c) {
    std::vector<CheckLine> lines;
    if (c.number("printhardware", 0) != 0) {
        const char* dev = std::getenv("TALVOREN_LPT1");
        if (!dev || !*dev) {
            lines.push_back(
                missing("power switch", "printhardware=1, but TALVOREN_LPT1 is not set",
                        "TALVOREN_LPT1=/dev/parport0 in ~/.config/talvoren/cabinet.env"));
        } else {
            int fd = open(dev, O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                close(fd);
                lines.push_back(ok("power switch", std::string(dev) + " opens"));
            } else {
                std::string why = std::strerror(errno);
                lines.push_back(missing("power switch", std::string(dev) + ": " + why,
                                        errno == EACCES ? "sudo adduser " + userName() +
                                                              " lp (then log in again)"
                                                        : "sudo modprobe ppdev"));
            }
        }
    }
    if (c.number("extrahardware", 0) != 0) {
        std::string on = c.setting("switchon", ""), off = c.setting("switchoff", "");
        if (on.empty() && off.empty())
            lines.push_back(warning("power switch commands",
                                    "extrahardware=1, but switchon and "
                                    "switchoff are empty",
                                    "set switchon and switchoff in talvoren.cfg"));
        else
            lines.push_back(ok("power switch commands", on + " / " + off));
    }
    return lines;
}

// A running display is asked for first, X before Wayland, and an empty variable counts as not set.
// Without one, X being installed is enough for Ok, since the check may well be run from a plain
// console. Both startx and the server have to be there.
std::vector<CheckLine> checkDisplay(const CheckedCabinet&) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display && *display) return {ok("display", std::string("X display ") + display)};
    if (wayland && *wayland) return {ok("display", std::string("Wayland display ") + wayland)};
    bool startx = access("/usr/bin/startx", X_OK) == 0;
    bool xorg = access("/usr/lib/xorg/Xorg", X_OK) == 0 || access("/usr/bin/Xorg", X_OK) == 0;
    if (startx && xorg)
        return {ok("display", "no X here now; startx and Xorg are installed (the boot set-up "
                              "starts X on tty1)")};
    return {missing("display", "no X display, and X is not installed",
                    "sudo apt-get install xserver-xorg xinit x11-xserver-utils (or run with "
                    "SDL_VIDEODRIVER=kmsdrm)")};
}

// Compares three things for one user: whom the drop-in logs in, whether both files in the home
// carry our marker, and whether the user unit is enabled. Without a user given, it is the one
// running the check.
std::vector<CheckLine> checkBootSetUp(const CheckedCabinet& c) {
    std::vector<CheckLine> lines;
    std::string user = c.user.empty() ? userName() : c.user;
    // root runs no cabinet: the boot set-up is for a normal user
    std::string forUser = user == "root" ? "USER" : user;
    BootUser account;
    std::string home = lookUpUser(c.root, user, account) ? account.home : "";
    std::string autologin = bootUser(c.root);
    BootFiles f = bootFiles(c.root, home);
    // The test for an empty home matters: for an unknown user the paths would point straight below
    // root.
    bool ours = !home.empty() && writtenByBoot(f.xinitrc) && writtenByBoot(f.profile);
    std::string unitLink = c.root + home +
                           "/.config/systemd/user/graphical-session.target.wants/"
                           "talvoren.service";
    struct stat st;
    // lstat asks for the link itself. Its target may be an absolute path, which would lead out of
    // a tree below another root.
    bool unit = !home.empty() && lstat(unitLink.c_str(), &st) == 0;
    // The order decides: the whole boot set-up for this user wins, then a login of somebody else
    // is reported even when the unit is enabled, then the unit alone counts. A drop-in for this
    // user without both home files falls through to the unit or to the last warning.
    if (autologin == user && ours)
        lines.push_back(ok("power-on", "tty1 logs " + user + " in and starts the cabinet in X"));
    else if (!autologin.empty() && autologin != user)
        lines.push_back(warning("power-on", "tty1 logs " + autologin + " in, not " + user,
                                "sudo tlvbios setup --boot " + forUser + " " + c.dir));
    else if (unit)
        lines.push_back(ok("power-on", "the user unit talvoren.service starts with the desktop"));
    else
        lines.push_back(warning("power-on", "the PC does not start into the cabinet",
                                "sudo tlvbios setup --boot " + forUser + " " + c.dir));
    if (unit && autologin == user && ours)
        lines.push_back(warning("user unit", "enabled beside the boot set-up: two starts",
                                "systemctl --user disable talvoren.service"));
    return lines;
}

// Where another check goes: a function above, and a line here.
const CheckFunction kChecks[] = {
    checkEmulator, checkCabinetDirectory, checkSharedFiles, checkAudio,   checkRemapping, checkPads,
    checkLcdPort,  checkPowerSwitch,      checkDisplay,     checkMonitor, checkBootSetUp,
};

// The current directory counts only when it holds a talvoren.cfg; TALVOREN_CABINET is taken
// untested, and last comes "cabinet" in the home. An empty result means that no home is known, and
// checkCabinet then ends with 2.
std::string defaultCabinet() {
    if (isFile("talvoren.cfg")) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) return cwd;
    }
    const char* env = std::getenv("TALVOREN_CABINET");
    if (env && *env) return env;
    std::string home = dos::homeHostDirectory();
    return home.empty() ? "" : home + "/cabinet";
}

} // namespace

// Keys are stored in small letters by readSettingsText, so `key` must be given that way. The
// fallback is for a missing key only: a line "mamepath=" gives an empty text, not the fallback.
std::string CheckedCabinet::setting(const char* key, const char* fallback) const {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

// A value that is there but is no number gives 0, not the fallback, so "soundcard=yes" reads as
// off. Digits at the start count: "2x" gives 2.
int CheckedCabinet::number(const char* key, int fallback) const {
    auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    return std::atoi(it->second.c_str());
}

std::string checkLineText(const CheckLine& line) {
    // The state is used as the index, so these words must stand in the order of CheckState's
    // values. They are padded to one width to keep the items in a column.
    static const char* const kStates[] = {"ok     ", "missing", "warning"};
    std::string text = std::string(kStates[int(line.state)]) + " " + line.item + ": " + line.text;
    if (line.state != CheckState::Ok && !line.fix.empty()) text += " - " + line.fix;
    return text;
}

// Takes the rompath from MAME's own -showconfig text, else from a mame.cfg beside the program,
// else ".;roms". Relative folders are taken from the program's directory: for /usr/games/mame the
// value ".;roms;/srv/roms" gives /usr/games, /usr/games/roms and /srv/roms. The folders need not
// exist; checkEmulator finds that out.
std::vector<std::string> romFolders(const std::string& mame, const std::string& config) {
    std::string value, line;
    std::istringstream lines(config);
    while (std::getline(lines, line)) {
        // The blank after the word is asked for so that a longer option name beginning with
        // rompath does not match.
        if (line.rfind("rompath", 0) == 0 && line.size() > 7 &&
            std::isspace((unsigned char)line[7])) {
            value = line.substr(7);
            break;
        }
    }
    std::string base = mame.substr(0, mame.find_last_of('/'));
    if (value.find_first_not_of(" \t\r") == std::string::npos) {
        // an older MAME: its own mame.cfg names them, else ".;roms"
        std::istringstream in(isFile(base + "/mame.cfg") ? boundedText(base + "/mame.cfg") : "");
        value = ".;roms";
        // Here the last rompath line wins, unlike above, where the first ends the search. The
        // count bounds the work on a strange file.
        for (int n = 0; n < 10000 && std::getline(in, line); ++n)
            if (line.rfind("rompath", 0) == 0 && line.find('=') != std::string::npos)
                value = line.substr(line.find('=') + 1);
    }
    const char* home = std::getenv("HOME");
    std::vector<std::string> folders;
    // Blanks and quotes go from both ends of the whole list, not from each folder. A value of
    // nothing else becomes empty and gives no folders.
    value.erase(0, value.find_first_not_of(" \t\""));
    while (!value.empty() && std::strchr(" \t\r\"", value.back()))
        value.pop_back();
    // `from` may equal the size once, so an empty last piece is still seen and then skipped.
    // Without a further semicolon, npos is cut down to the size, which ends the loop after this
    // piece.
    for (size_t from = 0; from <= value.size();) {
        size_t end = std::min(value.find(';', from), value.size());
        std::string f = value.substr(from, end - from);
        from = end + 1;
        if (f.empty()) continue;
        if (f.rfind("$HOME", 0) == 0) f = std::string(home ? home : "") + f.substr(5);
        if (f[0] == '~') f = std::string(home ? home : "") + f.substr(1);
        // The backslashes are turned before the test for a whole path, so \roms counts as /roms
        // and is not put below the program's directory. $HOME and ~ are replaced earlier for the
        // same reason.
        std::replace(f.begin(), f.end(), '\\', '/');
        if (f[0] != '/') f = f == "." ? base : base + "/" + f;
        folders.push_back(f);
    }
    return folders;
}

// Splits each line at its first equals sign: "MamePath=c:\a=b" gives the key mamepath and the
// value c:\a=b. Blanks are kept on both sides, and a carriage return at the end is dropped, so DOS
// line ends do no harm. Lines that start with #, have no equals sign or have no key are skipped,
// and of two lines with one key the later wins.
std::map<std::string, std::string> readSettingsText(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
        std::string key = line.substr(0, eq);
        for (char& ch : key)
            ch = char(std::tolower((unsigned char)ch));
        out[key] = line.substr(eq + 1);
    }
    return out;
}

// The three early ends with 2 go from the general to the particular: no such directory, not a
// directory, no talvoren.cfg in it. Past them, the settings are read once and shared by the
// checks.
int checkCabinet(const std::string& dirArg, const std::string& root, const std::string& user) {
    std::string dir = dirArg.empty() ? defaultCabinet() : dirArg;
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0) {
        std::fprintf(stderr,
                     "tlvbios check: no cabinet directory %s (make one with: tlvbios setup "
                     "DIR)\n",
                     dir.c_str());
        return 2;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "tlvbios check: %s is a file, not a cabinet directory\n", dir.c_str());
        return 2;
    }
    char real[4096];
    // The hints print this path for use in commands, perhaps from another directory, so a relative
    // one is made whole. If realpath fails, the path stays as given.
    if (realpath(dir.c_str(), real)) dir = real;
    std::string cfg = dir + "/talvoren.cfg";
    if (!isFile(cfg)) {
        std::fprintf(stderr,
                     "tlvbios check: %s is not a cabinet: it has no talvoren.cfg (make one "
                     "with: tlvbios setup %s)\n",
                     dir.c_str(), dir.c_str());
        return 2;
    }
    CheckedCabinet c;
    c.dir = dir;
    c.root = root;
    c.user = user;
    c.settings = readSettingsText(boundedText(cfg));
    // drive C is the cabinet, as for the programs of its cycle
    dos::initDrives(std::getenv("TALVOREN_DRIVES"), dir);
    std::printf("Talvoren cabinet %s\n", dir.c_str());
    // One Missing line is remembered to the end, but the remaining checks still run, so one call
    // shows all that is lacking.
    bool lacking = false;
    for (CheckFunction check : kChecks)
        for (const CheckLine& line : check(c)) {
            std::printf("%s\n", checkLineText(line).c_str());
            lacking = lacking || line.state == CheckState::Missing;
        }
    std::fflush(stdout);
    return lacking ? 1 : 0;
}
