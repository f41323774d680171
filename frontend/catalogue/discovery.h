// ROM file discovery: the files, directories and zip archives of the current
// emulator that are on disk.
#pragma once

#include "frontend/files/search.h"

#include <string>
#include <vector>

// One search of the found list: a pattern with its directory, what it
// looks for and the kind of what it finds.
struct FoundSearch {
    std::string pattern;
    unsigned attrib;
    uint8_t kind;
};
// The searches of the current emulator's found list, in order (none for a
// single-game emulator).
std::vector<FoundSearch> foundListSearches();
// Pattern files, directories and zips of the current emulator, then those
// of its ROM directories, as many as there are (never the emulator's
// program nor its directory). Call with the emulator's directory current.
// Returns the count.
int buildFoundList(std::vector<FoundFile>& list);
// The found list in one order whatever order the disk returned the files in: by name.
void sortFoundList(std::vector<FoundFile>& list);
