// A catalogue build of 6000 zip archives against a "mame.lst" of 45,000 games.
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/startup/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

void BM_BuildCatalogue(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / "tlvbench-cabinet";
    fs::remove_all(dir);
    fs::create_directories(dir / "mame");
    write(dir / "mame" / "mame.exe", "info exe");
    if (chdir(dir.c_str()) != 0) return state.SkipWithError("no directory");
    dos::initDrives("", dir.string());
    tlvtest::useBuiltInMame();
    std::string stamp = listStamp(), mame = stamp, clone = stamp, info = stamp;
    for (int i = 0; i < 45000; ++i) {
        char rec[96];
        std::snprintf(rec, sizeof rec, "^GAME%05d{Game number %05d (set 1){%s{@\"", i, i,
                      i % 3 ? "" : "GAME00000");
        mame += rec;
        if (i % 3 == 0 && i) {
            std::snprintf(rec, sizeof rec, "^GAME00000{GAME%05d{", i);
            clone += rec;
        }
        std::snprintf(rec, sizeof rec,
                      "^GAME%05d{@\x84<\x02\x02\x08{16{320x240{joy8way{1990{Maker{", i);
        info += rec;
    }
    write("mame.lst", mame);
    write("clone.lst", clone);
    write("neogeo.lst", stamp + "^GAME00001{");
    write("mameinfo.lst", info);
    for (int i = 0; i < 6000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "mame/game%05d.zip", i * 7);
        write(name, "");
    }
    emulators[0].directories = 0;
    settings.mergedroms[0] = 1; // merged sets off: 6000 games, no clones added
    for (auto _ : state) {
        int count = 0;
        int records = buildCatalogue(count, 0, 0, true);
        if (records != 6000) state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(records);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
