// The listing parsers on generated listings of 50,000 games, and the whole
// list generation from an info exe that prints a listing: "-listinfo" of
// 17 MB, and "-listxml" read as the program prints it.
#include "frontend/catalogue/infolists.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/bench/cabinet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Times the listing parsers alone, and then whole list generation through a child program. One set
// of generated listing files, built at first use, serves every benchmark here. The parser
// benchmarks read them in this process into a sink that only counts, while the generation
// benchmarks set up a cabinet whose info exe prints them and call generateInfoLists there. Both
// check the result on each iteration and report throughput from the listing's file size.
constexpr int kGames = 50000;
constexpr int kListInfoGames = 25000; // about 17 MB

struct Counter : GameSink {
    long games = 0;
    void game(const GameInfo&) override { ++games; }
};

// The members are initialised in the order declared, so dir has to stay first: the three paths are
// built from it. The directory goes with the object, at the program's end.
struct Listings {
    std::string dir = tlvbench::freshDirectory("listings");
    std::string info = dir + "/listinfo.txt", xml = dir + "/listxml.xml";
    std::string shortInfo = dir + "/short.txt";
    Listings() {
        tlvbench::writeListing(info, kGames, false);
        tlvbench::writeListing(xml, kGames, true);
        tlvbench::writeListing(shortInfo, kListInfoGames, false);
    }
    ~Listings() { fs::remove_all(dir); }
};

// Built on the first call. Callers ask for it before their timed loop, so writing the files is not
// measured.
Listings& listings() {
    static Listings l;
    return l;
}

void parse(benchmark::State& state, bool xml) {
    std::string path = xml ? listings().xml : listings().info;
    dos::initDrives("", "/");
    long bytes = static_cast<long>(fs::file_size(path));
    // Opening and closing the file are part of the timed work, since each iteration has to read
    // from the start.
    for (auto _ : state) {
        dos::File* in = dos::fileOpen(path.c_str(), xml ? "rb" : "r");
        Counter c;
        bool banner = false;
        long n = xml ? parseListXml(in, c) : parseListInfo(in, c, banner, false);
        dos::fileClose(in);
        benchmark::DoNotOptimize(n);
        // A parser that dropped games would only look faster, so a wrong count marks the run as
        // failed.
        if (n != kGames) state.SkipWithError("wrong game count");
    }
    state.SetItemsProcessed(state.iterations() * kGames);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ListInfo(benchmark::State& s) {
    parse(s, false);
}
void BM_ListXml(benchmark::State& s) {
    parse(s, true);
}

// generateInfoLists as start-up runs it, into a cabinet of its own.
void generate(benchmark::State& state, bool xml, bool catver = false) {
    const Listings& l = listings();
    std::string cabinet = tlvbench::freshDirectory("generate");
    tlvbench::makeCabinet(cabinet, 0);
    if (catver) {
        // a catver.ini of the listing's size: every game, forty categories
        std::string text = ";; CatVer ;;\n[Category]\n";
        // Game 34 gets "game34=Main 34 / Sub * Mature *", as 34 is a multiple of 17; game 57 gets
        // "game57=Main 17 / Sub".
        for (int i = 0; i < kGames; ++i)
            text += "game" + std::to_string(i) + "=Main " + std::to_string(i % 40) + " / Sub" +
                    (i % 17 == 0 ? " * Mature *\n" : "\n");
        tlvbench::writeFile(cabinet + "/catver.ini", text);
    }
    tlvbench::writeInfoExe(cabinet, xml ? "" : l.shortInfo, l.xml);
    long bytes = static_cast<long>(fs::file_size(xml ? l.xml : l.shortInfo));
    std::FILE* saved = stdout;
    for (auto _ : state) {
        // Only this process's stdio pointer is switched, not descriptor 1, so what a child
        // inherits is unchanged. The real stream has to be back before the library prints its
        // results.
        stdout = std::fopen("/dev/null", "w"); // the progress dots
        int r = generateInfoLists();
        std::fclose(stdout);
        stdout = saved;
        if (r != 1) state.SkipWithError("no lists");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    fs::remove_all(cabinet);
}

void BM_GenerateFromListInfo(benchmark::State& s) {
    generate(s, false);
}
void BM_GenerateFromListXml(benchmark::State& s) {
    generate(s, true);
}
void BM_GenerateFromListXmlWithCatver(benchmark::State& s) {
    generate(s, true, true);
}

BENCHMARK(BM_ListInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListXml)->Unit(benchmark::kMillisecond);
// Wall time is used because the listing is printed by another process, whose work this process's
// CPU time would leave out.
BENCHMARK(BM_GenerateFromListInfo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenerateFromListXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenerateFromListXmlWithCatver)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
