// The file search under the emulator table and the ROM discovery: what a
// DOS search finds, kept as found entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FoundFile {
    char name[64];        // upper case, at most 62 characters
    char parent[11];      // filled by the catalogue build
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

// Adds what a DOS search finds; 0 without searching when the list is full.
// Entries that are one of the files or directories `notGames` names (DOS
// paths) are passed over.
int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max, const std::vector<std::string>* notGames = nullptr);
// CRC-32 as zip archives use it, and the length. -1 when unreadable.
int fileCrc32(const char* name, uint32_t& crc, uint32_t& length);
