// Process-wide start-up state.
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

// The UI state: which screen the browse loop draws and whose handler gets
// the actions. 0 is the main list, 7 the message box.
constexpr int kStateBrowse = 0;
constexpr int kStateMessage = 7;
extern int uiState;
