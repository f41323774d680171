// The bundled demo cabinet's stand-in emulator. It knows a few dozen made-up
// games: it lists them as an old MAME's "-listinfo" does, checks their ROM
// archives (a game's archive must hold its "NAME.1"), and "runs" a game by
// printing a frame rate after a second, or the ROM files it could not find.
// DEMOEMU_SECONDS sets how long a game runs; 0 runs it until it is ended
// (SIGTERM or SIGINT, as the launcher ends a jukebox game). As today's MAME,
// "-seconds_to_run N" runs it N seconds (a twentieth of that with
// "-nothrottle") and then writes its snapshot, a picture of its own, into
// "-snapshot_directory" as "-snapname" says ("%g/%i": NAME/0000.png).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <zip.h>

namespace {

// One made-up game. The flags and counts only shape what listInfo prints: a game whose good is
// false is listed as "preliminary" but still runs. name and parent also decide which archives are
// looked for.
struct Game {
    const char* name;
    const char* description;
    const char* year;
    const char* maker;
    const char* parent; // a clone's parent, "neogeo" for the NeoGeo set, or ""
    bool vertical, vector, good;
    int players, buttons;
    const char* control;
};

// listInfo and -verifyroms go through the table in this order. A parent other than "neogeo" has
// its own entry here; "neogeo" has none, so it can serve as a ROM set but cannot be run or listed.
const Game kGames[] = {
    {"astrobl", "Astro Blaster", "1981", "Demo Arts", "", false, false, true, 2, 2, "joy8way"},
    {"astroblj", "Astro Blaster (Japan)", "1981", "Demo Arts", "astrobl", false, false, true, 2, 2,
     "joy8way"},
    {"towerup", "Tower Up", "1983", "Stack Soft", "", true, false, true, 2, 1, "joy4way"},
    {"towerup2", "Tower Up (set 2)", "1983", "Stack Soft", "towerup", true, false, true, 2, 1,
     "joy4way"},
    {"vecwars", "Vector Wars", "1980", "Line Labs", "", false, true, true, 1, 3, "joy2way"},
    {"vecrace", "Vector Racer", "1982", "Line Labs", "", false, true, true, 1, 2, "paddle"},
    {"neobash", "Neo Bash", "1994", "Geo Games", "neogeo", false, false, true, 2, 4, "joy8way"},
    {"neokick", "Neo Kick Off", "1995", "Geo Games", "neogeo", false, false, true, 2, 4, "joy8way"},
    {"pinchase", "Pin Chase", "1982", "Maze Works", "", true, false, true, 2, 1, "joy4way"},
    {"pinchasu", "Pin Chase (US)", "1982", "Maze Works", "pinchase", true, false, true, 2, 1,
     "joy4way"},
    {"rallyx9", "Rally Nine", "1984", "Road Co", "", false, false, true, 1, 1, "joy8way"},
    {"duckhunt2", "Duck Season", "1985", "Field Fun", "", false, false, false, 1, 1, "trackball"},
    {"spindle", "Spindle", "1983", "Round Soft", "", true, false, true, 2, 1, "dial"},
    {"kongclimb", "Kong Climb", "1981", "Barrel Inc", "", true, false, true, 2, 1, "joy4way"},
    {"kongclmb2", "Kong Climb II", "1982", "Barrel Inc", "", true, false, true, 2, 1, "joy4way"},
    {"starfox9", "Star Fighter Nine", "1986", "Sky Soft", "", true, false, true, 2, 2, "joy8way"},
    {"brickout", "Brick Out", "1978", "Paddle Co", "", true, false, true, 2, 1, "paddle"},
    {"gridrun", "Grid Runner", "1983", "Neon Ltd", "", false, false, true, 1, 2, "doublejoy8way"},
    {"wizquest", "Wizard Quest", "1987", "Rune Works", "", false, false, true, 4, 2, "joy8way"},
    {"wizquestj", "Wizard Quest (Japan)", "1987", "Rune Works", "wizquest", false, false, true, 4,
     2, "joy8way"},
    {"footy88", "Footy '88", "1988", "Goal Games", "", false, false, true, 2, 2, "joy8way"},
    {"tankbat", "Tank Battalion", "1980", "Armour Co", "", false, false, true, 2, 1, "joy4way"},
    {"moonbase", "Moon Base", "1979", "Lunar Ltd", "", false, true, true, 1, 4, "joy2way"},
    {"froggo", "Froggo", "1981", "Pond Soft", "", true, false, true, 2, 0, "joy4way"},
    // a set name longer than a short name and the old history's 16
    {"aardvarkattackdeluxe", "Aardvark Attack Deluxe", "1984", "Pond Soft", "", false, false, true,
     2, 1, "joy8way"},
    {"digdown", "Dig Down", "1982", "Tunnel Inc", "", false, false, true, 2, 1, "joy4way"},
    {"shinobi9", "Shadow Nine", "1987", "Ninja Soft", "", false, false, true, 2, 3, "joy8way"},
    {"outrun9", "Out Road", "1986", "Drive Co", "", false, false, true, 1, 2, "paddle"},
    {"sfight", "Street Fight: The Demo Warrior", "1991", "Punch Co", "", false, false, true, 2, 6,
     "joy8way"},
    {"sfightu", "Street Fight: The Demo Warrior (US)", "1991", "Punch Co", "sfight", false, false,
     true, 2, 6, "joy8way"},
    {"broken1", "Broken Demo (not working)", "19??", "Unknown", "", false, false, false, 1, 1,
     "joy8way"},
};

// True for a directory as well as a file, which romSet relies on for sets kept as folders.
bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The ROM directories: "-rompath a;b", else "roms" beside the game.
std::vector<std::string> romDirs(int argc, char** argv) {
    // Several -rompath options add up, in the order given. The loop stops one short of the end, so
    // a -rompath with no value after it is ignored.
    std::vector<std::string> dirs;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "-rompath")) {
            std::string list = argv[i + 1];
            size_t a = 0;
            // Each turn takes the part up to the next ";" or the end: "a;b" gives "a" from 0 to 1,
            // then "b" from 2 to 3, and the start moves to 4, past the length of 3, which ends the
            // loop.
            while (a <= list.size()) {
                size_t b = list.find(';', a);
                if (b == std::string::npos) b = list.size();
                dirs.push_back(list.substr(a, b - a));
                a = b + 1;
            }
        }
    // Both are relative to the working directory, which is searched before its "roms".
    if (dirs.empty()) dirs = {".", "roms"};
    return dirs;
}

