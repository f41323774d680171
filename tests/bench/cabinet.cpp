/*
 * Builds cabinets for the benchmarks, starts the programs under test as child processes and times
 * them. A cabinet is either generated here, lists and empty archives included, or comes from a
 * setup run and the set names of an installed MAME. Children take their input from the current
 * directory, the environment and files, so these must be in place before a start. A start is timed
 * from outside, by its exit, its /proc status and the modification time of the picture its script
 * takes. Other functions change this process itself: its current directory, drives and global
 * settings.
 */
#include "tests/bench/cabinet.h"

#include "common/resident.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

extern char** environ;

namespace tlvbench {

namespace fs = std::filesystem;

std::string freshDirectory(const char* tag) {
    std::string templ = (fs::temp_directory_path() / (std::string("tlvbench-") + tag + "-XXXXXX"));
    // mkdtemp writes the chosen letters over the X's in place, so templ itself is the name to
    // return.
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return templ;
}

// An existing file is replaced. The stream closes on return, so a process started next reads the
// whole file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3. No timings give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

namespace {

// A cabinet's directories are old: nothing in them changed this second.
void age(const std::string& path) {
    time_t old = time(nullptr) - 3600;
    struct utimbuf t = {old, old};
    utime(path.c_str(), &t);
}

} // namespace

// The order matters: the program is written and aged before listStamp() is taken, since the lists
// carry that program's time, and the drives and the built-in MAME are set up before it too. A
// failed chdir ends the process, as the rest relies on the current directory.
void makeCabinet(const std::string& dir, int zips) {
    fs::create_directories(dir + "/mame");
    writeFile(dir + "/mame/mame", "#!/bin/sh\nexit 1\n");
    chmod((dir + "/mame/mame").c_str(), 0755);
    age(dir + "/mame/mame");
    if (chdir(dir.c_str()) != 0) std::exit(1);
    dos::initDrives("", dir);
    tlvtest::useBuiltInMame();
    std::string stamp = listStamp(), mame = stamp, clone = stamp, info = stamp;
    for (int i = 0; i < 45000; ++i) {
        char rec[96];
        // Every third game names GAME00000 as its parent. Game 3 gets it here and the clone record
        // "^GAME00000{GAME00003{" below; game 4 has an empty parent field.
        std::snprintf(rec, sizeof rec, "^GAME%05d{Game number %05d (set 1){%s{@\"", i, i,
                      i % 3 ? "" : "GAME00000");
        mame += rec;
        // Game 0 is left out, or it would be listed as a clone of itself; 14,999 clone records
        // remain.
        if (i % 3 == 0 && i) {
            std::snprintf(rec, sizeof rec, "^GAME00000{GAME%05d{", i);
            clone += rec;
        }
        std::snprintf(rec, sizeof rec,
                      "^GAME%05d{@\x84<\x02\x02\x08{16{320x240{joy8way{1990{Maker{", i);
        info += rec;
    }
    writeFile(dir + "/mame.lst", mame);
    writeFile(dir + "/clone.lst", clone);
    writeFile(dir + "/neogeo.lst", stamp + "^GAME00001{");
    writeFile(dir + "/mameinfo.lst", info);
    writeFile(dir + "/" + kRomPathList, stamp); // a MAME of the "-listinfo" kind
    for (int i = 0; i < zips; ++i) {
        char name[32];
        // Steps of 7 spread the archives over the lists: 6000 zips end at game41993. Up to 6429
        // zips stay below the 45,000 listed games; more would have names without a record.
        std::snprintf(name, sizeof name, "/mame/game%05d.zip", i * 7);
        writeFile(dir + name, "");
    }
    // Comes last, because each file made in the directory sets its modification time to now.
    age(dir + "/mame");
}

// Every game is a clone of game0 and has eight ROMs, so the size of the listing grows evenly with
// games.
void writeListing(const std::string& path, int games, bool xml) {
    std::ofstream out(path);
    if (xml) out << "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n";
    for (int i = 0; i < games; ++i) {
        if (xml) {
            out << "\t<machine name=\"game" << i
                << "\" sourcefile=\"drv/x.cpp\" cloneof=\"game0\" romof=\"game0\">\n"
                << "\t\t<description>Game number " << i << " (set 1)</description>\n"
                << "\t\t<year>1990</year>\n\t\t<manufacturer>Maker</manufacturer>\n";
            for (int r = 0; r < 8; ++r)
                out << "\t\t<rom name=\"r" << r
                    << ".bin\" size=\"65536\" crc=\"0123abcd\" "
                       "sha1=\"0123456789abcdef0123456789abcdef01234567\" region=\"maincpu\" "
                       "offset=\"0\"/>\n";
            out << "\t\t<display tag=\"screen\" type=\"raster\" rotate=\"90\" width=\"288\" "
                   "height=\"224\" "
                   "refresh=\"60.606061\"/>\n"
                << "\t\t<input players=\"2\" coins=\"2\"><control type=\"joy\" ways=\"4\" "
                   "buttons=\"2\"/></input>\n"
                << "\t\t<driver status=\"imperfect\" emulation=\"good\"/>\n\t</machine>\n";
        } else {
            out << "game (\n\tname game" << i << "\n\tdescription \"Game number " << i
                << " (set 1)\"\n"
                << "\tyear 1990\n\tmanufacturer \"Maker\"\n\tcloneof game0\n\tromof game0\n";
            for (int r = 0; r < 8; ++r)
                out << "\trom ( name r" << r << ".bin size 65536 crc 0123abcd )\n";
            // The same screen as in the XML form, which gives it as 288 by 224 with a rotation of
            // 90; here it is 224 by 288 and vertical.
            out << "\tvideo ( screen raster orientation vertical x 224 y 288 colors 512 freq "
                   "60.606061 )\n"
                << "\tinput ( players 2 control joy4way buttons 2 coins 2 )\n"
                << "\tdriver ( status good color good sound good colordeep 16 )\n)\n\n";
        }
    }
    if (xml) out << "</mame>\n";
}

// dir/mame must exist already. The listing paths stand in single quotes in the script, so they
// must not hold one themselves. Any other option falls through to exit 1. Rewriting the program
// also gives it a new modification time, where makeCabinet had left an aged one.
void writeInfoExe(const std::string& dir, const std::string& listinfo, const std::string& listxml) {
    std::string script = "#!/bin/sh\ncase \"$1\" in\n";
    if (listinfo.empty())
        script += "-listinfo) echo \"Error: unknown option: -listinfo\" >&2; exit 1 ;;\n";
    else
        script += "-listinfo) exec cat '" + listinfo + "' ;;\n";
    script += "-listxml) exec cat '" + listxml + "' ;;\nesac\nexit 1\n";
    writeFile(dir + "/mame/mame", script);
    chmod((dir + "/mame/mame").c_str(), 0755);
}

std::string debiansMame() {
    const char* mame = "/usr/games/mame";
    return access(mame, X_OK) == 0 ? mame : "";
}

std::vector<std::string> mameSets(const std::string& mame) {
    std::vector<std::string> sets;
    std::FILE* in = popen(("'" + mame + "' -listxml 2>/dev/null").c_str(), "r");
    if (!in) return sets;
    // one machine element a line, its attributes on it
    char line[4096];
    const char* tag = "<machine name=\"";
    while (std::fgets(line, sizeof line, in)) {
        const char* at = std::strstr(line, tag);
        // A line such as <machine name="z80" isdevice="yes"> is passed over; from <machine
        // name="pacman"> the text up to the closing quote, pacman, is kept.
        if (!at || std::strstr(line, "isdevice=\"yes\"")) continue;
        at += std::strlen(tag);
        const char* end = std::strchr(at, '"');
        if (end) sets.emplace_back(at, end);
    }
    pclose(in);
    return sets;
}

bool makeFullSetCabinet(FullSetCabinet& cab, const char* tag, const std::string& settingsLines) {
    std::string mame = debiansMame();
    if (mame.empty()) return false;
    cab.dir = freshDirectory(tag);
    cab.home = cab.dir + "/home";
    cab.roms = cab.home + "/mame/roms";
    fs::create_directories(cab.roms);
    // Set before the setup run and the listing of the sets, since both children inherit it.
    setenv("HOME", cab.home.c_str(), 1);
    std::string run = cab.dir + "/run";
    mkdir(run.c_str(), 0700);
    setenv("TALVOREN_RUNTIME_DIR", run.c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    unsetenv("TALVOREN_DRIVES");
    unsetenv("TALVOREN_CLOCK");
    std::string cabinet = cab.dir + "/cab";
    pid_t setup = spawnQuiet(binDir() + "/tlvbios", {"setup", cabinet});
    int status = -1;
    if (setup < 0 || waitpid(setup, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status))
        return false;
    // From here cab.dir is the cabinet itself; home and run lie beside it in the private
    // directory, so removing cab.dir alone leaves them.
    cab.dir = cabinet;
    // Appended, so the settings written by the setup run stay in front.
    std::ofstream(cab.dir + "/talvoren.cfg", std::ios::app) << settingsLines;
    fs::copy_file(binDir() + "/../talvoren.fnt", cab.dir + "/talvoren.fnt");
    cab.sets = mameSets(mame);
    if (cab.sets.empty()) return false;
    // the end record of a zip archive without members
    std::string zip = cab.home + "/placeholder.zip";
    // The length 4 is given and the zeros are counted because neither part is an ordinary C
    // string; together they make the 22 bytes of an empty archive.
    writeFile(zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // Hard links give thousands of names for one small file. link fails on a name that exists
    // already or past the file system's limit of links, and then there is no cabinet.
    for (const std::string& set : cab.sets)
        if (link(zip.c_str(), (cab.roms + "/" + set + ".zip").c_str()) != 0) return false;
    age(cab.roms);
    return chdir(cab.dir.c_str()) == 0;
}

// Removing a file that is not there is no error, so this may run on a cabinet that has no lists
// yet.
void forgetLists(const FullSetCabinet& cab) {
    for (const char* f :
         {"mame.lst", "clone.lst", "neogeo.lst", "mameinfo.lst", "mame.idx", "clone.idx",
          "neogeo.idx", "mameinfo.idx", kRomPathList, "MAME.rms", "MAME.rnd"})
        fs::remove(cab.dir + "/" + f);
}

void enterCabinet(const FullSetCabinet& cab) {
    if (chdir(cab.dir.c_str()) != 0) std::exit(1);
    dos::initDrives("", cab.dir);
    bindMameSettings();
    // The defaults go in before the file is read, so that they do not overwrite what it sets.
    setDefaults();
    std::strcpy(startDirectory, "C:\\");
    loadSettings("talvoren.cfg");
    initMameDef();
    emulatorCount = 1;
    settings.curremu = 0;
    applyTodaysMame();
}

std::string binDir() {
    // Found through the running program, not the current directory, which the benchmarks change.
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// argv points into args and program, which stay alive until posix_spawn returns. The program is
// taken as a path, without a search of PATH. The caller has to wait for the child.
pid_t spawnQuiet(const std::string& program, std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number and may leave pid undefined, so a failure is turned into
    // -1 here.
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

pid_t startServer() {
    pid_t server = spawnQuiet(binDir() + "/tlvbios", {"serve"});
    // Asks every 10 ms, at most 500 times, so a server has about 5 seconds to answer. One that
    // stays silent is stopped and reaped below.
    for (int i = 0; i < 500 && server > 0 && !residentPresent(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (server > 0 && residentPresent()) return server;
    stopServer(server);
    return -1;
}

void stopServer(pid_t server) {
    // This guard matters: kill with -1 would signal every process this user may signal, and with 0
    // the whole process group.
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

namespace {

// File times are on the real-time clock, so the time of a shot can only be compared with this one,
// not with now().
double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A "VmHWM:" figure of /proc/PID/status in kB; 0 once the process is gone.
long statusKb(pid_t pid, const char* key) {
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    size_t n = std::strlen(key);
    // From "VmHWM:   20480 kB" atol skips the blanks and stops at the unit, giving 20480. A
    // process that has ended but is not yet reaped has no such line, and kb stays 0.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

} // namespace

bool startFrontEnd(const std::string& shot, StartFigures& out,
                   const std::vector<std::string>& args) {
    // A shot left by an earlier run would otherwise pass for this one's first frame.
    fs::remove(shot);
    double wall0 = wallSeconds(), t0 = now();
    pid_t pid = spawnQuiet(binDir() + "/talvoren", args);
    if (pid < 0) return false;
    // the peak as the process itself counts it: a spawned child's rusage
    // would also hold the peak of this (large) process before the exec
    long peakKb = 0;
    int status = 0;
    // The peak must be read while the child lives, hence polling about every millisecond instead
    // of a blocking wait. The maximum keeps the last good reading when a later one gives 0. The
    // total time may run over by one such sleep.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        peakKb = std::max(peakKb, statusKb(pid, "VmHWM:"));
        usleep(1000);
    }
    out.totalMs = (now() - t0) * 1000;
    if (!WIFEXITED(status) || WEXITSTATUS(status)) return false;
    struct stat st;
    if (stat(shot.c_str(), &st) != 0) return false;
    // A start at 1000.20 s and a shot last written at 1000.25 s give 50 ms.
    out.firstFrameMs =
        (double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9 - wall0) * 1000;
    out.peakMb = double(peakKb) / 1024;
    return true;
}

// dir holds only the script and the shot; the front-end starts in the current directory, so the
// caller must have changed to its cabinet. The first failed run ends the series. TALVOREN_INPUT
// stays set afterwards.
bool startsOfFrontEnd(const std::string& dir, int runs, StartFigures& out, int wait) {
    std::string shot = dir + "/first.png";
    writeFile(dir + "/input.txt",
              "shot " + shot + "\nwait " + std::to_string(wait) + "\ntap Esc\n");
    setenv("TALVOREN_INPUT", (dir + "/input.txt").c_str(), 1);
    std::vector<double> first, total;
    out.peakMb = 0;
    for (int i = 0; i < runs; ++i) {
        StartFigures one;
        if (!startFrontEnd(shot, one)) return false;
        first.push_back(one.firstFrameMs);
        total.push_back(one.totalMs);
        out.peakMb = std::max(out.peakMb, one.peakMb);
    }
    // The two medians are taken apart and may come from different runs.
    out.firstFrameMs = median(first);
    out.totalMs = median(total);
    return true;
}

// Each step needs the one before: settings, layout, surfaces, video mode, text. On false the
// keyboard hook is not yet installed; on true it is, and the caller has to remove it.
bool showMenu(bool christmas) {
    settings.vga640x480 = 1;
    settings.savertime = 0;
    computeLayout();
    if (!allocateSurfaces()) return false;
    setVideoMode();
    if (!initialiseText()) return false;
    startup.christmas = christmas;
    startDisplay(christmas);
    clearKeyStates();
    installKeyboardHook();
    prepareLoop();
    return true;
}

} // namespace tlvbench
