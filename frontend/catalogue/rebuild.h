// The command of an emulator's names updater, which builds the game list
// again.
#pragma once

#include <string>

struct EmulatorDef;

// The emulator's names updater (`update`, in the start directory) and its
// command: the program, the emulator's path and its ROM directories, each
// a word of its own. An empty path or ROM directory gives no word. False
// (and no command) when `update` is empty or a word holds a double quote.
bool updateNamesCommand(const EmulatorDef& e, std::string& program, std::string& command);
