// The LCD panel. Its files are shown once the panel exists.
#pragma once

// The LCD file of a game (in `lcddir`), or the emulator's logo.
void showGameLcd(const char* gameName);
