// A catalogue build of 6000 zip archives against a "mame.lst" of 45,000 games.
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "tests/bench/cabinet.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

void BM_BuildCatalogue(benchmark::State& state) {
    std::string dir = tlvbench::freshDirectory("catalogue");
    tlvbench::makeCabinet(dir, 6000);
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1; // merged sets off: 6000 games, no clones added
    for (auto _ : state) {
        int count = 0;
        int records = buildCatalogue(count, 0, 0, true);
        if (records != 6000) state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(records);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
