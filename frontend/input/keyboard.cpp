/*
 * Key bytes from the installed handler become action states that the rest of the menu reads. The
 * handler writes keyStates and lastPress, and pollKeyboard then replaces every actionStates entry,
 * so presses from joystick, mouse or program code must be added after it and last until the next
 * poll. Joystick setting strings are resolved to action numbers here too, and on cocktail cabinets
 * the polled directions move a cursor and can hand control to the other player.
 */
#include "frontend/input/keyboard.h"
#include "frontend/input/letterkeys.h"

#include "frontend/input/pump.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

uint8_t actionStates[kKeyActions];
uint8_t keyStates[kKeyActions];
uint16_t lastPress;
int joystickActions[kJoystickActions];

// The index is the scan code, so the order is fixed: Q is 16, F12 is 88. Names repeat ("-" is both
// 12 and 74), so a name alone does not identify a key.
const char* const keyNames[kKeyNames] = {
    "None",  "Esc",  "1",      "2",    "3",      "4",      "5",      "6",     "7",      "8",
    "9",     "0",    "-",      "=",    "BkSpc",  "Tab",    "Q",      "W",     "E",      "R",
    "T",     "Y",    "U",      "I",    "O",      "P",      "[",      "]",     "Return", "Ctrl",
    "A",     "S",    "D",      "F",    "G",      "H",      "J",      "K",     "L",      ";",
    "'",     "\xAA", "LShift", "#",    "Z",      "X",      "C",      "V",     "B",      "N",
    "M",     ",",    ".",      "/",    "RShift", "*",      "Alt",    "Space", "CapsLk", "F1",
    "F2",    "F3",   "F4",     "F5",   "F6",     "F7",     "F8",     "F9",    "F10",    "NumLk",
    "ScrLk", "Home", "Up",     "PgUp", "-",      "Left",   "5",      "Right", "+",      "End",
    "Down",  "PgDn", "Ins",    "Del",  "undef.", "undef.", "undef.", "F11",   "F12"};

const char* const actionNames[kActionNames] = {
    "kup",      "kdown",    "kleft",  "kright",   "kp1butt1",  "kp1butt2", "kp1butt3",
    "klock",    "kp2butt1", "kexit",  "kp2start", "kp1start",  "kcoin1",   "kclosewin",
    "kp2butt3", "kp2butt2", "ksshot", "knxtemu",  "knxtclist", "kemulist", "kcustlist",
    "k2up",     "k2down",   "k2left", "k2right",  "None"};

namespace {

bool sameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool exitAsked = false;
bool hasSwitched = false;
int64_t lastSwitch = 0;

} // namespace

char* joystickActionSetting(int entry) {
    Settings& s = settings;
    bool second = entry >= kJoystickActions / 2;
    int i = entry % (kJoystickActions / 2);
    if (i < 8) return second ? s.j2but[i] : s.j1but[i];
    if (i == 8) return second ? s.j2select : s.j1select;
    return second ? s.j2start : s.j1start;
}

// ---- the handler ----

void keyboardHandler(uint8_t byte) {
    int key = byte & 0x7F;
    // Bit 7 marks a release: 1Eh presses key 30 (A) and 9Eh releases it. The loop below has no
    // early exit, so one key drives every action bound to it.
    uint8_t down = (byte & 0x80) ? 0 : 0x80;
    if (down) lastPress = byte;
    for (int i = 0; i < kKeyActions; ++i)
        if (key == settings.keys[i]) keyStates[i] = down;
    letterKeyEvent(key, down);
}

void installKeyboardHook() {
    inp::installKeyHandler(keyboardHandler);
    // keys already waiting (the one that ended the game, still held) reach
    // the handler now: they were down before the menu's first poll
    inp::deliverKeys();
    restartInputQueue();
}

void removeKeyboardHook() {
    inp::removeKeyHandler();
}

void clearKeyStates() {
    std::memset(keyStates, 0, sizeof keyStates);
    clearLetterKeys();
    lastPress = 0;
    // a press a wait's poll queued is forgotten with the keys (the button
    // that stopped a run must not act again at the next pass)
    dropQueuedPresses();
}

