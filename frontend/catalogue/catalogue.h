// The game catalogue: one record per game on disk, kept in the emulator's
// catalogue file ("NAME.rms" in the start directory) with the user's choices.
#pragma once

#include "frontend/catalogue/discovery.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/catalogue/lists.h"
#include "frontend/catalogue/wholenames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRecordSize = 240;
constexpr int kHeaderSize = 10;
constexpr int kGameOptions = 65;

struct GameEntry {
    char name[12];
    char description[63];
    uint8_t reserved1;
    char parent[11];
    uint8_t reserved2;
    char extension[4];
    uint8_t reserved3[4];
    uint8_t flags;        // bits 0-2 class, bits 4-6 custom list
    uint8_t countedFlags; // the flags as last counted in the class counts
    uint8_t kind;
    uint8_t reserved4;
    int16_t optionValues[kGameOptions];
    uint8_t ownOptions;
    uint8_t dirty;
    int32_t position;
    uint8_t reserved5[4];
};
static_assert(sizeof(GameEntry) == kRecordSize);
static_assert(offsetof(GameEntry, description) == 12 && offsetof(GameEntry, parent) == 76 &&
              offsetof(GameEntry, extension) == 88 && offsetof(GameEntry, flags) == 96 &&
              offsetof(GameEntry, kind) == 98 && offsetof(GameEntry, optionValues) == 100 &&
              offsetof(GameEntry, ownOptions) == 230 && offsetof(GameEntry, dirty) == 231 &&
              offsetof(GameEntry, position) == 232);

enum GameClass : int {
    kClassNormal = 0,
    kClassRight = 1,
    kClassLeft = 2,
    kClassNoRotate = 3,
    kClassDisabled = 4
};

inline int gameClass(const GameEntry& e) {
    return e.flags & 7;
}
inline int gameList(const GameEntry& e) {
    return (e.flags >> 4) & 7;
}
inline void setGameClass(GameEntry& e, int c) {
    e.flags = static_cast<uint8_t>((e.flags & ~7) | (c & 7));
}
inline void setGameList(GameEntry& e, int l) {
    e.flags = static_cast<uint8_t>((e.flags & ~0x70) | ((l & 7) << 4));
}
// The column of the class counts a class falls in (1 to 3), 0 for none.
int classColumn(int gameClass);
// A game of the class is shown in the display mode (0 all, 1 class 0,
// 2 classes 1 to 3, 3 class 4).
bool classFits(int gameClass, int displayMode);

// The file form, field by field, little-endian.
void encodeEntry(const GameEntry& e, unsigned char out[kRecordSize]);
void decodeEntry(const unsigned char in[kRecordSize], GameEntry& e);
extern const unsigned char kCatalogueHeader[kHeaderSize]; // "RMS32BIT5", 0x02

// The view in memory.
extern std::vector<GameEntry> gameCatalogue; // as many as the view holds
extern int catalogueCount;
extern int listCursor;
// The information list of MAME ("mameinfo.lst"), for the filters.
extern TextList gameInfoList;

std::string catalogueFileName(); // of the current emulator
// Its names file, beside it: whole names its records cannot hold.
std::string wholeNamesFileName();
// A game's whole name and parent: those of the names file for a record of
// the catalogue file last read or written, else its fields.
std::string gameName(const GameEntry& g);
std::string gameParent(const GameEntry& g);
// True for a MAME record that holds an alias whose whole name is not known
// (its names file missing or damaged): no set of MAME is called so, and
// another of the same beginning may be; it is not started under the alias.
bool wholeNameLost(const GameEntry& g);
// Reads the current emulator's names file for its catalogue file of that
// many records, checked against the catalogue file that stands; an unsound
// one, or one of another catalogue, leaves the records' fields.
void loadWholeNames(uint32_t records);
// The bytes of the names file of that catalogue file (header and records),
// its count and check taken from it.
std::string wholeNamesOf(const std::string& catalogueFile, const std::vector<WholeName>& names);
// Its message when the found list cannot be allocated (printed by it).
extern const char* const kGameListMemoryFailure;
// Builds or reloads the current emulator's catalogue and loads its view.
// Returns the number of records in the catalogue file, -1 out of memory.
int buildCatalogue(int& count, int displayMode, int lastGame, bool ignoreInstantStart = false);
int mergeFoundList(std::vector<FoundFile>& list, const TextList& names, const TextList& clones);
int writeCatalogueFile(const std::vector<FoundFile>& list, const TextList& neogeo);
// Upper-cases the first letter and every letter after a blank.
void capitalise(char* text);

// Catalogue file counting and conversion.
int countCatalogueFile(const char* fileName);
// Every game of the current emulator's catalogue, in all its custom lists.
int emulatorGameCount();
void convertCatalogueFiles();

// ---- the view ----

// Which records of the catalogue file a view of display mode `mode` takes,
// before what `arcadeonly`, `hidemature` and `category` leave out.
struct ViewRule {
    int list = 0, mode = 0;
    bool copies = false, filters = false;
};
ViewRule currentViewRule(int mode);
bool viewTakes(const GameEntry& g, const ViewRule& rule);
// The same for a game whose name the caller has made already.
bool viewTakes(const GameEntry& g, const ViewRule& rule, const std::string& name);
void loadView(int displayMode);
void writeBack(int n);
// The view of the same list and mode loaded anew from its top, the changes
// written back first (what the settings hide, or the category, changed).
void loadViewAgain();
void nextCustomList();
void chooseCustomList(int list);
void nextDisplayMode();
void displayModeForOrientation(int orientation);
void cycleGameClass();
void moveGameToList(int list);
void clampView(int rows);
// Rows of the main list on screen (set by the display).
extern int listRows;
// Reads a game's record of the information list into a GameInfo. False when
// the game has none.
bool gameInformation(const char* name, GameInfo& info);
bool passesFilters(const GameInfo& g, int list);
// The remap list of the game at a catalogue index: the emulator's, or its
// ".rmp" file's.
void gameRemapList(int index, char* out);

// ---- random order ----

void seedRandom(uint32_t seed);
uint32_t nextRandom();
extern std::vector<int32_t> randomOrder;
void prepareRandomOrder(int n);
// A cursor position in the current view, or -1 when the view is empty.
int nextRandomGame();
