// The LCD panel. Its files are shown once the panel exists.
#pragma once

#include <string>

// The LCD file of a game (in `lcddir`), or the emulator's logo.
void showGameLcd(const char* gameName);
// The `lcdshutdown` file, at a final exit.
void showShutdownLcd();

// Which file the panel was last asked to show, and its name.
enum class LcdShown { Nothing, Logo, Game, Shutdown };
struct LcdState {
    LcdShown shown = LcdShown::Nothing;
    std::string file;
};
extern LcdState lcdState;
