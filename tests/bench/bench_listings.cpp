// Throughput of the two listing parsers on generated listings of 50,000 games.
#include "frontend/catalogue/infolists.h"
#include "platform/dos/dos.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kGames = 50000;

struct Counter : GameSink {
    long games = 0;
    void game(const GameInfo&) override { ++games; }
};

std::string listing(bool xml) {
    std::string path =
        std::filesystem::temp_directory_path().string() + (xml ? "/tlvbench.xml" : "/tlvbench.txt");
    if (std::filesystem::exists(path)) return path;
    std::ofstream out(path);
    if (xml) out << "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n";
    for (int i = 0; i < kGames; ++i) {
        if (xml) {
            out << "\t<machine name=\"game" << i
                << "\" sourcefile=\"drv/x.cpp\" cloneof=\"game0\" romof=\"game0\">\n"
                << "\t\t<description>Game number " << i << " (set 1)</description>\n"
                << "\t\t<year>1990</year>\n\t\t<manufacturer>Maker</manufacturer>\n";
            for (int r = 0; r < 8; ++r)
                out << "\t\t<rom name=\"r" << r
                    << ".bin\" size=\"65536\" crc=\"0123abcd\" "
                       "sha1=\"0123456789abcdef0123456789abcdef01234567\" region=\"maincpu\" "
                       "offset=\"0\"/>\n";
            out << "\t\t<display tag=\"screen\" type=\"raster\" rotate=\"90\" width=\"288\" "
                   "height=\"224\" "
                   "refresh=\"60.606061\"/>\n"
                << "\t\t<input players=\"2\" coins=\"2\"><control type=\"joy\" ways=\"4\" "
                   "buttons=\"2\"/></input>\n"
                << "\t\t<driver status=\"imperfect\" emulation=\"good\"/>\n\t</machine>\n";
        } else {
            out << "game (\n\tname game" << i << "\n\tdescription \"Game number " << i
                << " (set 1)\"\n"
                << "\tyear 1990\n\tmanufacturer \"Maker\"\n\tcloneof game0\n\tromof game0\n";
            for (int r = 0; r < 8; ++r)
                out << "\trom ( name r" << r << ".bin size 65536 crc 0123abcd )\n";
            out << "\tvideo ( screen raster orientation vertical x 224 y 288 colors 512 freq "
                   "60.606061 )\n"
                << "\tinput ( players 2 control joy4way buttons 2 coins 2 )\n"
                << "\tdriver ( status good color good sound good colordeep 16 )\n)\n\n";
        }
    }
    if (xml) out << "</mame>\n";
    return path;
}

void run(benchmark::State& state, bool xml) {
    std::string path = listing(xml);
    dos::initDrives("", "/");
    long bytes = static_cast<long>(std::filesystem::file_size(path));
    for (auto _ : state) {
        dos::File* in = dos::fileOpen(path.c_str(), xml ? "rb" : "r");
        Counter c;
        bool banner = false;
        long n = xml ? parseListXml(in, c) : parseListInfo(in, c, banner, false);
        dos::fileClose(in);
        benchmark::DoNotOptimize(n);
        if (n != kGames) state.SkipWithError("wrong game count");
    }
    state.SetItemsProcessed(state.iterations() * kGames);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ListInfo(benchmark::State& s) {
    run(s, false);
}
void BM_ListXml(benchmark::State& s) {
    run(s, true);
}
BENCHMARK(BM_ListInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListXml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
