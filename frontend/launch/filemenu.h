// The File Menu: ROM archives from a floppy disk or a USB stick (a mapped
// drive) are added to the emulator, an update of the emulator is unpacked,
// or the disk's UPDATE.BAT is run. UI states 1 (the menu) and 2 (adding).
#pragma once

#include <string>

// 'A' plus `filedrive`.
char fileMenuDrive();
// The archive's destination: the emulator's zippath, singlegame, first
// rompathid entry or path, relative to the path unless absolute; "\\" form
// with a trailing "\\".
std::string romDestination();

void drawFileMenu();
// Item 0 "Add ROMS to ...", 1 "Update ...", 2 "UPDATE.BAT", 3 "Make Screen Shots".
void fileMenuAction(int item);
// One archive a pass while adding (state 2).
void addRomStep();

// The adding state: the archives found and the next one.
struct RomAdding {
    int count = 0;
    int next = 0;
};
extern RomAdding romAdding;
// Frees the archive list (at shutdown).
void freeRomAddingList();

// The rows of states 1 and 2.
void registerFileMenuScreens();