// kMissing means no archive or folder of that name in any directory, kBad that one was found but
// without its ROM file.
enum SetState { kMissing, kBad, kGood };

// A set is its zip archive or its directory; it is good when it holds the
// game's one ROM file, "NAME.1".
SetState romSet(const std::vector<std::string>& dirs, const char* game) {
    std::string file = std::string(game) + ".1";
    // A bad set does not end the search: a good one in a later directory, or a folder beside a bad
    // archive, still wins. Only when none is good does kBad or kMissing come back.
    SetState state = kMissing;
    for (const std::string& d : dirs) {
        std::string zipName = d + "/" + game + ".zip";
        if (exists(zipName)) {
            state = kBad;
            int error = 0;
            // An archive that cannot be opened stays kBad, as if its ROM file were not in it.
            if (zip_t* z = zip_open(zipName.c_str(), ZIP_RDONLY, &error)) {
                // Case is ignored inside the archive, so "FROGGO.1" serves for froggo. In a folder
                // the file system decides.
                bool has = zip_name_locate(z, file.c_str(), ZIP_FL_NOCASE) >= 0;
                zip_close(z);
                if (has) return kGood;
            }
        }
        if (exists(d + "/" + game)) {
            state = kBad;
            if (exists(d + "/" + game + "/" + file)) return kGood;
        }
    }
    return state;
}

