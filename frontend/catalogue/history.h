// The play history of an emulator's games: how often each was started, how
// long it was played and when it was last started. Kept in "NAME.hst" beside
// the catalogue file, replaced whole at the hand-over of a game and at the
// return from it, never touched by the passes of the menu.
//
// The file, little-endian, in the form written now ("TLVHST02"):
//   header 80 bytes: "TLVHST02", record count (u32), next start number
//     (u32), the name of the game handed over and not yet back (64 bytes,
//     NUL-padded, empty when none)
//   records of 80 bytes, sorted by name: name (64 bytes, NUL-padded, upper
//     case, at most 62 characters), starts (u32), seconds played (u32),
//     number of the last start (u32), date of the last start: year (u16),
//     month (u8), day (u8)
// Files of the first form ("TLVHST01") are still read: the same, with a
// header and records of 32 bytes and names of 16 bytes. A name means the
// same game in both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kHistoryHeaderSize = 80;
constexpr int kHistoryRecordSize = 80;
constexpr int kHistoryNameSize = 64;
// The longest name: a whole set name of the catalogue.
constexpr int kHistoryNameLength = 62;
// The first form.
constexpr int kHistoryOldHeaderSize = 32;
constexpr int kHistoryOldRecordSize = 32;
constexpr int kHistoryOldNameSize = 16;
// More machines than any MAME has: a file that claims more is not ours.
constexpr uint32_t kMaxHistoryRecords = 65536;
constexpr long kMaxHistoryFile =
    kHistoryHeaderSize + static_cast<long>(kMaxHistoryRecords) * kHistoryRecordSize;
// The history views show this many games.
constexpr int kHistoryViewGames = 50;

struct PlayRecord {
    char name[kHistoryNameLength + 1] = {};
    uint32_t starts = 0;
    uint32_t seconds = 0;
    uint32_t lastStart = 0; // the number of its last start: larger is later
    uint16_t year = 0;
    uint8_t month = 0, day = 0;
};

struct PlayHistory {
    std::vector<PlayRecord> records; // sorted by name
    uint32_t nextStart = 1;
    std::string running; // handed over, not back yet
};

// The file's bytes, of either form; false (and h emptied) when they are not
// a history file.
bool decodeHistory(const std::string& bytes, PlayHistory& h);
// Always the form of now.
std::string encodeHistory(const PlayHistory& h);

// A game name as the history keeps it: upper case, at most 62 characters of
// letters, digits and the marks a short name may hold ("_-.$~%'@`!(){}^#&");
// empty when the name cannot be kept.
std::string historyName(const char* name);
const PlayRecord* findPlayRecord(const PlayHistory& h, const char* name);
// A start of the game today: one more start, the next start number, the
// date; the game becomes the one running.
void addPlayStart(PlayHistory& h, const char* name, int year, int month, int day);
// The run that was going on came back after this many seconds.
void addPlaySeconds(PlayHistory& h, const char* name, uint32_t seconds);

// "Played: N times, H:MM, last DD/MM/YYYY" (the date as `dateformat` says:
// 0 month first, 1 day first).
std::string playedLine(const PlayRecord& r, int dateformat);

// The names of the views, in order: most time played first (then more
// starts, then the name), or the latest start first. At most `games`.
enum HistoryOrder : int { kMostPlayed = 1, kRecentlyPlayed = 2 };
std::vector<std::string> historyOrder(const PlayHistory& h, int order, int games);

// ---- the current emulator's file ----

// "START\\NAME.hst" of the current emulator.
std::string historyFileName();
// The history of the current emulator, read when another emulator's was held
// (or none yet). A missing or damaged file is an empty history.
PlayHistory& currentPlayHistory();
// Writes it in place of the file (through a temporary file). 0, or -1.
int savePlayHistory();
// Forgets what is held: the next use reads the file again.
void forgetPlayHistory();

// The game the main list handed over; recorded as a start when the menu ends
// for it (a jukebox game is never noted).
void notePlayerStart(const char* name);
// At the exit to run: the noted start goes into the file.
void recordNotedStart();
// At a return start: the seconds the resident helper saw go to the game that
// was running (a jukebox run gets its own line in the log instead).
void recordReturn(bool jukebox, const char* returnText);

// ---- the history views of the main list ----

// "Most Played", "Recently Played".
const char* historyViewName(int order);
// The view the main list shows is one of the two (`playview`).
bool historyViewShown();
// Fills the catalogue view with the games of the history view `playview`,
// in its order, those of the display mode only.
void loadHistoryView(int displayMode);
// The main list shows the view (kMostPlayed, kRecentlyPlayed); the view of
// before is written back first. Choosing the view shown does nothing.
void chooseHistoryView(int order);
// The games a history view would show (at most kHistoryViewGames).
int historyViewGames(int order);
