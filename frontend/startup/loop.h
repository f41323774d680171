// The browse loop: one pass per tick of the process clock, drawing the
// screen of the current UI state, reading the player's actions and handing
// them to the state's handler, until the player leaves the menu or something
// is handed to the launcher.
#pragma once

#include "frontend/startup/actions.h"
#include "frontend/startup/startup.h"
#include "frontend/startup/state.h"

#include <cstdint>
#include <string>

// The screens of the loop (`uiState`; the message box is kStateMessage).
// 3, 4, 15, 19 and 21 are never entered.
enum UiState : int {
    kStateMainList = kStateBrowse,
    kStateFileMenu = 1,
    kStateAddingRoms = 2,
    kStateOptionWindow = 5,
    kStateHelp = 6,
    kStateGameInfo = 8,
    kStateControlMenu = 9,
    kStateRomCheck = 10,
    kStateEmulatorMenu = 11,
    kStateCentre = 12,
    kStateCustomListChoice = 13,
    kStateGameCustomList = 14,
    kStateDosShell = 16,
    kStateTestPatterns = 17,
    kStateEmulatorDocument = 18,
    kStateConfigPages = 20,
    kUiStates = 21
};

// One row of the UI states table. A state whose screen is not built has no
// draw function and is never entered.
struct UiStateRow {
    void (*draw)();   // the whole screen of the state
    void (*handle)(); // its input handler; none for states without one
    void (*close)();  // its close action; none: the loop ends on `kexit`
};
extern UiStateRow uiStates[kUiStates];

// `information`, as its memory value less the option base.
enum InformationForm : int {
    kInfoGames = 0,
    kInfoGamesTotal = 1,
    kInfoFull = 2,
    kInfoShotOnly = 3,
    kInfoShotName = 4
};
int informationForm();

// The loop's flags and values.
struct BrowseLoop {
    bool endRequested = false;
    ExitKind exitKind = kFinalExit;
    bool firstPass = true;
    bool clearBeforeDrawing = true;
    bool pictureChanged = false;
    bool autoRunPending = false;
    bool randomRun = false;
    bool autoRun = false;         // this pass runs the last game for the player
    bool opening = false;         // the state is drawn for the first time since it was entered
    int drawnState = -1;          // the state the last pass drew
    bool lastActionMoved = false; // the main list's last action was a cursor move
    int64_t idleClock = 0, passClock = 0;
    int helpReturnState = kStateMainList;
    int controlMenuGame = 0;
    bool infoFromMainList = false, gameListFromMainList = false, emulatorMenuFromMainList = false,
         listChoiceFromMainList = false;
    std::string pictureName;           // the game whose picture is shown, or "StandardBDrop"
    char fpsText[31] = "";             // the frame rate of the last game run
    uint8_t actions[kKeyActions] = {}; // the filtered states of this pass
    ActionFilter filter;
    bool saverTimeBack = false; // a jukebox return's saver time was given back
    int passes = 0;
};
extern BrowseLoop browse;

// Copies of the settings the watchers follow, taken at start-up.
struct WatchedSettings {
    int32_t fontsize, scheme, transparent, scaletofit, shotposition, screentint, arcade_h, arcade_v,
        mousetype, mousesensx, mousesensy, joytype, shifton, scanlines, vga640x480;
};
WatchedSettings watchSettings();

// Makes the loop ready (every first-pass flag set, the idle clock started).
void prepareLoop();
// One pass of the loop.
void browsePass();
// Passes until the loop end is requested; the exit kind.
ExitKind runBrowseLoop();

// Enters a state; false (and nothing changes) when its screen is not built.
bool enterState(int state);
// Every way into the control menu goes here; `menulocked` keeps it shut.
bool openControlMenu(int game);
// The main list's handler.
void mainListHandler();
// Turns the menu one step (0 -> 1 -> 2 -> 0).
void turnMenu();
