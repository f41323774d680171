// MAME's information lists: "mame.lst", "clone.lst", "neogeo.lst" and
// "mameinfo.lst", made from MAME's own listing of its games.
#pragma once

#include "frontend/emulators/todaysmame.h"

#include <string>

namespace dos {
struct File;
}

// The working record of one game while a listing is read; also what the
// information window and the filters read back from "mameinfo.lst".
struct GameInfo {
    std::string name, description, parent, resolution, control, year, manufacturer;
    int colours = 16, frequency = 60, vertical = 0, statusGood = 0, vector = 0, players = 1,
        coins = 1, colourDepth = 8, buttons = 0, horizontal = 1;
    // a machine of "-listxml" without ROM or disk entries has none
    int needsFiles = 1;
    int kinds = 0; // what a cabinet may not play (GameKind of categories.h); -listxml only
};

constexpr const char* kListFiles[4] = {"mame.lst", "clone.lst", "neogeo.lst", "mameinfo.lst"};
// Made with the four from today's MAME's "-listxml": "^NAME{" for every
// runnable machine that needs no ROM files (not a device, not a BIOS).
constexpr const char* kRomlessList = "romless.lst";

// Runs the info exe of the built-in MAME definition and writes the four
// lists into the start directory. 1 when they were written, else 0.
int generateInfoLists();
// Forgets a failed free-space check, as a new run of the front-end would.
void resetInfoListState();
// Before MAME's ROM directories are searched: when nothing is known about a
// MAME without "mame.cfg", the lists are made first (once a run).
void learnTodaysMame();
// Forgets a failed attempt of learnTodaysMame, as a new run would.
void resetTodaysMame();

// Where the parsers put each game they have read.
struct GameSink {
    virtual ~GameSink() = default;
    virtual void game(const GameInfo& g) = 0;
};
// The four records of one game (clone and NeoGeo records may be empty).
void formatGameRecords(const GameInfo& g, std::string records[4]);
// The "-listinfo" listing. banner is set when it is MAME's banner instead.
long parseListInfo(dos::File* in, GameSink& sink, bool& banner, bool progress);
// The "-listxml" listing, read as a stream. The elements that no list reads
// are skipped before expat parses the rest, unless skipUnread is false.
long parseListXml(dos::File* in, GameSink& sink, bool skipUnread = true);
