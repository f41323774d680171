#include "frontend/input/keyboard.h"

#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/pump.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

uint8_t actionStates[kKeyActions];
uint8_t keyStates[kKeyActions];
uint16_t lastPress;
int joystickActions[kJoystickActions];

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

const char* const kActionLabels[kKeyActions] = {
    "Move Up",      "Move Down",     "Page Up",       "Page Down",    "games orient.",
    "games shown",  "Orient.of TLV", "Lock Talvoren", "Random Game",  "Exit Talvoren",
    "Control Menu", "Run Game",      "Game Info",     "Close popups", "Online help",
    "Custom List",  "Screen shot",   "Change emu",    "Change list",  "Emu Menu",
    "Clist Menu",   "Move Up 2",     "Move Down 2",   "Page Up 2",    "Page Down 2"};

const char* const kShiftLabels[kShiftKeys] = {"Shift+Pl b1", "Shift+Pl b2", "Shift+Pl b3",
                                              "Shift+P2 b1", "Shift+P2 b2", "Shift+P2 b3"};

const char* const kJoystickLabels[kJoystickActions / 2] = {
    "Button 1", "Button 2", "Button 3", "Button 4", "Button 5",
    "Button 6", "Button 7", "Button 8", "Select",   "Start"};

// With none of these on a key the cabinet cannot be driven at all (a joystick
// still moves up and down, so each of them alone may go).
const int kLifelines[] = {kp1start, kclosewin, kup, kdown};

bool sameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void setRow(KeyConfigRow& row, const char* label, int minimum, int maximum, int textOffset,
            int value) {
    std::snprintf(row.label, sizeof row.label, "%s", label);
    row.minimum = minimum;
    row.maximum = maximum;
    row.textOffset = textOffset;
    row.value = value;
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
    uint8_t down = (byte & 0x80) ? 0 : 0x80;
    if (down) lastPress = byte;
    for (int i = 0; i < kKeyActions; ++i)
        if (key == settings.keys[i]) keyStates[i] = down;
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
    lastPress = 0;
}

int pollKeyboard() {
    inp::deliverKeys();
    if (vid::takeCloseRequest()) exitAsked = true;
    int any = lastPress;
    for (int i = 0; i < kKeyActions; ++i) {
        actionStates[i] = keyStates[i];
        any |= keyStates[i];
    }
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

// ---- the BIOS keyboard buffer and commands run directly ----

void flushBiosKeyboardBuffer() {
    inp::flushKeyboardBuffer();
}

void stuffEnter() {
    for (int i = 0; i < 2; ++i)
        inp::stuffKeystroke(0x1C, 0x0D);
}

int runCommandDirectly(const char* command, int rets) {
    removeKeyboardHook();
    if (rets != 0) {
        flushBiosKeyboardBuffer();
        stuffEnter();
    }
    int result = inp::runCommandServiced(command);
    flushBiosKeyboardBuffer();
    clearKeyStates();
    installKeyboardHook();
    return result;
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

// ---- configuration-menu rows ----

int actionKeyRows(KeyConfigRow* rows) {
    for (int i = 0; i < kKeyActions; ++i)
        setRow(rows[i], kActionLabels[i], 0, kKeyNames - 1, kBaseScanNames, settings.keys[i]);
    return kKeyActions;
}

int shiftKeyRows(KeyConfigRow* rows) {
    const EmulatorDef& emu = currentEmulator();
    for (int i = 0; i < kShiftKeys; ++i)
        setRow(rows[i], kShiftLabels[i], 0, kKeyNames - 1, kBaseScanNames, emu.shift[i]);
    return kShiftKeys;
}

int joystickRows(KeyConfigRow* rows) {
    setRow(rows[0], "Joy Type", 0, 7, kBaseJoytype, settings.joytype);
    if (settings.joytype == 0) return 1;
    for (int e = 0; e < kJoystickActions; ++e) {
        char label[17];
        std::snprintf(label, sizeof label, "J%d %s", e / 10 + 1, kJoystickLabels[e % 10]);
        // None is text 840 and value -1, the actions follow
        setRow(rows[1 + e], label, -1, kKeyActions - 1, kBaseActions + 1, joystickActions[e]);
    }
    return 1 + kJoystickActions;
}

int saveActionKeyRows(const KeyConfigRow* rows) {
    auto valid = [](int code) { return code >= 0 && code < kKeyNames; };
    bool oneLeft = false;
    for (int k : kLifelines)
        oneLeft = oneLeft || (valid(rows[k].value) ? rows[k].value : settings.keys[k]) != 0;
    int refused = 0;
    for (int i = 0; i < kKeyActions; ++i) {
        int code = rows[i].value;
        bool lifeline =
            std::find(std::begin(kLifelines), std::end(kLifelines), i) != std::end(kLifelines);
        if (!valid(code) || (code == 0 && lifeline && !oneLeft)) {
            ++refused;
            continue;
        }
        settings.keys[i] = static_cast<uint8_t>(code);
    }
    if (!oneLeft) showMessage("Run, Close, Up and Down", "cannot all be None");
    return refused;
}

void saveShiftKeyRows(const KeyConfigRow* rows) {
    EmulatorDef& emu = currentEmulator();
    for (int i = 0; i < kShiftKeys; ++i)
        if (rows[i].value >= 0 && rows[i].value < kKeyNames) emu.shift[i] = rows[i].value;
}

void saveJoystickRows(const KeyConfigRow* rows, int count) {
    if (count > 0) settings.joytype = rows[0].value;
    for (int e = 0; e + 1 < count && e < kJoystickActions; ++e) {
        int action = rows[1 + e].value;
        if (action < 0 || action >= kKeyActions) action = -1;
        joystickActions[e] = action;
        // None is written too, so the file says what the menu showed
        std::snprintf(joystickActionSetting(e), sizeof settings.j1start, "%s",
                      action < 0 ? "None" : actionNames[action]);
    }
}

// ---- cocktail cabinets ----

void cocktailSideSwitch(int d) {
    if (!isYes(settings.cocktailmode)) return;
    int requested = actionStates[d] ? 0 : 1;
    if (requested == settings.playercontrol) return;
    int64_t now = dos::clockTicks();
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

int randomPressed() {
    return settings.playercontrol == 1 ? 0 : actionStates[kp2butt1];
}

void resetCocktailSwitch() {
    hasSwitched = false;
    lastSwitch = 0;
}
