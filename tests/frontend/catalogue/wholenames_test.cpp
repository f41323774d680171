/*
 * Checks the byte format that stores full names for catalogue records whose own field holds a
 * shortened alias, and the checksum that ties such a file to one catalogue. Small helpers build
 * the bytes by hand, so the reader is tested against input its own writer did not produce. One
 * test compares the writer's output byte by byte and reads it back, one shows which catalogue
 * bytes move the checksum, and the last feeds the reader damaged or foreign files.
 */
#include "frontend/catalogue/wholenames.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

const std::string kHead = std::string("RMSNAMES1") + '\x02';

std::string word(uint32_t v) {
    std::string out;
    // Low byte first whatever the host's byte order: 0x89ABCDEF comes out as EF CD AB 89.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string text(const std::string& s) {
    // The length goes into a single byte, so this holds for at most 255 characters; an empty
    // string becomes one zero byte.
    return static_cast<char>(s.size()) + s;
}

std::string entry(uint32_t record, const std::string& field, const std::string& name,
                  const std::string& parent) {
    return word(record) + text(field) + text(name) + text(parent);
}

const uint32_t kCheck = 0x89ABCDEF;

// Two records of 240 bytes: what a build writes in the first 96, then the
// owner's choices.
std::string twoRecords() {
    std::string r(480, '\0');
    // Each replacement is as long as the span it overwrites, so the string stays at 480 bytes and
    // the second record still starts at 240, with its second field at 240 + 12 = 252.
    r.replace(0, 8, "ARKANO~1");
    r.replace(12, 8, "Arkanoid");
    r.replace(240, 6, "PACMAN");
    r.replace(252, 7, "Pac-Man");
    return r;
}

const unsigned char* bytesOf(const std::string& s) {
    // The pointer borrows the string's buffer: the string must outlive it and stay unchanged while
    // it is used.
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(WholeNamesTest, BytesAreGoldenAndReadBack) {
    std::vector<WholeName> names = {{1, "ARKANO~1", "ARKANOIDJBL2", ""},
                                    {3, "DDRAGO~1", "DDRAGON6809A", "DDRAGON6809"}};
    std::string bytes = wholeNamesBytes(names, 5, kCheck);
    // The explicit length, 84 in all, is needed because the literal contains zero bytes. The
    // literals are split after each length because a hex escape takes every hex digit that
    // follows: "\x08" joined to "ARKANO~1" would swallow the A.
    EXPECT_EQ(bytes, std::string("RMSNAMES1\x02"
                                 "\x05\x00\x00\x00"
                                 "\xef\xcd\xab\x89"
                                 "\x01\x00\x00\x00"
                                 "\x08"
                                 "ARKANO~1"
                                 "\x0c"
                                 "ARKANOIDJBL2"
                                 "\x00"
                                 "\x03\x00\x00\x00"
                                 "\x08"
                                 "DDRAGO~1"
                                 "\x0c"
                                 "DDRAGON6809A"
                                 "\x0b"
                                 "DDRAGON6809",
                                 10 + 4 + 4 + 4 + 9 + 13 + 1 + 4 + 9 + 13 + 12));
    std::vector<WholeName> back;
    ASSERT_TRUE(readWholeNames(bytes, 5, kCheck, back));
    // Must stop the test on failure, as back[1] is indexed below.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].record, 3u);
    EXPECT_EQ(back[1].field, "DDRAGO~1");
    EXPECT_EQ(back[1].name, "DDRAGON6809A");
    EXPECT_EQ(back[1].parent, "DDRAGON6809");
    // `back` still holds two names here, so the empty result also shows that a successful read
    // replaces the old contents.
    EXPECT_TRUE(readWholeNames(wholeNamesBytes({}, 0, 0), 0, 0, back));
    EXPECT_TRUE(back.empty());
}

// The CRC-32 of the name fields of each record; the owner's choices, which
// a write-back changes, leave it as it is, another game in a record does not.
TEST(WholeNamesTest, TheCheckIsOfTheNameFieldsOfEveryRecord) {
    std::string records = twoRecords();
    std::string fields = records.substr(0, 96) + records.substr(240, 96);
    uint32_t check = catalogueCheck(bytesOf(records), 2);
    EXPECT_EQ(check, crc32(0L, bytesOf(fields), 192));
    EXPECT_EQ(catalogueCheck(bytesOf(records), 0), 0u);
    std::string chosen = records;
    // Byte 96 is the first one past the name fields, so this pins where the checked range ends.
    chosen[96] = '\x05';  // flags
    chosen[340] = '\x01'; // an option of the second
    EXPECT_EQ(catalogueCheck(bytesOf(chosen), 2), check);
    std::string other = records;
    other.replace(12, 8, "Arkanoix"); // the same alias for another set
    EXPECT_NE(catalogueCheck(bytesOf(other), 2), check);
    // The same two records swapped: the check depends on their order too, since names are tied to
    // record numbers.
    std::string moved = records.substr(240) + records.substr(0, 240);
    EXPECT_NE(catalogueCheck(bytesOf(moved), 2), check);
}

// Anything not written for this catalogue is not taken, and gives no names.
TEST(WholeNamesTest, UnsoundFilesAreNotTaken) {
    // 27 bytes: 4 for the record, 9, 13 and 1 for the texts. Cutting 3 off leaves a name that
    // claims 12 characters with only 10 present.
    const std::string good = entry(1, "ARKANO~1", "ARKANOIDJBL2", "");
    const std::string sum = word(kCheck);
    // The reader is called with a count of 5, so record 5 is already outside; `good` twice repeats
    // record 1, so numbers must strictly rise.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another header", std::string("RMSNAMES2") + '\x02' + word(5) + sum + good},
        {"no count", kHead + "\x05"},
        {"no check", kHead + word(5) + "\xef\xcd"},
        // same count, same alias in the same record: a names file left beside
        // a new catalogue by a cut between the two renames, or copied in
        {"another catalogue's check, the same count", kHead + word(5) + word(kCheck + 1) + good},
        {"the form without a check", kHead + word(5) + good},
        {"another catalogue's count", kHead + word(6) + sum + good},
        {"a record outside the catalogue",
         kHead + word(5) + sum + entry(5, "ARKANO~1", "ARKANOIDJBL2", "")},
        {"records out of order", kHead + word(5) + sum + good + good},
        {"cut short", kHead + word(5) + sum + good.substr(0, good.size() - 3)},
        {"a field too long for a record",
         kHead + word(5) + sum + entry(1, "ARKANOIDJBL2", "ARKANOIDJBL2", "")},
        {"an empty field", kHead + word(5) + sum + entry(1, "", "ARKANOIDJBL2", "")},
        {"a name the record holds itself",
         kHead + word(5) + sum + entry(1, "PACMAN", "PACMAN", "")},
        {"lower case", kHead + word(5) + sum + entry(1, "ARKANO~1", "arkanoidjbl2", "")},
        {"a separator in a name",
         kHead + word(5) + sum + entry(1, "ARKANO~1", "ARKANOID{JBL2", "")},
        {"a name of 63 characters",
         kHead + word(5) + sum + entry(1, "ARKANO~1", std::string(63, 'A'), "")},
    };
    for (const Case& c : cases) {
        // Starts with a leftover name, so that a refusal which merely left the vector alone would
        // fail the check for emptiness.
        std::vector<WholeName> names = {{9, "X", "Y", ""}};
        EXPECT_FALSE(readWholeNames(c.bytes, 5, kCheck, names)) << c.what;
        EXPECT_TRUE(names.empty()) << c.what;
    }
}

} // namespace
