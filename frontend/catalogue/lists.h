// Text lists in memory: records run together, each "^NAME{" and fields
// ended by "{". Each list is indexed once when it is loaded, so a lookup
// costs no scan of the whole list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TextList {
    // A record's offset and the length of its name. One sorted array rather
    // than a map of texts: a list of 45,000 games costs one allocation.
    struct Key {
        uint32_t at, size;
    };
    std::string text;
    std::vector<Key> index; // by name, then by offset
    // The first eight bytes of each key's name as one number, made at the
    // first lookup: a search reads the text only where they are alike.
    mutable std::vector<uint64_t> prefixes;

    void clear();
    void appendRecord(const std::string& record);
    void buildIndex();
    // The first record "^NAME{" (name upper case), or null.
    const char* find(std::string_view name) const;
    // Every record of that name, in list order.
    std::span<const Key> findAll(std::string_view name) const;
    // The same for names asked in ascending order: the search goes on from
    // hint (where the last one ended, 0 at first), so that a walk of a
    // sorted list through it costs one pass. Any order gives the same result.
    std::span<const Key> findAllFrom(std::string_view name, size_t& hint) const;
    // Field k (from 0) of the record at p, up to the next "{" and within the record.
    static std::string field(const char* record, int k);
};

// A text as a field of a record: "{" becomes "(", "^" becomes "'" and NUL a
// blank, so that a record's separators can only come from its format.
std::string recordField(std::string_view text);
void appendRecordField(std::string& out, std::string_view text);
// A number held as one byte of a record: the values of "{" and "^" are
// moved one up, so that they cannot separate either.
unsigned char recordByte(int value);

enum class ListKind { Names, Clones, NeoGeo, Info };

// Reads a list file of the start directory. For MAME the information lists
// are made when missing, stale or empty ("mame.nms" stands in for the names
// of "mame.lst"); other emulators read a names file. 1 when read, 0 when the
// file could not be read, -1 when the information lists could not be made.
int loadNamesList(TextList& list, const char* fileName, ListKind kind);
// One of MAME's information lists, whatever emulator is current: made when
// missing, stale or empty. 1, 0 or -1 as loadNamesList.
int loadInformationList(TextList& list, const char* fileName);
// An information list of the start directory keeps its sorted index beside
// it ("mame.lst": "mame.idx"), stamped like the list; it is made when the
// list is first read and dropped when the lists are made anew.
void forgetListIndex(const char* listName);
// The kept index's bytes for a list with its index built: the stamp, the
// list's length, the number of keys, the keys (offset, name length), all
// 32-bit little-endian.
std::string listIndexBytes(const TextList& list, const std::string& stamp);
// Takes such bytes as the list's index when they belong to it: the same
// stamp and length, one key for each record, each on a "^NAME{", sorted as
// buildIndex sorts. False (the index untouched) otherwise.
bool adoptListIndex(TextList& list, const std::string& stamp, const std::string& bytes);
// Reads a names file ("description|name" lines) into records "^NAME{description{".
int readNamesFile(TextList& list, const char* fileName);
