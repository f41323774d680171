// Categories of today's MAME and what a cabinet does not play. The
// community's "catver.ini" names a category for each game; MAME's own
// listing tells mahjong, hanafuda and gambling controls, mechanical machines
// and machines without a coin slot. Both are kept at each list generation in
// "category.lst" beside the other lists: "^NAME{Category{@c", c being 0x20
// plus the kind bits below. The views leave out what `arcadeonly` and
// `hidemature` hide, and a chosen `category` narrows them further.
#pragma once

#include "frontend/catalogue/infolists.h"
#include "frontend/catalogue/lists.h"

#include <string>
#include <string_view>
#include <vector>

constexpr const char* kCategoryList = "category.lst";
constexpr const char* kCatverFile = "catver.ini";
// A catver.ini of today's MAME is about 3 MB with all its sections.
constexpr long kCatverMaxBytes = 32L << 20;
constexpr size_t kCategoryNameMax = 63; // longer categories are cut

// The kind bits of a game (GameInfo::kinds and the list's flag character).
enum GameKind : int {
    kKindTable = 1,      // mahjong, hanafuda or gambling controls
    kKindMechanical = 2, // a mechanical machine (reels, pinball)
    kKindNoCoin = 4,     // no coin slot: a computer or a console
    kKindMature = 8      // "* Mature *" in catver.ini
};
constexpr int kKindsNotArcade = kKindTable | kKindMechanical | kKindNoCoin;

// ---- catver.ini ----

struct CatverEntry {
    std::string name;     // upper case
    std::string category; // "Main / Sub", without the mature mark
    bool mature = false;
};
// The [Category] section of catver.ini: "name=Main / Sub" lines, the mature
// mark " * Mature *" at the end. Comments (";"), blank lines, other sections
// and lines without "=" are passed over; "\r\n" ends a line too. A name given
// twice keeps its last category. In file order.
std::vector<CatverEntry> parseCatver(std::string_view text);
// Reads catver.ini at a DOS path: a regular file of at most kCatverMaxBytes.
// False (and logged) when it is not there or too large.
bool readCatver(const char* dosPath, std::vector<CatverEntry>& entries);

// ---- the list, while the lists are generated ----

// Gathers each game of the listing with its kinds, then writes the list.
struct CategoryListWriter : GameSink {
    struct Game {
        std::string name;
        int kinds;
    };
    std::vector<Game> games;
    void game(const GameInfo& g) override;
    // Writes "category.lst" with the stamp, the categories of catver (the
    // first of catverPaths that reads), and logs the counts. 1 when written.
    int write(const std::string& stamp, const std::vector<std::string>& catverPaths);
};
// Where catver.ini may be: the start directory, then each of MAME's ini
// directories (';'-separated, DOS form).
std::vector<std::string> catverPlaces(const std::string& iniDirs);

// ---- the list in memory ----

extern TextList categoryList;
// The categories of the list, sorted, each once.
extern std::vector<std::string> categoryNames;
// Reads "category.lst" (made with the lists when missing or stale); for
// MAME only. 1 when read.
int loadCategoryList();
void clearCategoryList();
// A game's category ("" none) and kinds (0 none).
std::string gameCategory(const char* name);
// The same in place, valid while the list is loaded.
std::string_view gameCategoryView(const char* name);
// The place of a category in categoryNames, or -1.
int categoryIndex(std::string_view category);
int gameKinds(const char* name);

// What the current settings leave out of the views and the jukebox: the
// kind bits `arcadeonly` and `hidemature` hide (0: nothing).
int hiddenKinds();
// True when the game is left out of the view: a hidden kind, or another
// category than the chosen one. `kinds`, when given, gets the game's kind
// bits (0 without a record), so a caller counting them looks the game up once.
bool hiddenFromView(const char* name, int hidden, const std::string& category,
                    int* kinds = nullptr);
