// The LCD panel on a serial port: it shows the logo while the menu runs, a
// game's own text when the game starts and a last text at shutdown. The
// panel's command set is not known here: ".lcd" files carry its control
// bytes and pauses as tags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The LCD file of a game (in `lcddir`), or with a null name the emulator's
// logo (its `lcdlogo`, then the built-in definition's, then "tlv.lcd").
void showGameLcd(const char* gameName);
// The `lcdshutdown` file, at a final exit.
void showShutdownLcd();

// Which file the panel was last asked to show, and its name; asked for even
// when there is no panel.
enum class LcdShown { Nothing, Logo, Game, Shutdown };
struct LcdState {
    LcdShown shown = LcdShown::Nothing;
    std::string file;
};
extern LcdState lcdState;

// What a line of an ".lcd" file sends: bytes, and pauses in milliseconds.
struct LcdStep {
    bool pause = false;
    uint8_t byte = 0;
    int32_t ms = 0;
};
// One line, its line end removed.
void readLcdLine(std::string_view line, std::vector<LcdStep>& steps);
// Reads a file line by line (4095 characters at most each; empty lines
// skipped) and hands the steps of each line to `each`. False when it cannot
// be opened.
bool readLcdFile(const char* dosPath, const std::function<void(const std::vector<LcdStep>&)>& each);
// A name that stays in its directory: no "\\", "/", ":" or "..".
bool lcdNameAllowed(std::string_view name);

// Forgets the panel's port, as at a new start: it is opened again and a
// failure to open it is logged again.
void resetLcdPanel();
