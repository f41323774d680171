// Building the game list again while the menu runs (the one rebuild that
// the menus, the configuration pages and the adding of ROMs call) and
// changing emulator, each with its notices.
#pragma once

// Builds the current emulator's catalogue again from the disk (whatever
// `instantstart` says): the view is written back first, the display surface
// is made again, and the list starts at its top (cursor and offset 0). With
// reloadWindow the "Reloading Game List" window is shown meanwhile. A build
// that fails raises its message. Returns the records of the catalogue file,
// negative on failure.
int reloadGameList(bool reloadWindow);

// The message box of a catalogue that could not be built.
void showCatalogueFailure();

// Makes a slot current (wrapping at both ends): the outgoing view and option
// file are written back, the new emulator's options and catalogue loaded.
// Returns the new slot.
int changeEmulator(int index);

// The option file rewritten in place with the sound device closed
// meanwhile, as around a command. 1 when a new file was made.
int writeOptionFileSoundClosed();
