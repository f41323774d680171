// The browse loop on a 6000-game view at 640x480, headless: the time of a
// pass while the cursor scrolls, the process's CPU share while the menu
// sits idle, and a start-up from an existing catalogue to the game handed
// over a few passes after the first frame.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/support/mame.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string binDir() {
    const char* d = std::getenv("TLV_BIN_DIR");
    if (d) return d;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    self[n] = 0;
    return fs::path(self).parent_path().string();
}

// A cabinet of 6000 named games with its lists and catalogue built.
fs::path makeCabinet() {
    fs::path dir = fs::temp_directory_path() / "tlvbench-browse";
    fs::remove_all(dir);
    fs::create_directories(dir / "mame");
    fs::copy_file(binDir() + "/tlvdemoemu", dir / "mame" / "mame");
    fs::copy_file(binDir() + "/../talvoren.fnt", dir / "talvoren.fnt");
    if (chdir(dir.c_str()) != 0) return {};
    dos::initDrives("", dir.string());
    tlvtest::useBuiltInMame();
    std::string stamp = listStamp(), mame = stamp, info = stamp;
    for (int i = 0; i < 6000; ++i) {
        char rec[128];
        std::snprintf(rec, sizeof rec, "^GAME%05d{Game number %05d: the long subtitle (set 1){{@\"",
                      i, i);
        mame += rec;
        std::snprintf(rec, sizeof rec,
                      "^GAME%05d{@\x84<\x02\x02\x08{16{320x240{joy8way{1990{Maker{", i);
        info += rec;
    }
    write("mame.lst", mame);
    write("clone.lst", stamp);
    write("neogeo.lst", stamp);
    write("mameinfo.lst", info);
    for (int i = 0; i < 6000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "mame/game%05d.zip", i);
        write(name, "");
    }
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1;
    return dir;
}

// The display and the keyboard as the start-up leaves them.
bool prepareMenu() {
    int count = 0;
    if (buildCatalogue(count, 0, 0, true) != 6000) return false;
    settings.vga640x480 = 1;
    settings.savertime = 0;
    computeLayout();
    if (!allocateSurfaces()) return false;
    setVideoMode();
    if (!initialiseText()) return false;
    startDisplay(false);
    clearKeyStates();
    installKeyboardHook();
    prepareLoop();
    return true;
}

void BM_MainListPasses(benchmark::State& state) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    fs::path dir = makeCabinet();
    if (dir.empty()) return state.SkipWithError("no directory");
    dos::useTestClock(2026, 6, 1, 12, 0, 0); // the frame pacing moves this clock, no sleeping
    if (!prepareMenu()) return state.SkipWithError("menu not ready");
    double seconds = 0;
    for (auto _ : state) {
        listCursor = 0;
        settings.offset[0] = 0;
        auto t0 = std::chrono::steady_clock::now();
        inp::virtualKey(0x50); // Down held: the list scrolls on every pass
        for (int i = 0; i < 1000; ++i)
            browsePass();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        inp::virtualKey(0xD0);
        browsePass();
    }
    state.counters["us_per_pass"] = seconds * 1e6 / (1000.0 * state.iterations());
    state.counters["cursor"] = listCursor;
    removeKeyboardHook();
    dos::useRealClock();
    fs::remove_all(dir);
}
BENCHMARK(BM_MainListPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_IdleMenuCpuShare(benchmark::State& state) {
    setenv("TALVOREN_VIDEO", "headless", 1);
    fs::path dir = makeCabinet();
    if (dir.empty()) return state.SkipWithError("no directory");
    dos::useRealClock();
    if (!prepareMenu()) return state.SkipWithError("menu not ready");
    double share = 0;
    for (auto _ : state) {
        auto wall0 = std::chrono::steady_clock::now();
        double cpu0 = cpuSeconds();
        while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(3))
            browsePass();
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = 100 * (cpuSeconds() - cpu0) / wall;
    }
    state.counters["cpu_percent"] = share;
    state.counters["passes_per_s"] = browse.passes / 3.0 / state.iterations();
    removeKeyboardHook();
    fs::remove_all(dir);
}
BENCHMARK(BM_IdleMenuCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

int runTalvoren(const std::vector<std::string>& args) {
    std::string prog = binDir() + "/talvoren";
    std::vector<std::string> words = args;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : words)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// From the program's start to the game handed over a few passes after the
// first frame: a normal start from the catalogue file (`instantstart`) and
// a return start, which always reads it.
void BM_StartFromCatalogue(benchmark::State& state) {
    fs::path dir = makeCabinet();
    if (dir.empty()) return state.SkipWithError("no directory");
    if (!prepareMenu()) return state.SkipWithError("no catalogue");
    removeKeyboardHook();
    fs::create_directories(dir / "run");
    chmod((dir / "run").c_str(), 0700);
    setenv("TALVOREN_RUNTIME_DIR", (dir / "run").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_CLOCK", "test", 1); // no frame pacing: the passes cost what they cost
    write(dir / "input.txt", "wait 20\ntap 1\n");
    setenv("TALVOREN_INPUT", (dir / "input.txt").c_str(), 1);
    std::string bios = binDir() + "/tlvbios";
    char* serveArgs[] = {bios.data(), const_cast<char*>("serve"), nullptr};
    pid_t server = -1;
    posix_spawn(&server, bios.c_str(), nullptr, nullptr, serveArgs, environ);
    struct stat st;
    for (int i = 0; i < 500 && stat((dir / "run" / "tlvbios.sock").c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool returnStart = state.range(0) == 1;
    for (auto _ : state) {
        write(dir / "talvoren.cfg", "instantstart=1\nticks=91\nlogging=0\nsavertime=0\n");
        int code = returnStart ? runTalvoren({"~Emu:MAME Game:Game number 00000", "1"})
                               : runTalvoren({"1"});
        if (code != 0) state.SkipWithError("talvoren failed");
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    unsetenv("TALVOREN_CLOCK");
    unsetenv("TALVOREN_INPUT");
    fs::remove_all(dir);
}
BENCHMARK(BM_StartFromCatalogue)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("return")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
