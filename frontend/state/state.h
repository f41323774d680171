// Process-wide state that every subsystem may read: the start directory,
// the title, the kind of start and the UI state.
#pragma once

// The start directory in DOS form with its trailing "\\"; the settings
// file, the log and the per-emulator files live there.
extern char startDirectory[512];
// "Talvoren 2.45", or "Merry Xmas" at Christmas.
extern char titleText[32];
constexpr const char* kVersionTitle = "Talvoren 2.45";

// The program was started in its return form ("~" and the return text).
extern bool returnStart;

// Remembers the current directory as the start directory.
void rememberStartDirectory();

// How the menu ends: a final exit, or an exit that leaves a command to run
// (a game, or the DOS shell: after it the screen goes back to text mode).
enum ExitKind { kFinalExit, kExitToRun, kExitToShell };

// The UI state: which screen the browse loop draws and whose handler gets
// the actions. 3, 4, 15, 19 and 21 are never entered.
enum UiState : int {
    kStateMainList = 0,
    kStateFileMenu = 1,
    kStateAddingRoms = 2,
    kStateOptionWindow = 5,
    kStateHelp = 6,
    kStateMessage = 7,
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
    kStateCategoryMenu = 22, // the categories of catver.ini
    kUiStates = 23
};
constexpr int kStateBrowse = kStateMainList;
extern int uiState;
