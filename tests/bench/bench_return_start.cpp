// The return from a game: `talvoren ~RETURN 1` in a cabinet of the demo
// emulator, from its start through its first passes to the next game handed
// over (the process's end), with a tlvbios of its own serving it. The goal
// is under 300 ms.
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string binDir() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    return fs::path(self).parent_path().string();
}

pid_t start(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int runToEnd(const std::string& program, const std::vector<std::string>& args) {
    pid_t pid = start(program, args);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ReturnStart(benchmark::State& state) {
    std::string bin = binDir();
    fs::path dir = fs::temp_directory_path() / ("tlvbench-return-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "mame" / "roms");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    fs::copy_file(bin + "/tlvdemoemu", dir / "mame" / "mame");
    for (const char* z : {"astrobl", "towerup", "vecwars"})
        std::ofstream(dir / "mame" / "roms" / (std::string(z) + ".zip")) << "z";
    std::ofstream(dir / "talvoren.cfg") << "logging=1\n";
    if (chdir(dir.c_str()) != 0) return state.SkipWithError("no directory");
    setenv("TALVOREN_RUNTIME_DIR", (dir / "run").c_str(), 1);
    unsetenv("TALVOREN_DRIVES");
    // the menu starts the game a few passes in; the test clock keeps the
    // frame pacing from sleeping, so the passes cost what they cost
    std::ofstream(dir / "input.txt") << "wait 20\ntap 1\n";
    setenv("TALVOREN_INPUT", (dir / "input.txt").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_CLOCK", "test", 1);
    pid_t server = start(bin + "/tlvbios", {"serve"});
    for (int i = 0; i < 500 && !fs::exists(dir / "run" / "tlvbios.sock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // a normal start first: the lists and the catalogue exist at a return
    if (runToEnd(bin + "/talvoren", {"1"}) != 0) state.SkipWithError("the first start failed");
    for (auto _ : state) {
        std::ofstream(dir / "m.tmp") << "Average FPS: 59.94 (120 frames)\n";
        if (runToEnd(bin + "/talvoren", {"~Emu:MAME Game:Astro Blaster", "1"}) != 0)
            state.SkipWithError("the return start failed");
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    fs::remove_all(dir);
}
BENCHMARK(BM_ReturnStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
