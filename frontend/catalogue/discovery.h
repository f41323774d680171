// ROM file discovery: the files, directories and zip archives of the current
// emulator that are on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FoundFile {
    char name[64];        // upper case, at most 62 characters
    char parent[64];      // filled by the catalogue build: a set name, whole
    char extension[4];    // up to 3 characters after the short name's '.'
    uint8_t kind;         // 0 by pattern, 1 by directory search, 2 zip; 0x80: clone added
    char description[63]; // the long name without its last extension
    uint8_t nameFound;
    uint8_t vertical, working, vector;
};

enum FoundKind : uint8_t {
    kFoundPattern = 0,
    kFoundDirectory = 1,
    kFoundZip = 2,
    kFoundClone = 0x80
};

// Adds what a DOS search finds, up to max entries in all; 0 without
// searching when the list already holds max.
int findFiles(std::vector<FoundFile>& list, const char* pattern, unsigned attrib, uint8_t kind,
              size_t max = SIZE_MAX);
// The same into an array of max entries holding count.
int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max);
// Pattern files, directories and zips of the current emulator, then those
// of its ROM directories, as many as there are. Call with the emulator's
// directory current. Returns the count.
int buildFoundList(std::vector<FoundFile>& list);
// The found list in one order whatever order the disk returned: by name.
void sortFoundList(std::vector<FoundFile>& list);
// A file's stem that is a set name as it stands: letters, digits and '_'.
bool isSetName(const std::string& stem);
// CRC-32 as zip archives use it, and the length. -1 when unreadable.
int fileCrc32(const char* name, uint32_t& crc, uint32_t& length);
