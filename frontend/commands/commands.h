// Commands the front-end runs itself: the keyboard hook is taken off for
// their time and the BIOS keyboard buffer answers their questions.
#pragma once

void flushBiosKeyboardBuffer();
// Two Enter keystrokes into the BIOS keyboard buffer.
void stuffEnter();
// Runs a command with the keyboard given back for its time; rets not 0
// answers its questions with two Enter keys. The interpreter's result.
int runCommandDirectly(const char* command, int rets);
