// Side by side with Debian's MAME: "mame -listxml > /dev/null" and the
// front-end's list generation from the same MAME, alternately, and the
// ratio of their times. Skipped when no mame is installed.
#include "frontend/catalogue/infolists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/bench/cabinet.h"
#include "tests/support/mame.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures how much longer the list generation takes than the MAME listing it starts from. Each
// round times a bare MAME run in a child process, then generateInfoLists() on the same program, so
// a slow spell of the machine tends to touch both. Medians over the rounds give the final ratio.
// The work happens in a scratch directory that is made current before the settings are applied.
extern char** environ;

namespace {

// Searches PATH in order, then /usr/games, and returns the first executable match or an empty
// string. Empty entries are skipped: with PATH unset the string is ":/usr/games", the first piece
// has i = j = 0 and is passed over, and the second gives "/usr/games/mame".
std::string findMame() {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "") + ":/usr/games";
    size_t i = 0;
    while (i <= dirs.size()) {
        size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        std::string candidate = dirs.substr(i, j - i) + "/mame";
        if (j > i && access(candidate.c_str(), X_OK) == 0) return candidate;
        i = j + 1;
    }
    return "";
}

// Wall seconds from just before the spawn until the child has ended, process start included.
// Returns -1 if the spawn fails, or if MAME exits non-zero or dies by a signal, since status then
// is not 0.
double mameListXml(const std::string& mame) {
    char* argv[] = {const_cast<char*>(mame.c_str()), const_cast<char*>("-listxml"), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    double t0 = tlvbench::now();
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, mame.c_str(), &fa, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return status == 0 ? tlvbench::now() - t0 : -1;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::string mame = findMame();
    if (mame.empty()) {
        std::printf("bench_mame: skipped, no mame installed (apt-get install mame)\n");
        // A missing MAME counts as success, so a run over all benchmarks does not fail on it.
        return 0;
    }
    std::string dir = tlvbench::freshDirectory("mame");
    if (chdir(dir.c_str()) != 0) return 1;
    dos::initDrives("", dir);
    tlvtest::useBuiltInMame();
    // Keeps the directory without its last slash: "/usr/games/mame" gives "/usr/games".
    std::string mameDir = mame.substr(0, mame.rfind('/'));
    applySettingsLine(("mamepath=" + mameDir).c_str());
    initMameDef();
    std::vector<double> ours, theirs;
    std::FILE* console = stdout;
    for (int r = 0; r < rounds; ++r) {
        double t = mameListXml(mame);
        if (t < 0) {
            std::printf("bench_mame: mame -listxml failed\n");
            return 1;
        }
        theirs.push_back(t);
        // Redirected before t0 and closed after t1, so neither is timed. The console is restored
        // before the result is checked, so the error message below is seen.
        stdout = std::fopen("/dev/null", "w");
        double t0 = tlvbench::now();
        int made = generateInfoLists();
        double t1 = tlvbench::now();
        std::fclose(stdout);
        stdout = console;
        if (made != 1) {
            std::printf("bench_mame: no lists were made from %s\n", mame.c_str());
            return 1;
        }
        ours.push_back(t1 - t0);
        std::printf("round %d: mame -listxml > /dev/null %.2f s, lists %.2f s, ratio %.2f\n", r + 1,
                    t, t1 - t0, (t1 - t0) / t);
        std::fflush(stdout);
    }
    // The ratio is of the two medians, not the median of the rounds' ratios: 12 s over 10 s prints
    // 1.20. It is only reported; missing the goal does not change the exit status.
    double m = tlvbench::median(theirs), o = tlvbench::median(ours);
    std::printf("information lists from -listxml over mame -listxml > /dev/null: %.2f x "
                "(median %.2f s over %.2f s; goal <= 1.2 x)\n",
                o / m, o, m);
    std::filesystem::remove_all(dir);
    return 0;
}
