// The browse loop: one pass per tick of the process clock, drawing the
// screen of the current UI state, reading the player's actions and handing
// them to the state's handler, until the player leaves the menu or something
// is handed to the launcher.
#pragma once

#include "frontend/startup/actions.h"
#include "frontend/startup/startup.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"

#include <cstdint>
#include <string>

// `information`, as its memory value less the option base.
enum InformationForm : int {
    kInfoGames = 0,
    kInfoGamesTotal = 1,
    kInfoFull = 2,
    kInfoShotOnly = 3,
    kInfoShotName = 4
};
int informationForm();

// Copies of the settings the watchers follow, taken at start-up.
struct WatchedSettings {
    int32_t fontsize, scheme, transparent, scaletofit, shotposition, screentint, arcade_h, arcade_v,
        mousetype, mousesensx, mousesensy, joytype, shifton, scanlines, vga640x480;
    int32_t mainwidth; // the active width setting ("Main Width")
};
WatchedSettings watchSettings();

// Makes the loop ready (every first-pass flag set, the idle clock started).
void prepareLoop();
// One pass of the loop.
void browsePass();
// Passes until the loop end is requested; the exit kind.
ExitKind runBrowseLoop();

// Every screen module's row, the main list and the message box first.
void registerScreens();
// The main list's row.
void registerMainListScreen();
// The main list's handler.
void mainListHandler();
// Turns the menu one step (0 -> 1 -> 2 -> 0).
void turnMenu();
// Makes an emulator current (changeEmulator) and lays the menu out for it.
void switchEmulator(int slot);
