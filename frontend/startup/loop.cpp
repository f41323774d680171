#include "frontend/startup/loop.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/display/output.h"
#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/video.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/input/filter.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "frontend/input/pump.h"
#include "frontend/launch/launch.h"
#include "frontend/launch/reload.h"
#include "frontend/lcd/lcd.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/startup/configpages.h"
#include "frontend/startup/letterjump.h"
#include "frontend/startup/mainscreen.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

WatchedSettings watched;

bool anyDown(const uint8_t* states) {
    for (int a = 0; a < kKeyActions; ++a)
        if (states[a]) return true;
    return false;
}

bool directionHeld(const uint8_t* states) {
    for (int a = 0; a < kKeyActions; ++a)
        if (states[a] && isDirection(a)) return true;
    return false;
}

// The picture of the cursor's game follows the cursor once it stops.
void followCursorPicture() {
    int slot = currentSlot();
    int32_t& lastgame = settings.lastgame[slot];
    int form = informationForm();
    bool shotScreen = form == kInfoShotOnly || form == kInfoShotName;
    if (currentEmulator().screenshots != 0 && isYes(settings.showshot) &&
        (!browse.lastActionMoved || shotScreen)) {
        if (listCursor < 0 || listCursor >= catalogueCount) {
            if (browse.pictureName != kBackdropShown) {
                showBackdropPicture();
                browse.pictureName = kBackdropShown;
                browse.pictureChanged = true;
            }
        } else if (listCursor != lastgame) {
            if (showCursorPicture(listCursor)) {
                browse.pictureName = gameCatalogue[listCursor].name;
                browse.pictureChanged = true;
            }
        }
        lastgame = listCursor;
    }
    if (!browse.lastActionMoved) lastgame = listCursor;
}

// The text layout and the glyph tables for the current font size, mode,
// scheme and orientation.
void rebuildLayout() {
    computeLayout();
    freeGlyphTables();
    allocGlyphTables();
    loadFont();
}

int32_t mainWidthSetting() {
    return textGeometry.widthSetting ? *textGeometry.widthSetting : 0;
}

bool changed(int32_t& copy, int32_t now) {
    if (copy == now) return false;
    copy = now;
    return true;
}

// Settings changed by a menu take effect here.
void runWatchers() {
    int slot = currentSlot();
    if (changed(watched.transparent, settings.transparent)) browse.pictureChanged = true;
    bool scale = changed(watched.scaletofit, settings.scaletofit);
    bool position = changed(watched.shotposition, settings.shotposition);
    bool tint = changed(watched.screentint, settings.screentint);
    if (scale || position || tint) settings.lastgame[slot] = -1;
    bool h = changed(watched.arcade_h, settings.arcade_h);
    if (changed(watched.arcade_v, settings.arcade_v) || h) writeArcadeTotals();
    if (changed(watched.mousetype, settings.mousetype)) configPageSettingChanged(kPageMouse);
    bool sx = changed(watched.mousesensx, settings.mousesensx);
    if ((changed(watched.mousesensy, settings.mousesensy) || sx) && mouse.found) setMouseRange();
    // the joystick is detected again when its configuration page closes
    // (detectJoystick), once, not at every pass that sees a changed type
    if (changed(watched.joytype, settings.joytype)) configPageSettingChanged(kPageJoystick);
    if (changed(watched.vga640x480, settings.vga640x480)) {
        computeLayout();
        freeSurfaces();
        allocateSurfaces();
        setVideoMode();
        initialiseText();
        loadFont();
        clampView(listRows);
        // the new backdrop layer is empty: the backdrop until the game's picture comes
        showBackdropPicture();
        browse.pictureName = kBackdropShown;
        settings.lastgame[slot] = -1;
        browse.pictureChanged = true; // the mode set loaded the standard palette
        if (mouse.found) setMouseRange();
        watched.mainwidth = mainWidthSetting();
        configPageSettingChanged(kPageDisplay); // its items depend on the mode
    }
    if (changed(watched.mainwidth, mainWidthSetting())) {
        computeLayout();
        clampView(listRows);
    }
    if (changed(watched.shifton, settings.shifton)) configPageSettingChanged(kPageShiftKeys);
    if (changed(watched.scanlines, settings.scanlines)) {
        if (settings.vga640x480 == 0) {
            setVideoMode();
            browse.pictureChanged = true; // the mode set loaded the standard palette
        }
        settings.lastgame[slot] = -1;
    }
}

void layoutWatchers() {
    bool size = changed(watched.fontsize, settings.fontsize);
    bool scheme = changed(watched.scheme, settings.scheme);
    if ((size && settings.vga640x480 != 0) || scheme) {
        rebuildLayout();
        clampView(listRows);
    }
}

