// Whole names of a catalogue file whose records cannot hold them: a set
// name of 12 characters or more, a parent of 11 or more. The record's name
// field then holds an 8.3 alias of the name (its parent field stays
// empty), so that the record keeps its layout, and the names file beside
// the catalogue ("MAME.rmn" beside "MAME.rms") holds the whole names. It
// is written and replaced together with the catalogue file.
//
// Names file: the 10 bytes "RMSNAMES1" and 0x02; the number of records of
// the catalogue file it belongs to and the check of that file (each 32-bit
// little-endian; the check is the CRC-32 of the first 96 bytes of every
// record, its name, description, parent and extension fields, which only a
// build writes); then one entry
// per record that has whole names, by ascending record number: the record
// number (32-bit little-endian), and three texts, each one byte of length
// and its bytes: the record's name field, the whole name, the whole parent
// (empty when the parent field holds it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WholeName {
    uint32_t record = 0; // its number in the catalogue file, from 0
    std::string field;   // what the record's name field holds
    std::string name;    // upper case, at most 62 characters
    std::string parent;  // upper case, at most 62 characters; empty when it fits
};

extern const unsigned char kWholeNamesHeader[10];
// The longest a names file may be: as many entries as records could have.
constexpr size_t kMaxWholeNamesFile = 64u << 20;

// The check of a catalogue file's records (`records` of them, 240 bytes
// each, the header left out). A names file of another catalogue, left
// beside this one by a cut between the two renames or copied in with it,
// has another check even where its count and aliases match. A check of
// the records that follow goes on from that of those before.
uint32_t catalogueCheck(const unsigned char* records, size_t count, uint32_t before = 0);

std::string wholeNamesBytes(const std::vector<WholeName>& names, uint32_t records, uint32_t check);
// Takes the bytes of a names file when they are sound and belong to a
// catalogue file of `records` records and that check: the header, the
// count, the check, entries in order and within the records, texts of
// set-name characters of fitting length. False (names empty) otherwise.
bool readWholeNames(const std::string& bytes, uint32_t records, uint32_t check,
                    std::vector<WholeName>& names);
