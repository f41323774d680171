// "Make Screen Shots" with Debian's MAME: a cabinet made by `tlvbios setup`
// with pong and two more machines without ROM files, its lists made by a
// first start, then `tlvbios snaps` timed. The goal: the wall time per game
// within 1.2 x snapseconds / the runs side by side. Skipped without MAME.
#include "tests/bench/cabinet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Times the making of screen shots by real child processes and turns the result into an exit
// status. The main function lays out a private home, runtime directory and cabinet, points the
// children at them through the environment, and runs setup and one start before any timing. Three
// timed rounds follow, each beginning without snaps and checked for every picture. The median time
// per game is then compared with a limit worked out from the seconds per snap and the number of
// cores.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string binDir() {
    char self[4096];
    // readlink writes no terminating zero, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    return fs::path(self).parent_path().string();
}

// Waits for the program to end and returns its exit code, or -1 if it could not be spawned or a
// signal ended it. The words must not be empty, as the first is the program's path; no PATH search
// is done.
int run(const std::vector<std::string>& words, const std::string& dir) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string here = fs::current_path().string();
    // The child inherits the current directory at the spawn, so this process moves there and goes
    // back once the child has ended.
    fs::current_path(dir);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&fa);
    // The initial status of -1 has its low seven bits set, which does not read as a normal exit,
    // so a failed spawn also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main() {
    if (access("/usr/games/mame", X_OK) != 0) {
        std::printf("bench_snaps: skipped, no /usr/games/mame\n");
        return 0;
    }
    const std::string bin = binDir(), dir = tlvbench::freshDirectory("snaps");
    const std::string home = dir + "/home", cab = dir + "/cab";
    fs::create_directories(home + "/mame/roms");
    fs::create_directories(dir + "/run");
    fs::permissions(dir + "/run", fs::perms::owner_all);
    const char* machines[] = {"pong", "breakout", "rebound"};
    for (const char* m : machines)
        tlvbench::writeFile(home + "/mame/roms/" + m + ".zip", "");
    // These have to be set before the first run, because each child gets its environment from this
    // process.
    setenv("HOME", home.c_str(), 1);
    setenv("TALVOREN_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    setenv("TALVOREN_CLOCK", "test", 1);
    unsetenv("TALVOREN_DRIVES");
    if (run({bin + "/tlvbios", "setup", cab}, dir) != 0) {
        std::printf("bench_snaps: tlvbios setup failed\n");
        return 1;
    }
    const int seconds = 30;
    {
        std::string cfg;
        if (FILE* f = std::fopen((cab + "/talvoren.cfg").c_str(), "rb")) {
            char b[4096];
            size_t n;
            while ((n = std::fread(b, 1, sizeof b, f)) > 0)
                cfg.append(b, n);
            std::fclose(f);
        }
        // The file is written anew with its old text first; the leading newline keeps the added
        // keys on lines of their own even if that text lacks a final one.
        tlvbench::writeFile(cab + "/talvoren.cfg", cfg + "\nstartlastgame=0\nsnapseconds=" +
                                                       std::to_string(seconds) + "\n");
    }
    // The scripted Esc lets the first start end with nobody at the keyboard; run would otherwise
    // wait on it.
    tlvbench::writeFile(cab + "/input.txt", "wait 100\ntap Esc\n");
    setenv("TALVOREN_INPUT", (cab + "/input.txt").c_str(), 1);
    if (run({bin + "/tlvbios", "run"}, cab) != 0) {
        std::printf("bench_snaps: the first start failed\n");
        return 1;
    }
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 16 cores
    // become 4.
    int sides = static_cast<int>(std::clamp<unsigned>(cores, 1, 4));
    std::vector<double> perGame;
    for (int round = 0; round < 3; ++round) {
        // Pictures left from the round before would otherwise pass the check below.
        fs::remove_all(home + "/.mame/snap");
        double t0 = tlvbench::now();
        int code = run({bin + "/tlvbios", "snaps", cab}, cab);
        double t = tlvbench::now() - t0;
        int made = 0;
        for (const char* m : machines)
            made += fs::exists(home + "/.mame/snap/" + m + "/0000.png");
        if (code != 0 || made != 3) {
            std::printf("bench_snaps: round %d made %d of 3 (exit %d)\n", round, made, code);
            return 1;
        }
        perGame.push_back(t / 3);
    }
    // With two side by side this is 1.2 * 30 / 2 = 18 s a game; with one it is 36 s.
    double limit = 1.2 * seconds / sides;
    double median = tlvbench::median(perGame);
    std::printf("bench_snaps: pong, breakout, rebound at %d s each, %d side by side: %.2f s a "
                "game (the goal: within %.1f s) %s\n",
                seconds, sides, median, limit, median <= limit ? "ok" : "TOO SLOW");
    fs::remove_all(dir);
    // A median over the limit gives exit status 1, so a script can tell a slow result from a good
    // one.
    return median <= limit ? 0 : 1;
}