bool automaticRunWanted() {
    int32_t mode = settings.startlastgame - kBaseStartlastgame;
    return mode == 2 || (mode == 1 && settings.runstate == 1);
}

// Close and exit. True when the state was left (steps 18 to 20 are skipped).
bool closeOrExit() {
    const uint8_t* a = browse.actions;
    int s = uiState;
    // a locked cabinet with `lockexit` is not left: the owner unlocks it first
    const bool exitLocked = settings.menulocked != 0 && isYes(settings.lockexit);
    if (takeFinalExitRequest() && !exitLocked) { // the window's close button, in any state
        browse.endRequested = true;
        browse.exitKind = kFinalExit;
        return true;
    }
    if (s == kStateMainList || s == kStateAddingRoms) {
        if (a[kexit] && !exitLocked) {
            browse.endRequested = true;
            browse.exitKind = kFinalExit;
            return true;
        }
        return false;
    }
    if (!a[kp2start] && !a[kclosewin]) return false;
    if (uiStates[s].close)
        uiStates[s].close();
    else
        uiState = kStateMainList;
    return true;
}

// What the screen shows depends on these; an idle menu whose screen cannot
// have changed is not drawn again (the last frame stays on the screen).
struct ScreenKey {
    int state, cursor, offset, count, slot, list, mode, orientation, locked, information, hires,
        fontsize, scheme, pointerX, pointerY;
    std::string picture, fps;
    bool operator==(const ScreenKey&) const = default;
};

ScreenKey screenKey() {
    int slot = currentSlot();
    return {uiState,
            listCursor,
            settings.offset[slot],
            catalogueCount,
            slot,
            usableLastcustom(slot) + kCustomLists * settings.playview,
            usableDisprot(slot),
            usableOrientation(slot),
            settings.menulocked,
            settings.information,
            settings.vga640x480,
            settings.fontsize,
            settings.scheme,
            pointerX,
            pointerY,
            browse.pictureName,
            browse.fpsText};
}

// Redraw on the first pass, for a second after any input (a window's glow
// and its opening run out then), whenever what the screen shows changed,
// and once a second in any case (a host window that was covered gets its
// picture back). The snow of an idle menu falls over the last frame.
bool frameMayChange() {
    static ScreenKey drawn;
    static int64_t drawnAt = 0;
    ScreenKey now = screenKey();
    int64_t clock = dos::clockTicks();
    bool redraw = browse.firstPass || redrawRequested || browse.pictureChanged || !(now == drawn) ||
                  clock - browse.idleClock < usableTicks() || clock - drawnAt >= usableTicks();
    drawn = now;
    if (redraw) drawnAt = clock;
    return redraw;
}

// Input resets the idle clock; after a jukebox return the first input
// gives "savertime" back its value from the settings.
void inputSeen(int input) {
    if (!input) return;
    browse.idleClock = dos::clockTicks();
    if (startup.saverTimeLent) {
        settings.savertime = startup.savedSaverTime;
        startup.saverTimeLent = false;
        browse.saverTimeBack = true;
    }
}

void pace() {
    if (dos::clockTicks() != browse.passClock) return;
    updateSound();
    dos::waitClockChange();
}

} // namespace

int informationForm() {
    return usableOption(settings.information, kBaseInformation, 5);
}

WatchedSettings watchSettings() {
    const Settings& s = settings;
    return {s.fontsize, s.scheme,    s.transparent, s.scaletofit,      s.shotposition, s.screentint,
            s.arcade_h, s.arcade_v,  s.mousetype,   s.mousesensx,      s.mousesensy,   s.joytype,
            s.shifton,  s.scanlines, s.vga640x480,  mainWidthSetting()};
}

void switchEmulator(int slot) {
    settings.playview = 0; // the new emulator shows its custom list
    changeEmulator(slot);
    currentPlayHistory(); // read with the catalogue, never while the menu runs
    rebuildLayout();      // the emulator has its own orientation
    clampView(listRows);
}

void turnMenu() {
    int slot = currentSlot();
    settings.orientation[slot] = (usableOrientation(slot) + 1) % 3;
    rebuildLayout();
    settings.offset[slot] = turnedOffset(settings.offset[slot], listCursor, listRows);
    displayModeForOrientation(settings.orientation[slot]);
    if (isYes(settings.uselastshot) && listCursor >= 0 && listCursor < catalogueCount &&
        browse.pictureName == gameCatalogue[listCursor].name) {
        // a picture turned with the menu is laid out again for the new turn
        if (isYes(settings.rotatepic)) settings.lastgame[slot] = -1;
        return;
    }
    showBackdropPicture();
    browse.pictureName = kBackdropShown;
    browse.pictureChanged = true;
    showGameLcd(nullptr);
}

