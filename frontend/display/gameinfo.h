// The "Game Info" window (UI state 8): the game's hardware facts from
// "mameinfo.lst" over its picture, or the "No Info" window.
#pragma once

#include "frontend/catalogue/infolists.h"

#include <string>
#include <vector>

// The game's record as the window shows it: the fields of its
// "mameinfo.lst" record, trimmed and cut to their sizes. False (and the
// record cleared but for its name) when the list holds no record of it.
bool findGameInfo(const char* name, GameInfo& info);

struct InfoRow {
    const char* label;
    std::string value;
};
// The 13 rows of the window.
std::vector<InfoRow> gameInfoRows(const GameInfo& info);

// Draws the window of the game at a catalogue index; `opening` looks up
// its picture and record first.
void showGameInfo(int index, bool opening);
// The close action: back where it was opened from, the emulator's backdrop
// again when the window showed a picture, and the viewers' text emptied.
void closeGameInfo();
void registerGameInfoScreen();