bool archive(const std::vector<std::string>& dirs, const char* game) {
    return romSet(dirs, game) == kGood;
}

void listInfo() {
    for (const Game& g : kGames) {
        // Description and maker go between quotes with no escaping, so a new table entry must not
        // hold a double quote in either.
        std::printf("game (\n\tname %s\n\tdescription \"%s\"\n\tyear %s\n\tmanufacturer \"%s\"\n",
                    g.name, g.description, g.year, g.maker);
        if (g.parent[0]) {
            // A clone gets both lines. A NeoGeo game gets only "romof", since it borrows the set's
            // ROMs without being a version of another game.
            if (std::strcmp(g.parent, "neogeo")) std::printf("\tcloneof %s\n", g.parent);
            std::printf("\tromof %s\n", g.parent);
        }
        std::printf("\trom ( name %s.1 size 16384 crc 00000000 )\n", g.name);
        // A vector screen has no pixel size, so x and y are left out; a raster one is 224 x 288
        // when vertical, else 320 x 240.
        if (g.vector)
            std::printf("\tvideo ( screen vector orientation %s colors 256 freq 60 )\n",
                        g.vertical ? "vertical" : "horizontal");
        else
            std::printf("\tvideo ( screen raster orientation %s x %d y %d colors 256 freq 60 )\n",
                        g.vertical ? "vertical" : "horizontal", g.vertical ? 224 : 320,
                        g.vertical ? 288 : 240);
        std::printf("\tinput ( players %d control %s buttons %d coins 2 )\n", g.players, g.control,
                    g.buttons);
        std::printf("\tdriver ( status %s color good sound good colordeep 8 )\n)\n\n",
                    g.good ? "good" : "preliminary");
    }
}

// Shared between the signal handler and the waiting loops; volatile sig_atomic_t is a type a
// handler may write while the program reads it.
volatile std::sig_atomic_t ended = 0;

// Only sets the flag, as little else is allowed in a handler. The loops see it at their next turn,
// and the printing is left to main.
void endGame(int) {
    ended = 1;
}

// Seconds the game runs, -1 until it is ended.
int playSeconds() {
    const char* v = std::getenv("DEMOEMU_SECONDS");
    // Unset or empty gives one second, and so does a value the check below turns down.
    if (!v || !*v) return 1;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // Anything left after the number ("5s"), a negative one or more than a day falls back to 1. A
    // number too big for long comes back from strtol as its limit and fails the same range check.
    if (*end || n < 0 || n > 24 * 3600) return 1;
    return n == 0 ? -1 : int(n);
}

// Plays until the time is up or the game is ended; the frames it showed.
long play(int seconds) {
    // The handlers go in before the waiting starts, so that SIGTERM or SIGINT ends the loop and
    // main still prints its frame rate, where the default action would end the process without it.
    struct sigaction sa = {};
    sa.sa_handler = endGame;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    // Negative seconds leave only the signal to end the loop, so the line after it does not
    // multiply by -1.
    while (!ended && (seconds < 0 || elapsed() < std::chrono::seconds(seconds)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) return 60L * seconds; // played the time out: as many frames as it took
    // Ended early, the time really spent counts: 2.5 seconds give 150 frames. An end before the
    // first frame still reports 1.
    long frames = long(std::chrono::duration<double>(elapsed()).count() * 60);
    return frames > 0 ? frames : 1;
}

// The value after an option, or null.
const char* optionValue(int argc, char** argv, const char* option) {
    // Starts after argv[1], which is the game. The first match wins, and an option in last place
    // has no value, so it gives null.
    for (int i = 2; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], option)) return argv[i + 1];
    return nullptr;
}

bool hasOption(int argc, char** argv, const char* option) {
    for (int i = 2; i < argc; ++i)
        if (!std::strcmp(argv[i], option)) return true;
    return false;
}

