// Start-up of the front-end on a cabinet of full size: 6000 zip archives,
// information lists of 45,000 games and an existing catalogue. A normal
// start with instantstart 0 searches the disk again; a return start reads
// the catalogue file as it stands. Both show the menu (the time to its first
// frame is the time of a shot the script takes of it) and leave it with Esc
// a few passes in (a final exit); the figures with goals are taken on the
// test clock.
#include "common/resident.h"
#include "tests/bench/cabinet.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string firstShot;
double lastFirstFrame = 0;

double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One run of the front-end; its time in milliseconds, or -1 when it failed.
// lastFirstFrame: the milliseconds to its first frame (the shot's time).
double runOnce(const std::string& talvoren, const std::vector<std::string>& args) {
    std::filesystem::remove(firstShot);
    double wall0 = wallSeconds();
    double t0 = tlvbench::now();
    pid_t pid = tlvbench::spawnQuiet(talvoren, args);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status))
        return -1;
    double ms = (tlvbench::now() - t0) * 1000;
    struct stat st;
    lastFirstFrame = stat(firstShot.c_str(), &st) == 0
                         ? (st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9 - wall0) * 1000
                         : -1;
    return ms;
}

bool report(const char* what, const std::string& talvoren, const std::vector<std::string>& args,
            int runs, const char* goal) {
    std::vector<double> times, first;
    for (int i = 0; i < runs; ++i) {
        double ms = runOnce(talvoren, args);
        if (ms < 0) {
            std::printf("%s: the front-end failed\n", what);
            return false;
        }
        times.push_back(ms);
        first.push_back(lastFirstFrame);
    }
    std::printf("%-58s median %7.1f ms  min %7.1f ms  (%d runs; goal %s)\n", what,
                tlvbench::median(times), *std::min_element(times.begin(), times.end()), runs, goal);
    std::printf("%-58s median %7.1f ms  (goal <= 200 ms)\n", "  to its first frame",
                tlvbench::median(first));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string bin = tlvbench::binDir();
    std::string dir = tlvbench::freshDirectory("startup");
    tlvbench::makeCabinet(dir, 6000);
    tlvbench::writeFile(dir + "/talvoren.cfg", "ticks=91\ninstantstart=0\nlogging=0\n");
    std::string run = dir + "/run";
    mkdir(run.c_str(), 0700);
    setenv("TALVOREN_RUNTIME_DIR", run.c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    // the first step of the script writes the frame of the first pass
    firstShot = dir + "/first.png";
    tlvbench::writeFile(dir + "/input.txt", "shot " + firstShot + "\nwait 20\ntap Esc\n");
    setenv("TALVOREN_INPUT", (dir + "/input.txt").c_str(), 1);
    unsetenv("TALVOREN_DRIVES");
    unsetenv("TALVOREN_CLOCK");
    pid_t server = tlvbench::startServer();
    std::string talvoren = bin + "/talvoren";
    bool ok = server > 0;
    if (!ok) std::printf("tlvbios did not start\n");
    // the first start makes the catalogue file
    ok = ok && runOnce(talvoren, {"1"}) >= 0;
    ok = ok && report("start, instantstart 0, real clock", talvoren, {"1"}, 2, "-");
    ok = ok && report("return start, real clock", talvoren, {"~GAME00000", "1"}, 2, "-");
    // On the test clock the waits for the clock (the display's paced frames of
    // its transitions) take no time: what is left is the work of a start.
    setenv("TALVOREN_CLOCK", "test", 1);
    ok = ok && report("start, instantstart 0 (6000 zips searched again)", talvoren, {"1"}, runs,
                      "<= 80 ms");
    ok = ok && report("return start", talvoren, {"~GAME00000", "1"}, runs, "<= 150 ms");
    // the same with a category for every game of the lists (a fifth of them
    // mahjong machines) and arcadeonly: the start reads the category list too
    std::string lst;
    {
        std::FILE* f = std::fopen((dir + "/mame.lst").c_str(), "rb");
        char head[32] = {};
        size_t n = f ? std::fread(head, 1, sizeof head, f) : 0;
        if (f) std::fclose(f);
        lst = std::string(head, n);
        lst.resize(lst.find('|') + 1);
    }
    for (int i = 0; i < 45000; ++i) {
        char rec[64];
        std::snprintf(rec, sizeof rec, "^GAME%05d{Main %02d / Sub %d{@%c", i, i % 40, i % 3,
                      i % 5 == 0 ? '!' : ' ');
        lst += rec;
    }
    tlvbench::writeFile(dir + "/category.lst", lst);
    tlvbench::writeFile(dir + "/talvoren.cfg",
                        "ticks=91\ninstantstart=0\nlogging=0\narcadeonly=1\n");
    ok = ok && report("start with categories and arcadeonly", talvoren, {"1"}, runs, "-");
    ok = ok && report("return start with categories and arcadeonly", talvoren, {"~GAME00000", "1"},
                      runs, "-");
    tlvbench::stopServer(server);
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
