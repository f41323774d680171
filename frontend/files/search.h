// The file search under the emulator table and the ROM discovery: what a
// DOS search finds, kept as found entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The names a found list holds, by a hash of each: searches that add to one
// list share it.
class FoundNames {
  public:
    // True when the list holds no entry of that name yet: it is then noted
    // as the list's entry at.
    bool add(const std::vector<FoundFile>& list, const char* name, size_t at);

  private:
    std::unordered_multimap<uint64_t, uint32_t> byHash_;
};

// Adds what a DOS search finds, up to max entries in all; 0 without
// searching when the list already holds max.
int findFiles(std::vector<FoundFile>& list, const char* pattern, unsigned attrib, uint8_t kind,
              size_t max = SIZE_MAX);
// Entries that are one of the files or directories `notGames` names (DOS
// paths) are passed over.
int findFiles(std::vector<FoundFile>& list, FoundNames& present, const char* pattern,
              unsigned attrib, uint8_t kind, size_t max = SIZE_MAX,
              const std::vector<std::string>* notGames = nullptr);
// The same into an array of max entries holding count.
int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max, const std::vector<std::string>* notGames = nullptr);
// A file's stem that is a set name as it stands: letters, digits and '_'.
bool isSetName(std::string_view stem);
// CRC-32 as zip archives use it, and the length. -1 when unreadable.
int fileCrc32(const char* name, uint32_t& crc, uint32_t& length);
