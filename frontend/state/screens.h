// The table of the browse loop's screens. Each screen module registers its
// own row (its drawing, its handler, its close); a state without a row is
// not built and is never entered.
#pragma once

#include "frontend/state/state.h"

struct UiStateRow {
    void (*draw)();              // the state's screen (its window, or the whole screen)
    void (*handle)();            // its input handler; none for states without one
    void (*close)();             // its close action; none: back to the main list
    bool overMainScreen = false; // the main screen is drawn first, behind it
    void (*open)() = nullptr;    // when the state is entered (a window closing back to it is not)
};
extern UiStateRow uiStates[kUiStates];

// Puts a screen's row in the table (a later row replaces an earlier one).
void registerUiState(int state, const UiStateRow& row);

bool stateIsBuilt(int state);
// Enters a state and runs its open; false (and nothing changes) when its
// screen is not built. A window entered here returns to the control menu
// when it closes, unless it was opened from the main list.
bool enterState(int state, bool fromMainList = false);
// The window was opened from the main list (its close goes back there).
extern bool openedFromMainList[kUiStates];
// Closes a window: back to the main list or to the control menu, by where
// it was opened from.
void returnFromWindow(int state);

// Every way into the control menu goes here; `menulocked` keeps it shut.
bool openControlMenu(int game);

// What the option window (5) edits, as the control menu or the page list
// opened it.
enum OptionTarget : int { kOptionsOfGame, kOptionsDefault, kOptionsOfPage };
extern int optionWindowTarget;
