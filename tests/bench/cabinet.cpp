/*
 * Builds the files the benchmarks run on: a private directory, a cabinet with a program,
 * information lists and archives, and long game listings with a script that prints them.
 * makeCabinet also changes the process, which afterwards has the cabinet as its current directory
 * and drive C and uses the built-in MAME. Its order matters: the program is written and aged
 * before the lists are stamped, and the archive directory is aged after its last file.
 * writeInfoExe replaces that program, so it belongs after makeCabinet, which creates the directory
 * it writes to.
 */
#include "tests/bench/cabinet.h"

#include "frontend/catalogue/infolists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace tlvbench {

namespace fs = std::filesystem;

// mkdtemp writes the final name over the six X's in templ itself, so the same string is returned.
// The caller removes the directory when done.
std::string freshDirectory(const char* tag) {
    std::string templ = (fs::temp_directory_path() / (std::string("tlvbench-") + tag + "-XXXXXX"));
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return templ;
}

// Replaces any earlier content. The parent directory must exist, as ofstream creates none; empty
// bytes still leave an empty file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The zero point is arbitrary, so only differences between two calls mean anything.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts its own copy. An even count gives the upper middle value, so 1, 2, 3, 4 yields 3; an empty
// list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

namespace {

// A cabinet's directories are old: nothing in them changed this second.
void age(const std::string& path) {
    time_t old = time(nullptr) - 3600;
    struct utimbuf t = {old, old};
    utime(path.c_str(), &t);
}

} // namespace

void makeCabinet(const std::string& dir, int zips) {
    fs::create_directories(dir + "/mame");
    // This program only fails, so running it yields no listing; the lists below are written by
    // hand instead.
    writeFile(dir + "/mame/mame", "#!/bin/sh\nexit 1\n");
    chmod((dir + "/mame/mame").c_str(), 0755);
    age(dir + "/mame/mame");
    if (chdir(dir.c_str()) != 0) std::exit(1);
    dos::initDrives("", dir);
    tlvtest::useBuiltInMame();
    std::string stamp = listStamp(), mame = stamp, clone = stamp, info = stamp;
    // Every third game names GAME00000 as its parent. The clone list leaves out game 0, which
    // would otherwise be its own clone, and so holds 14,999 records.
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
    writeFile(dir + "/mame.lst", mame);
    writeFile(dir + "/clone.lst", clone);
    writeFile(dir + "/neogeo.lst", stamp + "^GAME00001{");
    writeFile(dir + "/mameinfo.lst", info);
    writeFile(dir + "/" + kRomPathList, stamp); // a MAME of the "-listinfo" kind
    // Steps of 7 spread the archives over the lists: 6000 of them run from game00000 to game41993,
    // all below the 45,000 listed games.
    for (int i = 0; i < zips; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/mame/game%05d.zip", i * 7);
        writeFile(dir + name, "");
    }
    // Creating each archive renewed the directory's time, so it can only be aged now.
    age(dir + "/mame");
}

void writeListing(const std::string& path, int games, bool xml) {
    std::ofstream out(path);
    if (xml) out << "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n";
    for (int i = 0; i < games; ++i) {
        if (xml) {
            out << "\t<machine name=\"game" << i
                << "\" sourcefile=\"drv/x.cpp\" cloneof=\"game0\" romof=\"game0\">\n"
                << "\t\t<description>Game number " << i << " (set 1)</description>\n"
                << "\t\t<year>1990</year>\n\t\t<manufacturer>Maker</manufacturer>\n";
            // Eight ROM entries a game make up much of the text, as they do in the old form below.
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
            // The same screen as in the XML form, which gives it unturned as 288 by 224 with a
            // rotation of 90; here it is upright, 224 by 288.
            out << "\tvideo ( screen raster orientation vertical x 224 y 288 colors 512 freq "
                   "60.606061 )\n"
                << "\tinput ( players 2 control joy4way buttons 2 coins 2 )\n"
                << "\tdriver ( status good color good sound good colordeep 16 )\n)\n\n";
        }
    }
    if (xml) out << "</mame>\n";
}

// Both arguments are paths of listing files, not their text, and must hold no single quote because
// the script quotes them that way. exec hands the script over to cat, so the final exit 1 is
// reached only for other options.
void writeInfoExe(const std::string& dir, const std::string& listinfo, const std::string& listxml) {
    std::string script = "#!/bin/sh\ncase \"$1\" in\n";
    if (listinfo.empty())
        script += "-listinfo) echo \"Error: unknown option: -listinfo\" >&2; exit 1 ;;\n";
    else
        script += "-listinfo) exec cat '" + listinfo + "' ;;\n";
    script += "-listxml) exec cat '" + listxml + "' ;;\nesac\nexit 1\n";
    writeFile(dir + "/mame/mame", script);
    chmod((dir + "/mame/mame").c_str(), 0755);
}

} // namespace tlvbench