// The game's screen as a snapshot: bands in colours of its name, as a
// 320x240 RGB picture.
bool writeSnapshot(const std::string& file, const Game& g) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    // With no error handlers of our own, libpng reports a failure by jumping to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached twice when something fails: once on the way in, where setjmp gives 0, and again with
    // another value from an error in a later png call. That one exit then frees the structs and
    // closes the file, also when creating them failed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    const int w = 320, h = 240;
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // An FNV-1a hash of the name, which counts on unsigned arithmetic wrapping round. The same
    // name gives the same colours in each run.
    unsigned hash = 2166136261u;
    for (const char* p = g.name; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    std::vector<unsigned char> row(w * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Cells of 40 x 30 pixels take one of four colours by the sum of column and row, which
            // makes diagonal bands: at x=100, y=70 that is (2 + 2) % 4 = 0.
            int band = (x / 40 + y / 30) % 4;
            // Each band reads the hash 6 bits further up. The low eight bits are the colour: three
            // of red, three of green, two of blue, each moved to the top of its byte. 0xB5 gives
            // red 0xA0, green 0xA0 and blue 0x40.
            unsigned c = hash >> (band * 6);
            row[x * 3] = static_cast<unsigned char>(c & 0xE0);
            row[x * 3 + 1] = static_cast<unsigned char>((c << 3) & 0xE0);
            row[x * 3 + 2] = static_cast<unsigned char>((c << 6) & 0xC0);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only here, so a full disk can show up in this result; the
    // picture counts as written only if closing works.
    return std::fclose(f) == 0;
}

// "%g/%i" as MAME fills it: the game's folder and the first free number.
std::string snapshotFile(const std::string& dir, const char* snapname, const Game& g) {
    // dir is put in front as it stands, and the pattern may name folders of its own.
    std::string pattern = snapname ? snapname : "%g/%i", out = dir + "/";
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%g") == 0) {
            out += g.name;
            ++i;
        } else if (pattern.compare(i, 2, "%i") == 0) {
            // Kept as a mark for now: the number can be chosen only when the rest of the path is
            // known.
            out += "%i";
            ++i;
        } else {
            out += pattern[i];
        }
    }
    // its folders, as MAME makes them
    for (size_t slash = out.find('/', 1); slash != std::string::npos;
         slash = out.find('/', slash + 1))
        mkdir(out.substr(0, slash).c_str(), 0755);
    // The folders exist by now, or opening the file will fail later. "snap/froggo/%i" becomes
    // "snap/froggo/0000.png", or "0001.png" if that is taken. Only the first "%i" is filled.
    size_t at = out.find("%i");
    // Without a number the name is fixed, so a later run writes over the same file.
    if (at == std::string::npos) return out + ".png";
    for (int n = 0; n < 10000; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        std::string f = out.substr(0, at) + number + out.substr(at + 2) + ".png";
        if (!exists(f)) return f;
    }
    // All 10000 numbers are taken; main treats the empty name as a snapshot it cannot write.
    return "";
}

// Ignores case but returns the table's entry, so files and messages use the table's spelling,
// whatever was typed.
const Game* find(const char* name) {
    for (const Game& g : kGames)
        if (!strcasecmp(g.name, name)) return &g;
    return nullptr;
}

} // namespace

