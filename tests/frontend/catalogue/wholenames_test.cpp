#include "frontend/catalogue/wholenames.h"

#include <gtest/gtest.h>

namespace {

const std::string kHead = std::string("RMSNAMES1") + '\x02';

std::string word(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string text(const std::string& s) {
    return static_cast<char>(s.size()) + s;
}

std::string entry(uint32_t record, const std::string& field, const std::string& name,
                  const std::string& parent) {
    return word(record) + text(field) + text(name) + text(parent);
}

TEST(WholeNamesTest, BytesAreGoldenAndReadBack) {
    std::vector<WholeName> names = {{1, "ARKANO~1", "ARKANOIDJBL2", ""},
                                    {3, "DDRAGO~1", "DDRAGON6809A", "DDRAGON6809"}};
    std::string bytes = wholeNamesBytes(names, 5);
    EXPECT_EQ(bytes, std::string("RMSNAMES1\x02"
                                 "\x05\x00\x00\x00"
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
                                 10 + 4 + 4 + 9 + 13 + 1 + 4 + 9 + 13 + 12));
    std::vector<WholeName> back;
    ASSERT_TRUE(readWholeNames(bytes, 5, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].record, 3u);
    EXPECT_EQ(back[1].field, "DDRAGO~1");
    EXPECT_EQ(back[1].name, "DDRAGON6809A");
    EXPECT_EQ(back[1].parent, "DDRAGON6809");
    EXPECT_TRUE(readWholeNames(wholeNamesBytes({}, 0), 0, back));
    EXPECT_TRUE(back.empty());
}

// Anything not written for this catalogue is not taken, and gives no names.
TEST(WholeNamesTest, UnsoundFilesAreNotTaken) {
    const std::string good = entry(1, "ARKANO~1", "ARKANOIDJBL2", "");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another header", std::string("RMSNAMES2") + '\x02' + word(5) + good},
        {"no count", kHead + "\x05"},
        {"another catalogue's count", kHead + word(6) + good},
        {"a record outside the catalogue",
         kHead + word(5) + entry(5, "ARKANO~1", "ARKANOIDJBL2", "")},
        {"records out of order", kHead + word(5) + good + good},
        {"cut short", kHead + word(5) + good.substr(0, good.size() - 3)},
        {"a field too long for a record",
         kHead + word(5) + entry(1, "ARKANOIDJBL2", "ARKANOIDJBL2", "")},
        {"an empty field", kHead + word(5) + entry(1, "", "ARKANOIDJBL2", "")},
        {"a name the record holds itself", kHead + word(5) + entry(1, "PACMAN", "PACMAN", "")},
        {"lower case", kHead + word(5) + entry(1, "ARKANO~1", "arkanoidjbl2", "")},
        {"a separator in a name", kHead + word(5) + entry(1, "ARKANO~1", "ARKANOID{JBL2", "")},
        {"a name of 63 characters",
         kHead + word(5) + entry(1, "ARKANO~1", std::string(63, 'A'), "")},
    };
    for (const Case& c : cases) {
        std::vector<WholeName> names = {{9, "X", "Y", ""}};
        EXPECT_FALSE(readWholeNames(c.bytes, 5, names)) << c.what;
        EXPECT_TRUE(names.empty()) << c.what;
    }
}

} // namespace
