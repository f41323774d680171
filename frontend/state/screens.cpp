/*
 * Keeps the table of screens and moves uiState between them. enterState notes whether a window
 * came from the main list, and returnFromWindow reads that note to pick the screen to go back to.
 */
#include "frontend/state/screens.h"

#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"

UiStateRow uiStates[kUiStates] = {};
bool openedFromMainList[kUiStates] = {};
int optionWindowTarget = kOptionsOfGame;

void registerUiState(int state, const UiStateRow& row) {
    if (state >= 0 && state < kUiStates) uiStates[state] = row;
}

bool stateIsBuilt(int s) {
    return s >= 0 && s < kUiStates && uiStates[s].draw != nullptr;
}

bool enterState(int s, bool fromMainList) {
    if (!stateIsBuilt(s)) return false;
    uiState = s;
    openedFromMainList[s] = fromMainList;
    // Runs last, so an open that enters another state itself has the final say over uiState.
    if (uiStates[s].open) uiStates[s].open();
    return true;
}

void returnFromWindow(int state) {
    bool fromMainList = state >= 0 && state < kUiStates && openedFromMainList[state];
    uiState = fromMainList ? kStateMainList : kStateControlMenu;
    if (!stateIsBuilt(uiState)) uiState = kStateMainList;
}

bool openControlMenu(int game) {
    if (settings.menulocked != 0) return false;
    if (!stateIsBuilt(kStateControlMenu)) return false;
    browse.controlMenuGame = game;
    return enterState(kStateControlMenu);
}