// The first argument decides: a known option is answered at once, any other word with "-" is an
// error, and the rest is a game name. Exit codes are 0 for success, 1 for an unknown option or
// game or a run without its snapshot, and 2 for missing or bad ROMs.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("Talvoren demo emulator: a stand-in for MAME\nusage: %s GAME | -listinfo | "
                    "-verifyroms [GAME]\n",
                    argv[0]);
        return 0;
    }
    std::vector<std::string> dirs = romDirs(argc, argv);
    std::string first = argv[1];
    if (first == "-listinfo") {
        listInfo();
        return 0;
    }
    if (first == "-verifyroms" || first == "-verifysamples") {
        bool roms = first == "-verifyroms";
        int good = 0, bad = 0;
        for (const Game& g : kGames) {
            // A second argument limits the check to that game unless it is an option, so
            // "-verifyroms -rompath x" still checks the whole table.
            if (argc > 2 && argv[2][0] != '-' && strcasecmp(argv[2], g.name)) continue;
            if (!roms) { // no game of the demo has samples, as today's MAME says it
                std::printf("sampleset \"%s\" not required!\n", g.name);
                return 0;
            }
            SetState state = romSet(dirs, g.name);
            if (state == kGood) {
                std::printf("romset %s is good\n", g.name);
                ++good;
            } else if (state == kBad) {
                std::printf("%-8s: %s.1 (16384 bytes) - NOT FOUND\nromset %s is bad\n", g.name,
                            g.name, g.name);
                ++bad;
            } else if (argc > 2 && argv[2][0] != '-') {
                // A set that is not there counts as bad only when it was asked for by name; a
                // check of the whole table passes over it in silence.
                std::printf("romset \"%s\" not found!\n", g.name);
                ++bad;
            }
        }
        std::printf("%d romsets found, %d were OK.\n", good + bad, good);
        return bad ? 2 : 0;
    }
    if (first == "-listroms") {
        const Game* g = argc > 2 ? find(argv[2]) : nullptr;
        if (g)
            std::printf("ROMs required for driver \"%s\".\nName            Size Checksum\n%s.1  "
                        "16384 CRC(00000000)\n",
                        g->name, g->name);
        return g ? 0 : 1;
    }
    if (first == "-listsamples") return 0;
    // Must stay below the known options, or it would refuse them too.
    if (first[0] == '-') {
        std::fprintf(stderr, "Error: unknown option: %s\n", first.c_str());
        return 1;
    }
    // An archive name is accepted as well: "froggo.zip" is cut at its first dot and gives
    // "froggo".
    std::string name = first.substr(0, first.find('.'));
    const Game* g = find(name.c_str());
    if (!g) {
        std::fprintf(stderr, "Unknown system '%s'\n", first.c_str());
        return 1;
    }
    // A clone runs on its parent's set alone: astroblj needs astrobl.1 in astrobl, if it has no
    // good set of its own. In the same way a NeoGeo game runs on a good "neogeo" set.
    if (!archive(dirs, g->name) && !(g->parent[0] && archive(dirs, g->parent))) {
        std::fprintf(stderr, "%s.1 NOT FOUND (tried in %s)\n", g->name, g->name);
        std::fprintf(stderr,
                     "Fatal error: Required files are missing, the machine cannot be run.\n");
        return 2;
    }
    const char* toRun = optionValue(argc, argv, "-seconds_to_run");
    if (toRun) {
        // Zero, a negative number or a word, which atoi reads as 0, becomes one second.
        int seconds = std::max(std::atoi(toRun), 1);
        // In milliseconds: 60 seconds take 3000 with -nothrottle and 60000 without it.
        std::chrono::milliseconds wall(hasOption(argc, argv, "-nothrottle") ? seconds * 50
                                                                            : seconds * 1000);
        // Only SIGTERM is caught in this mode; SIGINT keeps the action it had, and DEMOEMU_SECONDS
        // is not read.
        struct sigaction sa = {};
        sa.sa_handler = endGame;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        auto until = std::chrono::steady_clock::now() + wall;
        while (!ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended) return 1; // ended before its time: no snapshot
        const char* dir = optionValue(argc, argv, "-snapshot_directory");
        std::string file =
            snapshotFile(dir ? dir : "snap", optionValue(argc, argv, "-snapname"), *g);
        // An empty name is tested first, so writeSnapshot is not asked to open it.
        if (file.empty() || !writeSnapshot(file, *g)) {
            std::fprintf(stderr, "Error: cannot write the snapshot %s\n", file.c_str());
            return 1;
        }
        std::printf("Average speed: 2000.00%% (%d seconds)\n", seconds);
        return 0;
    }
    // The plain run: play returns when the time is up or a signal came, and both end with the
    // frame rate and exit code 0.
    long frames = play(playSeconds());
    std::printf("Average FPS: 60.00 (%ld frames)\n", frames);
    return 0;
}
