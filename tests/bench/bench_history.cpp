// The play history's costs. What a return start adds: the history of 5,000
// games played read, the run's seconds added and the file replaced (forced
// to the disk); the goal is 2 ms. The two history views opened on a
// catalogue file of a full MAME set (45,000 records); the goal is 20 ms.
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/bench/cabinet.h"
#include "tests/support/mame.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kPlayed = 5000, kFullSet = 45000;

std::string gameName(int i) {
    char n[12];
    std::snprintf(n, sizeof n, "G%05d", i);
    return n;
}

// A cabinet whose MAME has a catalogue file of a full set and a history of
// kPlayed of its games; the current directory and drive C.
void makeHistoryCabinet() {
    static bool made = false;
    if (made) return;
    made = true;
    std::string dir = tlvbench::freshDirectory("history");
    dos::initDrives(nullptr, dir);
    dos::changeDirectory("c:\\");
    rememberStartDirectory();
    tlvtest::useBuiltInMame();
    std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
    for (int i = 0; i < kFullSet; ++i) {
        GameEntry e;
        std::memset(&e, 0, sizeof e);
        std::snprintf(e.name, sizeof e.name, "%s", gameName(i).c_str());
        std::snprintf(e.description, sizeof e.description, "Game %05d", i);
        setGameList(e, i % 8);
        e.position = kHeaderSize + kRecordSize * i;
        unsigned char rec[kRecordSize];
        encodeEntry(e, rec);
        file.append(reinterpret_cast<const char*>(rec), kRecordSize);
    }
    tlvbench::writeFile(dir + "/MAME.rms", file);
    PlayHistory h;
    for (int i = 0; i < kPlayed; ++i) {
        // spread over the set, each played its own time
        std::string name = gameName((i * 7919) % kFullSet);
        addPlayStart(h, name.c_str(), 2027, 1, 1 + i % 28);
        addPlaySeconds(h, name.c_str(), static_cast<uint32_t>((i * 104729) % 36000));
    }
    tlvbench::writeFile(dir + "/MAME.hst", encodeHistory(h));
    countCatalogueFile("c:\\MAME.rms");
}

// What recordReturn does at a return start, without asking the resident
// helper: read, add, replace.
void BM_ReturnStartRecord(benchmark::State& state) {
    makeHistoryCabinet();
    for (auto _ : state) {
        forgetPlayHistory();
        PlayHistory& h = currentPlayHistory();
        h.running = h.records[0].name;
        addPlaySeconds(h, h.running.c_str(), 61);
        h.running.clear();
        if (savePlayHistory() != 0) state.SkipWithError("cannot write MAME.hst");
    }
}
BENCHMARK(BM_ReturnStartRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_OpenHistoryView(benchmark::State& state) {
    makeHistoryCabinet();
    currentPlayHistory(); // held since the catalogue was loaded
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        settings.playview = 0;
        chooseHistoryView(order);
        if (catalogueCount != kHistoryViewGames) state.SkipWithError("not a full view");
    }
    settings.playview = 0;
}
BENCHMARK(BM_OpenHistoryView)
    ->Arg(kMostPlayed)
    ->Arg(kRecentlyPlayed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

} // namespace

BENCHMARK_MAIN();
