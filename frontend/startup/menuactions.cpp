/*
 * Fills in the browse loop's rows for five UI states: the control menu, the emulator menu, the two
 * custom-list menus and the DOS shell. For the four menus, an open function places the cursor in
 * menuSelections, a draw function paints the window, and a handler moves the cursor by
 * browse.actions and acts once the run action is down. Control menu entries go through
 * runControlEntry, which mostly enters another state. Leaving the program is only requested,
 * through browse.endRequested and browse.exitKind, and the loop's caller does the shutdown.
 */
#include "frontend/startup/menuactions.h"

#include "common/command_block.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/catalogue/rebuild.h"
#include "frontend/commands/commands.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/launch/launch.h"
#include "frontend/launch/reload.h"
#include "frontend/launch/romcheck.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/categorymenu.h"
#include "frontend/startup/loop.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <string>

namespace {

bool runPressedThisPass() {
    return browse.actions[runAction(settings.playercontrol)] != 0;
}

bool viewHasGames() {
    // Counts the games of the view shown, so it can be zero although the emulator has games.
    return catalogueCount > 0;
}

// A window over the control menu shows it behind, unless the main list
// opened the window.
void controlMenuBehind(int state) {
    if (!openedFromMainList[state]) drawControlMenu(false);
}

// ---- the control menu (9) ----

void openControlMenuState() {
    menuSelections.control = 0;
}

void drawControlMenuState() {
    // drawn behind another window too: it opens only as the screen itself
    drawControlMenu(browse.opening && uiState == kStateControlMenu);
}

// The whole menu is shown at once, so n serves as both the entry count and the row count, and the
// first shown row is a local that need not survive the pass.
void controlMenuHandler() {
    bool mame = currentSlot() == kMameSlot;
    ControlEntry shown[kControlEntries];
    int n = controlMenuEntries(mame, shown);
    int first = 0;
    moveListCursor(menuSelections.control, n, first, n, browse.actions);
    if (!runPressedThisPass()) return;
    // The cursor counts shown entries only, so it is turned back into an entry with the same mame
    // flag that built the list. Using it directly as a ControlEntry would go wrong as soon as an
    // entry is left out.
    runControlEntry(controlMenuEntryAt(menuSelections.control, mame));
}

// ---- the emulator menu (11) ----

void openEmulatorMenu() {
    // worked out at every opening: the emulator count or the layout may
    // have changed since the last one
    menuSelections.emulator = currentSlot();
    menuSelections.emulatorFirst = emulatorMenuFirstShown(currentSlot());
}

void drawEmulatorMenuState() {
    controlMenuBehind(kStateEmulatorMenu);
    drawEmulatorMenu(browse.opening);
}

void emulatorMenuHandler() {
    MenuSelections& m = menuSelections;
    moveListCursor(m.emulator, emulatorCount, m.emulatorFirst, emulatorMenuRows(), browse.actions);
    // Picking the emulator already in use does nothing, and the menu stays open.
    if (!runPressedThisPass() || m.emulator == currentSlot()) return;
    // the main list shows the new emulator; a message of its build closes
    // back there
    uiState = kStateMainList;
    switchEmulator(m.emulator);
}

void closeEmulatorMenu() {
    returnFromWindow(kStateEmulatorMenu);
}

// ---- the custom-list menus (13, 14) ----

void openCustomListChoice() {
    // a history view shown: the cursor on its entry after the lists
    menuSelections.customList =
        historyViewShown() ? kCustomLists + settings.playview - 1 : usableLastcustom(currentSlot());
}

// The list the game under the cursor counts in: in a history view its own.
int shownListOfGame() {
    // The bounds test covers an empty view, where no record stands under the cursor; the current
    // slot's list is the answer then.
    if (historyViewShown() && listCursor >= 0 && listCursor < catalogueCount)
        return gameList(gameCatalogue[listCursor]);
    return usableLastcustom(currentSlot());
}

void openGameCustomList() {
    int list = shownListOfGame();
    // Opened from the main list, the cursor starts on the game's own list in any view; opened from
    // the control menu, it does so only in a history view.
    if (openedFromMainList[kStateGameCustomList] && listCursor >= 0 && listCursor < catalogueCount)
        list = gameList(gameCatalogue[listCursor]);
    menuSelections.customList = list;
}

void drawCustomListChoice() {
    controlMenuBehind(kStateCustomListChoice);
    drawCustomListMenu(false, browse.opening);
}

void drawGameCustomList() {
    controlMenuBehind(kStateGameCustomList);
    drawCustomListMenu(true, browse.opening);
}

// Both menus share menuSelections.customList, so each open function has to set it afresh. The
// parameter hides the function gameList in here.
void moveCustomListCursor(bool gameList) {
    int first = 0, n = customListMenuEntries(gameList);
    moveListCursor(menuSelections.customList, n, first, n, browse.actions);
}

void customListChoiceHandler() {
    moveCustomListCursor(false);
    if (!runPressedThisPass()) return;
    int list = menuSelections.customList;
    // Tested before the history range below, so this entry can't be taken for a history view.
    if (list == kCustomListCategoryEntry) {
        // Hands on whether this menu itself was opened from the main list.
        enterState(kStateCategoryMenu, openedFromMainList[kStateCustomListChoice]);
        return;
    }
    if (list >= kCustomLists) {
        // The entry right after the lists is the most played view, and a later one is the recently
        // played view.
        int order = list == kCustomLists ? kMostPlayed : kRecentlyPlayed;
        if (order == settings.playview) return; // the view shown: stays open
        chooseHistoryView(order);
        // The new view may hold fewer games than the old one, so the cursor and scroll position
        // are brought into range before the main list uses them.
        clampView(listRows);
        uiState = kStateMainList;
        return;
    }
    // the list shown stays open, unless a history view or a category is shown
    if (list == usableLastcustom(currentSlot()) && !historyViewShown() && settings.category[0] == 0)
        return;
    chooseCustomList(list);
    clampView(listRows);
    uiState = kStateMainList;
}

void gameCustomListHandler() {
    moveCustomListCursor(true);
    // With no game in the view there is nothing to move, so the run action is ignored and the menu
    // stays open.
    if (!runPressedThisPass() || !viewHasGames()) return;
    int list = menuSelections.customList;
    if (list == shownListOfGame()) {
        uiState = kStateMainList;
        return;
    }
    moveGameToList(list);
    returnFromWindow(kStateGameCustomList);
}

void closeCustomListChoice() {
    returnFromWindow(kStateCustomListChoice);
}

void closeGameCustomList() {
    returnFromWindow(kStateGameCustomList);
}

// ---- the DOS shell (16) ----

void drawShellWindow() {
    showRunningWindow("DOS Shell", "", 18, 0);
}

// An entry whose screen comes with a later part of the menu opens nothing
// until that screen is built.
void openWhenBuilt(int state) {
    enterState(state);
}

} // namespace

