// ROM file discovery: the files, directories and zip archives of the current
// emulator that are on disk.
#pragma once

#include "frontend/files/search.h"

#include <string>

constexpr int kMaxFound = 6000;

// Pattern files, directories and zips of the current emulator, then those
// of its ROM directories (never the emulator's program nor its directory).
// Call with the emulator's directory current.
int buildFoundList(FoundFile* list, int max);
