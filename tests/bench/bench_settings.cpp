// Loading a complete settings file: every one of its lines is looked up by
// key among the 645 rows of the table.
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

void loadFullFile(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/tlvbench-settings";
    std::filesystem::create_directories(dir);
    if (chdir(dir.c_str()) != 0) return;
    dos::initDrives("", dir);
    setDefaults();
    saveSettings("Talvoren 2.45", "talvoren.cfg");
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSettings("talvoren.cfg"));
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(textSettings.size() + numberSettings.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(loadFullFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