void runControlEntry(ControlEntry entry) {
    const int game = browse.controlMenuGame;
    const bool games = viewHasGames();
    switch (entry) {
    case kEntryGameConfig:
        // Tested before anything is changed: otherwise the game would be marked dirty and the
        // target switched for a window that cannot open.
        if (!games || !stateIsBuilt(kStateOptionWindow)) return;
        // The index test guards only this mark; the window opens even when it fails.
        if (game >= 0 && game < catalogueCount) gameCatalogue[game].dirty = 1;
        optionWindowTarget = kOptionsOfGame;
        enterState(kStateOptionWindow);
        return;
    case kEntryGameInfo:
        if (games) openWhenBuilt(kStateGameInfo);
        return;
    case kEntryCheckRoms:
        // Here a bad index ends the whole entry, because the game's record is read below.
        if (!games || !stateIsBuilt(kStateRomCheck) || game < 0 || game >= catalogueCount) return;
        // Shown first because the check runs inside this call, and the loop cannot draw until it
        // returns.
        showTextWindow("Control Menu", gameCatalogue[game].description, "Checking ROMS");
        checkGameRoms(gameCatalogue[game]); // opens the result's window
        return;
    case kEntryEmuInfo:
        openWhenBuilt(kStateEmulatorDocument);
        return;
    case kEntryMoveToList:
        if (games) openWhenBuilt(kStateGameCustomList);
        return;
    case kEntryDisplayList:
        openWhenBuilt(kStateCustomListChoice);
        return;
    case kEntryDefaultConfig:
        if (!stateIsBuilt(kStateOptionWindow)) return;
        optionWindowTarget = kOptionsDefault;
        enterState(kStateOptionWindow);
        return;
    case kEntryTalvorenConfig:
        openWhenBuilt(kStateConfigPages);
        return;
    case kEntryUpdateNames:
        updateGameNames();
        return;
    case kEntryFileMenu:
        openWhenBuilt(kStateFileMenu);
        return;
    case kEntryCentreScreen:
        openWhenBuilt(kStateCentre);
        return;
    case kEntryTestPatterns:
        openWhenBuilt(kStateTestPatterns);
        return;
    case kEntryDosShell:
        startDosShell();
        return;
    case kEntryChangeEmu:
        openWhenBuilt(kStateEmulatorMenu);
        return;
    case kEntryExit:
        browse.endRequested = true;
        browse.exitKind = kFinalExit;
        return;
    // This is the number of entries, which sizes the array in controlMenuHandler. Naming it
    // instead of writing a default lets the compiler warn about a new entry without a case.
    case kControlEntries:
        return;
    }
}

