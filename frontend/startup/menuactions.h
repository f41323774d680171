// What the popup menus do: the control menu's entries, the emulator menu,
// the custom-list menus, "Update Game Names" and the DOS shell, as UI
// states of the browse loop (their drawing is frontend/display/menudrawing.h).
#pragma once

#include "frontend/display/menudrawing.h"

// Carries out a control menu entry (the run action on it).
void runControlEntry(ControlEntry entry);
// "Update Game Names": the emulator's update program, then the game list
// built again from the disk.
void updateGameNames();
// Hands "command.com" to the launcher; the loop ends for the shell.
void startDosShell();

// The rows of states 9, 11, 13, 14 and 16.
void registerPopupMenus();
