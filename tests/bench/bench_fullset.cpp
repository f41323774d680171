// A full MAME set: a cabinet made by "tlvbios setup" for Debian's MAME with
// a placeholder archive for every set that is not a device (39,446 in MAME
// 0.251). The first start, which makes MAME's lists, against
// "mame -listxml > /dev/null"; starts with the catalogue kept, instantstart
// 0 and 1, and their peak memory; a catalogue build after a new archive; a
// pass of the browse loop on the whole view. Skipped without MAME.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/video.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/bench/cabinet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double mameListXml(const std::string& mame) {
    double t0 = tlvbench::now();
    pid_t pid = tlvbench::spawnQuiet(mame, {"-listxml"});
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status == 0 ? (tlvbench::now() - t0) * 1000 : -1;
}

// The setting's line of the settings file replaced (the menu writes the
// file in full at exit, so a line appended once stays).
void setSetting(const std::string& dir, const std::string& key, const std::string& value) {
    std::ifstream in(dir + "/talvoren.cfg");
    std::string line, text;
    bool set = false;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            line = key + "=" + value;
            set = true;
        }
        text += line + "\n";
    }
    if (!set) text += key + "=" + value + "\n";
    tlvbench::writeFile(dir + "/talvoren.cfg", text);
}

double browsePassMs() {
    dos::useTestClock(2026, 6, 1, 12, 0, 0); // the frame pacing moves this clock, no sleeping
    if (!tlvbench::showMenu()) return -1;
    std::vector<double> runs;
    for (int r = 0; r < 3; ++r) {
        listCursor = 0;
        settings.offset[0] = 0;
        double t0 = tlvbench::now();
        inp::virtualKey(0x50); // Down held: the list scrolls on every pass
        for (int i = 0; i < 1000; ++i)
            browsePass();
        runs.push_back((tlvbench::now() - t0) * 1000 / 1000.0);
        inp::virtualKey(0xD0);
        browsePass();
    }
    removeKeyboardHook();
    dos::useRealClock();
    return tlvbench::median(runs);
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    std::string mame = tlvbench::debiansMame();
    if (mame.empty()) {
        std::printf("bench_fullset: skipped, Debian's mame is not installed (apt-get install "
                    "mame)\n");
        return 0;
    }
    tlvbench::FullSetCabinet cab;
    if (!tlvbench::makeFullSetCabinet(cab, "fullset", "instantstart=0\n")) {
        std::printf("bench_fullset: the cabinet could not be made\n");
        return 1;
    }
    std::printf("cabinet %s: %zu sets that are not devices\n", cab.dir.c_str(), cab.sets.size());
    pid_t server = tlvbench::startServer();
    if (server < 0) {
        std::printf("bench_fullset: tlvbios did not start\n");
        return 1;
    }
    bool ok = true;
    tlvbench::StartFigures f;

    // the first start makes MAME's lists: against MAME printing its listing
    std::vector<double> ours, theirs;
    for (int r = 0; ok && r < 3; ++r) {
        double t = mameListXml(mame);
        tlvbench::forgetLists(cab);
        ok = t > 0 && tlvbench::startsOfFrontEnd(cab.dir, 1, f);
        theirs.push_back(t);
        ours.push_back(f.firstFrameMs);
    }
    if (ok)
        std::printf("%-60s %.3f x (median %.0f ms over %.0f ms; goal <= 1.15 x)\n",
                    "first start to first frame, over mame -listxml > /dev/null",
                    tlvbench::median(ours) / tlvbench::median(theirs), tlvbench::median(ours),
                    tlvbench::median(theirs));

    // a cabinet's lists are older than a moment: a start then keeps its
    // catalogue when nothing changed (the start after this writes the key)
    for (const auto& entry : fs::directory_iterator(cab.dir))
        if (entry.path().extension() == ".lst")
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
    ok = ok && tlvbench::startsOfFrontEnd(cab.dir, 1, f);
    std::ifstream rms(cab.dir + "/MAME.rms", std::ios::binary | std::ios::ate);
    long records = rms ? (long(rms.tellg()) - kHeaderSize) / kRecordSize : 0;
    std::printf("%-60s %ld\n", "games in MAME.rms", records);

    for (const char* clock : {"", "test"}) {
        if (!ok) break;
        if (*clock)
            setenv("TALVOREN_CLOCK", clock, 1);
        else
            unsetenv("TALVOREN_CLOCK");
        const char* on = *clock ? "test clock" : "real clock";
        setSetting(cab.dir, "instantstart", "0");
        ok = tlvbench::startsOfFrontEnd(cab.dir, runs, f);
        if (!ok) break;
        std::printf("%-60s %7.1f ms (goal <= 50 ms)\n",
                    ("start to first frame, instantstart 0, " + std::string(on)).c_str(),
                    f.firstFrameMs);
        std::printf("%-60s %7.1f MB (goal <= 48 MB)\n", "  peak RSS", f.peakMb);
        setSetting(cab.dir, "instantstart", "1");
        ok = tlvbench::startsOfFrontEnd(cab.dir, runs, f);
        if (!ok) break;
        std::printf("%-60s %7.1f ms (goal <= 25 ms)\n",
                    ("start to first frame, instantstart 1, " + std::string(on)).c_str(),
                    f.firstFrameMs);
        std::printf("%-60s %7.1f MB\n", "  peak RSS", f.peakMb);
    }
    unsetenv("TALVOREN_CLOCK");
    tlvbench::stopServer(server);
    if (!ok) std::printf("bench_fullset: a start of the front-end failed\n");

    // in this process: a build after a new archive, then the browse loop
    if (ok) {
        tlvbench::enterCabinet(cab);
        int count = 0;
        buildCatalogue(count, 0, 0, true);
        std::vector<double> builds;
        std::string one = cab.roms + "/" + cab.sets[cab.sets.size() / 2] + ".zip";
        std::string keep = cab.home + "/aside.zip";
        int built = 0;
        for (int r = 0; r < 5; ++r) {
            fs::rename(one, keep);
            buildCatalogue(count, 0, 0, true);
            fs::rename(keep, one);
            double t0 = tlvbench::now();
            built = buildCatalogue(count, 0, 0, true);
            builds.push_back((tlvbench::now() - t0) * 1000);
        }
        std::printf("%-60s %7.1f ms (goal <= 150 ms; %d games)\n",
                    "catalogue build after a new archive", tlvbench::median(builds), built);
        std::printf("%-60s %d\n", "games in the view", catalogueCount);
        // the build's steps one by one, the catalogue kept
        std::vector<double> search, lists, merge, write, view;
        for (int r = 0; r < 5; ++r) {
            std::vector<FoundFile> found;
            std::string here = dos::currentDirectory();
            double t0 = tlvbench::now();
            dos::changeDirectory(emulators[0].path);
            buildFoundList(found);
            sortFoundList(found);
            dos::changeDirectory(here.c_str());
            double t1 = tlvbench::now();
            TextList names, clones, neogeo;
            loadNamesList(names, "mame.lst", ListKind::Names);
            loadNamesList(clones, "clone.lst", ListKind::Clones);
            loadNamesList(neogeo, "neogeo.lst", ListKind::NeoGeo);
            double t2 = tlvbench::now();
            mergeFoundList(found, names, clones);
            double t3 = tlvbench::now();
            writeCatalogueFile(found, neogeo);
            double t4 = tlvbench::now();
            loadView(0);
            double t5 = tlvbench::now();
            search.push_back((t1 - t0) * 1000);
            lists.push_back((t2 - t1) * 1000);
            merge.push_back((t3 - t2) * 1000);
            write.push_back((t4 - t3) * 1000);
            view.push_back((t5 - t4) * 1000);
        }
        std::printf("%-60s %.1f / %.1f / %.1f / %.1f / %.1f ms\n",
                    "  search / lists / merge / write (unchanged) / view", tlvbench::median(search),
                    tlvbench::median(lists), tlvbench::median(merge), tlvbench::median(write),
                    tlvbench::median(view));
        double pass = browsePassMs();
        std::printf("%-60s %7.3f ms (goal <= 0.25 ms)\n",
                    "browse pass, 640x480, Down held, the whole view", pass);
    }
    if (chdir("/") != 0) return 1;
    fs::remove_all(fs::path(cab.dir).parent_path());
    return ok ? 0 : 1;
}