int pollKeyboard() {
    inp::deliverKeys();
    // Set but not cleared here, so a poll without a new request keeps an earlier one until
    // takeFinalExitRequest takes it.
    if (vid::takeCloseRequest()) exitAsked = true;
    // Starting from lastPress lets a key bound to no action still count as input.
    int any = lastPress;
    for (int i = 0; i < kKeyActions; ++i) {
        actionStates[i] = keyStates[i];
        any |= keyStates[i];
    }
    any |= pollLetterKeys();
    lastPress = 0;
    return any;
}

bool takeFinalExitRequest() {
    bool asked = exitAsked;
    exitAsked = false;
    return asked;
}

bool finalExitAsked() {
    return exitAsked;
}

// ---- names ----

void resolveJoystickActions() {
    for (int e = 0; e < kJoystickActions; ++e) {
        joystickActions[e] = -1;
        for (int a = 0; a < kKeyActions; ++a)
            if (sameNoCase(joystickActionSetting(e), actionNames[a])) {
                joystickActions[e] = a;
                break;
            }
        // Letter names resolve to 25 and 26, past the end of actionStates, so the value must be
        // tested before it is used as an index there. "None" is in neither search and stays -1.
        for (int c = 0; c < kLetterControls; ++c)
            if (sameNoCase(joystickActionSetting(e), letterActionNames[c]))
                joystickActions[e] = kLetterActionFirst + c;
    }
}

void fillKeyNameTexts() {
    // by hand: "," is a key name, so no comma list can hold them
    for (int i = 0; i < kKeyNames; ++i)
        std::snprintf(optionTexts[kBaseScanNames + i], kOptionTextSize, "%s", keyNames[i]);
}

bool loadScriptedInput() {
    std::string error;
    if (inp::loadScriptFromEnvironment(keyNames, kKeyNames, error) == 0) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// ---- cocktail cabinets ----

void cocktailSideSwitch(int d) {
    if (!isYes(settings.cocktailmode)) return;
    // d is a player 1 direction even when player 2 moved: if that state is clear, the move came
    // from player 2. With both held, player 1 wins.
    int requested = actionStates[d] ? 0 : 1;
    if (requested == settings.playercontrol) return;
    int64_t now = dos::clockTicks();
    // The first switch after a reset ignores the delay. With a delay of 2 and 18 ticks per unit, a
    // request 35 ticks after the last switch is refused and one at 36 is allowed.
    if (hasSwitched && settings.cocktaildelay != 0 &&
        (now - lastSwitch) / usableTicks() < settings.cocktaildelay)
        return;
    settings.flipx = settings.flipx ? 0 : 1;
    settings.flipy = settings.flipy ? 0 : 1;
    settings.playercontrol = requested;
    hasSwitched = true;
    lastSwitch = now;
}

void cocktailMove(int& cursor, int page) {
    for (int p = 0; p < 2; ++p) {
        // Player 2's directions are actions 21 to 24, in the same order as 0 to 3. Steps of both
        // players add up, and the cursor is not kept in range here.
        int up = 21 * p, down = up + 1, left = up + 2, right = up + 3;
        if (actionStates[down]) {
            ++cursor;
            cocktailSideSwitch(1);
        }
        if (actionStates[up]) {
            --cursor;
            cocktailSideSwitch(0);
        }
        if (actionStates[left]) {
            cursor -= page;
            cocktailSideSwitch(2);
        }
        if (actionStates[right]) {
            cursor += page;
            cocktailSideSwitch(3);
        }
    }
}

int runAction(int playerControl) {
    return playerControl == 1 ? kp2butt1 : kp1start;
}

int runPressed() {
    return actionStates[runAction(settings.playercontrol)];
}

void requestRun() {
    actionStates[runAction(settings.playercontrol)] = 1;
}

// kp2butt1 is the run action on player 2's side, so there it must not also mean random.
int randomPressed() {
    return settings.playercontrol == 1 ? 0 : actionStates[kp2butt1];
}

void resetCocktailSwitch() {
    hasSwitched = false;
    lastSwitch = 0;
}
