/*
 * Gives a command the keyboard for its run, then empties the BIOS buffer and clears the key states
 * before the hook returns, so no leftover keystroke reaches the menu.
 */
#include "frontend/commands/commands.h"

#include "frontend/input/keyboard.h"
#include "platform/input/input.h"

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
