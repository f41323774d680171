// The current emulator's options: declared in its definition file, read from
// its configuration file or the ".lfg" value file, written back before a run.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxOptions = 65;
// The value texts live at the start of the option texts, below the first
// list of the settings.
constexpr int kMaxTextValues = 650;

struct OptionEntry {
    char key[32];
    int16_t value;
    int32_t written;
    int32_t
        type; // 0 number, 1 text choice, 2 ".000000", 3 text, 4 offset, 5 two decimals, 6 switch
    int32_t def, min, max;
    int32_t found;
    char text[128];      // the definition's text: for optionsasargs the argument pattern
    char valueText[128]; // type 3: the value text, the definition's text until one is read
};

extern OptionEntry options[kMaxOptions];
extern int optionCount;
extern int16_t loadedOptionValues[kMaxOptions];
extern int exeOption; // index of the "exe" entry, or -1
extern int textValueCount;

void loadOptionDefs();
void loadOptionValues();
// Writes the ".lfg" value file. 0 or -1.
int saveOptionValues();
// The ".lfg" file of the current emulator.
std::string valueFileName();
// path+ini (writetoini 1), exe with ".mnu" (2), else "".
std::string optionFileName();
// Rewrites the option file with the current values: in place now, or with
// hand-over as a 'p' text for the resident extension. Returns 1 when a new
// file or text was made, 0 when nothing was rewritten.
int writeOptionFile(bool handOver);

// One entry's value from a configuration line, by its type, kept in range.
void readOptionValue(OptionEntry& o, const std::string& line);
// The value text an entry's line is rewritten with, by its type.
std::string optionValueText(const OptionEntry& o);

// The command line's use of the options.
// Type-6 switches whose value is 0: " -key" (and for MAME "record" and
// "playback" the game name after it).
void appendFlagOptions(std::string& command, bool isMame, const char* gameName);
// One argument of an entry for optionsasargs; empty when it has none.
std::string optionArgument(const OptionEntry& e);
void appendOptionArguments(std::string& command);
