// The emulator table: slot 0 the built-in MAME definition, slots 1 to 29
// read from "*.app" files of the start directory.
#pragma once

#include "frontend/settings/settings.h"

#include <cstdint>
#include <string>

namespace dos {
struct File;
}

struct EmulatorDef {
    char name[32];
    char path[512];
    char exe[128];
    char infoExe[128];
    char ini[128];
    int32_t writetoini, iniusesequal, iniusesminus;
    char singlegame[128];
    char filepattern[256];
    int32_t directories, zipfiles, needzipext;
    char rompathid[256];
    char incabinetopts[256];
    char defaultoptions[256];
    char configfile[16];
    int32_t optionsasargs, reprogramvga;
    int32_t redirect; // stored inverted: 0 means the output is redirected
    int32_t screenshots, suffixow;
    char gameprefix[32];
    char rompath[128];
    int32_t useextension;
    char singledir[127], zippath[127], pcxdir[127], pngdir[127], flyerdir[127], cabdir[127];
    char sssuffix[8];
    char commentchar[4];
    char backdrop[16];
    char descfile[16];
    int32_t classCounts[kCustomLists][4]; // all, class 0, classes 1 to 3, class 4
    char customListNames[kCustomLists][16];
    char update[16];
    int32_t modexdelay, lowercase;
    char remaplist[512];
    int32_t remaptype, virtualemu, blocktext, lowlevelredir;
    char readmefile[32];
    int32_t shift[6];
    int32_t noremap, remapdelay;
    char clonefile[16];
    int32_t mergedroms, supportsrot;
    char rotleft[16], rotright[16], norot[16];
    char lcdlogo[16];
    char lcddir[128];
};

constexpr int kMameSlot = 0;
extern EmulatorDef emulators[kEmulatorSlots];
extern int emulatorCount;

// The current emulator (`curremu`, brought into the table's range).
EmulatorDef& currentEmulator();
int currentSlot();

// Points the settings that are fields of slot 0 at slot 0. Done once, before
// the settings are loaded.
void bindMameSettings();
void initMameDef();
// Slot 0, then the "*.app" files of the current directory. Returns the count.
int loadEmulatorDefs();
// Reads one ".app" line into a slot (the keyword rule and the values).
void applyEmulatorLine(int slot, const char* line);
// Resolves a path-type value: "@text" literally, else an entry of the
// emulator's configuration file. 1 when out was set, else 0 (out empty).
int lookupEmulatorValue(const char* value, char* out, int capacity, int slot);
// The value part of one configuration line, by the slot's iniusesequal.
void iniLineValue(const char* line, char* out, int capacity, int slot);
// A line of a definition or remap file, cut at the longest line read.
bool readLine(dos::File* f, std::string& line);
// "/" becomes "\\" and a non-empty directory ends with "\\".
void normaliseDirectory(char* dir, int capacity);