namespace {

void launchFromMainList() {
    if (catalogueCount > 0 && listCursor >= 0 && listCursor < catalogueCount) {
        const GameEntry& g = gameCatalogue[listCursor];
        std::vector<int16_t> menuValues;
        if (g.ownOptions) {
            for (int i = 0; i < optionCount; ++i) {
                menuValues.push_back(options[i].value);
                options[i].value = g.optionValues[i];
            }
        }
        LaunchResult r = launchGame(listCursor, catalogueCount, false, browse.autoRun);
        for (size_t i = 0; i < menuValues.size(); ++i)
            options[i].value = menuValues[i];
        if (r == kLaunchHandedOver) {
            notePlayerStart(gameName(g).c_str());
            browse.endRequested = true;
            browse.exitKind = kExitToRun;
            settings.runstate = 1;
        }
        return;
    }
    launchGame(listCursor, catalogueCount, false);
}

void nextEmulator() {
    switchEmulator(currentSlot() + 1);
}

bool randomGame() {
    writeBack(catalogueCount);
    int pick = nextRandomGame();
    if (pick < 0) return false;
    listCursor = pick;
    settings.offset[currentSlot()] = 0;
    clampView(listRows);
    browse.randomRun = true;
    return true;
}

} // namespace

// The main list marks what it opens: its close comes back here. False when
// the state has no screen: nothing was opened.
static bool openFromMainList(int state) {
    return enterState(state, true);
}

void mainListHandler() {
    const EmulatorDef& e = currentEmulator();
    MainListContext c;
    c.playerControl = settings.playercontrol == 1 ? 1 : 0;
    c.isMame = currentSlot() == kMameSlot;
    c.count = catalogueCount;
    c.emulators = emulatorCount;
    c.locked = settings.menulocked != 0;
    c.supportsRotation = e.supportsrot != 0;
    c.fullInformation = informationForm() == kInfoFull;
    for (int i = 0; i < 3; ++i)
        c.buttonOn[i] = isYes(settings.button[i]);
    if (letterJump()) return;
    MainListAction action = chooseMainListAction(browse.actions, c);
    // A direction still held counts as scrolling on the passes its repeat
    // is held back (the polled states, before the filter); a pass with no
    // direction down lets the picture follow the cursor again.
    browse.lastActionMoved =
        action == kMainMove ||
        (action == kMainNone && (directionHeld(actionStates) || letterControlHeld()));
    if (action == kMainNone) return;
    // only an action carried out forgets the last run (a key whose screen
    // is not there, a move at the end of the list do nothing)
    bool done = true;
    switch (action) {
    case kMainRun:
        launchFromMainList();
        done = false;
        break;
    case kMainGameInfo:
        done = openFromMainList(kStateGameInfo);
        break;
    case kMainRandom:
        done = randomGame();
        break;
    case kMainNextEmulator:
        nextEmulator();
        break;
    case kMainNextCustomList:
        nextCustomList();
        clampView(listRows);
        break;
    case kMainCustomListChoice:
        done = openFromMainList(kStateCustomListChoice);
        break;
    case kMainEmulatorMenu:
        done = openFromMainList(kStateEmulatorMenu);
        break;
    case kMainGameCustomList:
        done = openFromMainList(kStateGameCustomList);
        break;
    case kMainCycleClass:
        cycleGameClass();
        break;
    case kMainNextDisplayMode:
        nextDisplayMode();
        clampView(listRows);
        break;
    case kMainTurnMenu:
        turnMenu();
        break;
    case kMainLock:
        settings.menulocked = settings.menulocked != 0 ? 0 : 1;
        break;
    case kMainMove: {
        int cursor = listCursor, offset = settings.offset[currentSlot()];
        moveMainListCursor(browse.actions);
        clampView(listRows);
        done = listCursor != cursor || settings.offset[currentSlot()] != offset;
        break;
    }
    case kMainNone:
        done = false;
        break;
    }
    if (done) settings.runstate = 0;
}

// The main list, and over it the letter of a letter jump.
static void drawMainListState() {
    drawMainScreen();
    drawLetterOverlay();
}

void registerMainListScreen() {
    registerUiState(kStateMainList, {drawMainListState, mainListHandler, nullptr});
}

