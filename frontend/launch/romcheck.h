// The ROM check: the emulator verifies the current game's ROM and sample
// files, and the answer is shown in a scrollable window (UI state 10).
#pragma once

#include <string>

struct GameEntry;

// The report for the display: each line of the report file cut at its first
// character outside 32 to 126 and ended with "^", while it fits in
// `capacity` bytes (the first line that does not fit ends it).
std::string romReportText(const std::string& report, size_t capacity);
constexpr size_t kRomReportCapacity = 65535;

// Builds the report of the game and opens the ROM check window. False (and
// nothing shown) when the report could not be read.
bool checkGameRoms(const GameEntry& game);
// The window of the last check.
void drawRomCheckWindow();
// The shown report, its wrapped lines and the first one shown.
struct RomCheckView {
    std::string gameName;
    std::string text;
    int lines = 0;
    int firstLine = 0;
};
extern RomCheckView romCheck;

// The ROM check window's row of the UI states.
void registerRomCheckScreen();
// Frees the report (at shutdown).
void freeRomReport();
