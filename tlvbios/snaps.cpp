// `tlvbios snaps DIR`: "Make Screen Shots" of the File Menu, for a terminal.
// The cabinet in DIR is locked meanwhile, as a cycle locks it; Ctrl-C stops
// the runs between games, and the next start goes on from there.
#include "tlvbios/snaps.h"

#include "frontend/catalogue/categories.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void onStop(int) {
    stopAsked = 1;
}

} // namespace

int makeSnapsFromTerminal(const std::string& dir, int (*lockCabinet)(const std::string&)) {
    char here[4096];
    if (chdir(dir.c_str()) != 0 || !getcwd(here, sizeof here)) {
        std::fprintf(stderr, "tlvbios: cannot enter %s\n", dir.c_str());
        return 1;
    }
    int lock = lockCabinet(here);
    if (lock < 0) return 1;
    dos::initDrives(nullptr, here); // drive C is the cabinet, as in its cycle
    rememberStartDirectory();
    bindMameSettings();
    if (!dos::fileExists("talvoren.cfg")) {
        std::fprintf(stderr, "tlvbios: %s is no cabinet (no talvoren.cfg)\n", here);
        return 1;
    }
    loadSettings("talvoren.cfg");
    returnStart = true; // the log is continued, not cleared
    if (settings.logging != 0) logOpen(startDirectory, true, "Make Screen Shots");
    loadEmulatorDefs();
    settings.curremu = usableCurremu(emulatorCount);
    std::string why;
    if (!snapCapable(why)) {
        std::fprintf(stderr, "tlvbios: %s: %s\n", currentEmulator().name, why.c_str());
        return 1;
    }
    // what the cabinet hides gets no screen shot: the list that tells it
    if (hiddenKinds() != 0) loadCategoryList();
    SnapRun run;
    int games = prepareSnapRun(run);
    if (games < 0) {
        std::fprintf(stderr, "tlvbios: no game list yet: start the cabinet once (tlvbios run)\n");
        return 1;
    }
    std::printf("%d games without a screen shot, %zu side by side, %d seconds each; Ctrl-C "
                "stops\n",
                games, run.jobs.size(), run.seconds);
    struct sigaction sa = {};
    sa.sa_handler = onStop;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::string shown;
    while (snapStep(run)) {
        if (stopAsked && !run.stopped) stopSnapRun(run);
        // a line a game, not a line a second
        std::string now = std::to_string(run.finished) + run.lastStarted;
        if (now == shown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        shown = now;
        long s = snapSecondsLeft(run);
        char line[160];
        std::snprintf(line, sizeof line, "%d of %zu  %s  time left %ld:%02ld:%02ld",
                      std::min<int>(run.finished + 1, static_cast<int>(run.games.size())),
                      run.games.size(), run.lastStarted.c_str(), s / 3600, s / 60 % 60, s % 60);
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
    std::printf("%d made, %d failed%s\n", run.made, run.failed,
                run.stopped ? "; stopped: the next start goes on from there" : "");
    logClose();
    close(lock);
    return run.stopped ? 130 : 0;
}