void updateGameNames() {
    const EmulatorDef& e = currentEmulator();
    const NoticeLine line{11, "Updating Game Names", settings.forecolour};
    showNoticeWindow(2, 8, 21, 6, "Control Menu", &line, 1);
    std::string program, command;
    bool runnable = updateNamesCommand(e, program, command);
    // The program's path is looked at only when a command could be built; both failures give the
    // same message.
    if (!runnable || !dos::fileReadable(program.c_str())) {
        char missing[64];
        // The fixed text takes 13 of the 63 usable characters, so a name of up to 50 fits whole
        // and a longer one is cut at the end.
        std::snprintf(missing, sizeof missing, "Can't Find '%s'", e.update);
        showMessage("Error Updating Games", missing);
        return;
    }
    logMessage(1, "Updating the game names: %s", command.c_str());
    // Cleared first so that an error left from earlier is not blamed on the update program.
    dos::criticalErrorClear();
    int result = runCommandDirectly(command.c_str(), 0);
    // Either sign of failure leaves the game list as it is, without a reload.
    if (dos::criticalErrorTest() || result != 0) {
        showReadError();
        return;
    }
    reloadGameList(false);
}

void startDosShell() {
    if (!enterState(kStateDosShell)) return;
    // Drawn and presented here, since the loop is asked to end below and should not be relied on
    // for another pass.
    prepareScreenForWindow();
    drawShellWindow();
    presentScreen();
    // the shell is the user's: no cabinet keys remapped in it
    CommandBlockValues v = commandBlockValues();
    v.noremap = true;
    logMessage(1, "Running - command.com");
    writeCommandBlock(v, "command.com", 0, nullptr, "DOS Shell", false, "");
    browse.endRequested = true;
    // Being other than kFinalExit, this kind keeps shutdown from writing the block that says
    // nothing is to be run, and it makes shutdown set text mode for the shell.
    browse.exitKind = kExitToShell;
}

void registerPopupMenus() {
    UiStateRow control{drawControlMenuState, controlMenuHandler, nullptr, true};
    control.open = openControlMenuState;
    registerUiState(kStateControlMenu, control);
    UiStateRow emulatorMenu{drawEmulatorMenuState, emulatorMenuHandler, closeEmulatorMenu, true};
    emulatorMenu.open = openEmulatorMenu;
    registerUiState(kStateEmulatorMenu, emulatorMenu);
    UiStateRow choice{drawCustomListChoice, customListChoiceHandler, closeCustomListChoice, true};
    choice.open = openCustomListChoice;
    registerUiState(kStateCustomListChoice, choice);
    UiStateRow gameList{drawGameCustomList, gameCustomListHandler, closeGameCustomList, true};
    gameList.open = openGameCustomList;
    registerUiState(kStateGameCustomList, gameList);
    // No handler and no close function: startDosShell requests the end of the loop in the same
    // call that enters this state.
    registerUiState(kStateDosShell, {drawShellWindow, nullptr, nullptr, false});
}
