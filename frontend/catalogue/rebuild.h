// Building the game list again while the menu runs: the one rebuild that
// the menus, the configuration pages and the adding of ROMs call, and the
// command of an emulator's names updater.
#pragma once

#include <string>

struct EmulatorDef;

// Builds the current emulator's catalogue again from the disk (whatever
// `instantstart` says): the view is written back first, the display surface
// is made again, and the list starts at its top (cursor and offset 0). With
// reloadWindow the "Reloading Game List" window is shown meanwhile. A build
// that fails raises its message. Returns the records of the catalogue file,
// negative on failure.
int reloadGameList(bool reloadWindow);

// The message box of a catalogue that could not be built.
void showCatalogueFailure();

// The emulator's names updater (`update`, in the start directory) and its
// command: the program, the emulator's path and its ROM directories, each
// a word of its own. An empty path or ROM directory gives no word. False
// (and no command) when `update` is empty or a word holds a double quote.
bool updateNamesCommand(const EmulatorDef& e, std::string& program, std::string& command);