void prepareLoop() {
    registerScreens();
    browse = BrowseLoop();
    resetLetterJump();
    uiState = kStateMainList;
    browse.pictureName =
        listCursor >= 0 && listCursor < catalogueCount ? gameCatalogue[listCursor].name : "";
    watched = watchSettings();
    prepareSavers();
    clampView(listRows);
    browse.idleClock = dos::clockTicks();
}

void browsePass() {
    bool normalStart = !returnStart;
    // a file the player's choices live in that could not be written is told once
    if (std::string failed[2];
        uiState != kStateMessage && uiState != kStateAddingRoms && takeWriteFailure(failed))
        showMessage(failed[0].c_str(), failed[1].c_str());
    // 1. to 5.
    layoutWatchers();
    browse.passClock = dos::clockTicks();
    followCursorPicture();
    bool redraw = frameMayChange();
    if (browse.pictureChanged) composePalette();
    if (browse.clearBeforeDrawing && redraw) clearFrame();
    browse.clearBeforeDrawing = true;
    // 6. to 10.
    if (browse.firstPass && returnStart) checkRunResult(browse.fpsText);
    if (redraw) {
        // a state opens on the first pass that draws it
        browse.opening = uiState != browse.drawnState;
        browse.drawnState = uiState;
        if (uiState == kStateMessage && browse.opening) playSoundEffect(kSoundError);
        if (stateIsBuilt(uiState)) {
            if (uiStates[uiState].overMainScreen) drawMainScreen();
            uiStates[uiState].draw();
        }
        redrawRequested = false;
        browse.pictureChanged = false;
        if (startup.christmas) snowStep();
    }
    bool snowOnly = !redraw && startup.christmas && snowOverLastFrame();
    if (browse.firstPass && normalStart) browse.autoRunPending = automaticRunWanted();
    if ((redraw || snowOnly) && !(browse.autoRunPending && !isYes(settings.showrundialog)))
        showFrame(mouseFound);
    // 11. to 13.
    runWatchers();
    if (browse.firstPass && normalStart && settings.incabinet != 0 && !cabinetPower(true)) beep(3);
    returnStart = false;
    // 14. to 16.
    if (browse.firstPass) holdActionsDownAtStart(browse.filter, keyStates);
    int input = pumpInputForPass();
    std::memcpy(browse.actions, actionStates, kKeyActions);
    // only the option window's wide ranges repeat their buttons
    if (uiState != kStateOptionWindow) browse.buttonsRepeat = false;
    filterActions(browse.filter, browse.actions, settings.autorepeat, browse.buttonsRepeat);
    filterLetterControls(browse.firstPass);
    if (browse.actions[ksshot]) saveScreenShot(); // F12, in any state
    browse.autoRun = browse.autoRunPending;
    if (browse.autoRun) {
        browse.actions[runAction(settings.playercontrol)] = 1;
        browse.autoRunPending = false;
    }
    browse.firstPass = false;
    if (input || anyDown(browse.actions)) inputSeen(true);
    if (browse.randomRun) {
        browse.actions[runAction(settings.playercontrol)] = 1;
        browse.randomRun = false;
    }
    // 17. to 20.
    if (!closeOrExit()) {
        int s = uiState;
        bool helpAllowed = s != kStateAddingRoms && s != kStateHelp && s != kStateMessage &&
                           s != kStateGameInfo && s != kStateRomCheck &&
                           s != kStateEmulatorDocument;
        if (browse.actions[kp2butt3] && helpAllowed && stateIsBuilt(kStateHelp)) {
            browse.helpReturnState = s;
            enterState(kStateHelp);
            browse.clearBeforeDrawing = false;
        } else if (s == kStateMainList && browse.actions[kp2start] && settings.menulocked == 0) {
            openControlMenu(listCursor);
        } else if (uiStates[s].handle) {
            uiStates[s].handle();
        }
    }
    ++browse.passes;
    if (browse.endRequested) return;
    // 21. and 22.
    pace();
    // adding ROMs keeps the cabinet busy: no saver, and the idle time
    // counts from its end
    if (uiState == kStateAddingRoms) browse.idleClock = dos::clockTicks();
    if (saverDue(dos::clockTicks() - browse.idleClock)) {
        int r = runSaver(usableOption(settings.savertype, kBaseSavertype, kSaverTypes));
        if (r == 1) inputSeen(true); // the input that ended it
        if (r == kSaverJukebox) {
            browse.endRequested = true;
            browse.exitKind = kExitToRun;
        }
    }
}

ExitKind runBrowseLoop() {
    while (!browse.endRequested)
        browsePass();
    // the next start shows the game the cursor is on (after a move the
    // picture's bookkeeping left it behind)
    settings.lastgame[currentSlot()] = listCursor;
    return browse.exitKind;
}
