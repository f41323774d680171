// The main screen: the game list by `information`, its title tab and its
// status line; the background of most states.
#pragma once

#include "frontend/settings/settings.h"

#include <cstdint>
#include <string>
#include <vector>

void drawMainScreen();
// The status line's texts, left to right, each with its colour.
struct StatusPiece {
    std::string text;
    int colour;
};
std::vector<StatusPiece> statusLine(bool hires);

// The picture of a game of the view (kind `altssonmove`); false when none was found.
bool showCursorPicture(int index);
// The emulator's backdrop.
void showBackdropPicture();
// Moves the main list's cursor by the direction actions.
void moveMainListCursor(const uint8_t states[kKeyActions]);
