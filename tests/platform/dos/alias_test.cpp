#include "platform/dos/dos.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>

namespace {

using Names = std::vector<std::string>;

TEST(DosAliases, FollowTheVfatRules) {
    struct Case {
        Names names, aliases;
    } cases[] = {
        {{"pacman.zip"}, {"PACMAN.ZIP"}},
        {{"PacMan.Zip"}, {"PACMAN.ZIP"}},
        {{"roms"}, {"ROMS"}},
        {{"sfiii3nr1.zip"}, {"SFIII3~1.ZIP"}},
        {{"sfiii3nr1.zip", "sfiii3nr2.zip"}, {"SFIII3~1.ZIP", "SFIII3~2.ZIP"}},
        {{"a+b.txt"}, {"A_B~1.TXT"}},
        {{"my file.txt"}, {"MYFILE~1.TXT"}},
        {{"[x]=y,z;.cfg"}, {"_X__Y_~1.CFG"}},
        {{".profile"}, {"PROFIL~1"}},
        {{"foo.bar.baz"}, {"FOOBAR~1.BAZ"}},
        {{"x.jpeg"}, {"X~1.JPE"}},
        {{"caf\xc3\xa9.zip"}, {"CAF_~1.ZIP"}},
        {{"name."}, {"NAME~1"}},
        // two host names that differ only in case cannot share an alias
        {{"a.txt", "A.TXT"}, {"A.TXT", "A~1.TXT"}},
        // a name that fits 8.3 keeps it even when listed after a long one
        {{"longname.text", "LONGNA~1.TEX"}, {"LONGNA~2.TEX", "LONGNA~1.TEX"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::makeAliases(c.names), c.aliases) << c.names[0];
}

TEST(DosAliases, TailsGrowPastNine) {
    Names names;
    for (int i = 1; i <= 11; ++i)
        names.push_back("abcdefghij" + std::to_string(i) + ".zip");
    Names aliases = dos::makeAliases(names);
    EXPECT_EQ(aliases[0], "ABCDEF~1.ZIP");
    EXPECT_EQ(aliases[8], "ABCDEF~9.ZIP");
    EXPECT_EQ(aliases[9], "ABCDE~10.ZIP");
    EXPECT_EQ(aliases[10], "ABCDE~11.ZIP");
}

TEST(DosAliases, WhatFitsEightDotThree) {
    struct Case {
        const char* name;
        bool fits;
    } cases[] = {
        {"MAME.EXE", true},   {"mame.exe", true}, {"A", true},      {"12345678.123", true},
        {"123456789", false}, {"a.1234", false},  {"a.b.c", false}, {"a b", false},
        {".x", false},        {"x.", false},      {"a+b", false},   {"~!@#$%^&", true},
        {".", false},         {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::fitsShortName(c.name), c.fits) << c.name;
}

// The tail search skips runs it knows are taken; it must choose what trying
// every tail from ~1 up chooses, in crowded directories too.
TEST(DosAliases, SkippingTakenTailsChoosesWhatTryingEachChooses) {
    auto plain = [](const std::vector<std::string>& names) {
        std::vector<std::string> aliases(names.size());
        std::set<std::string> taken;
        for (size_t i = 0; i < names.size(); ++i)
            if (dos::fitsShortName(names[i])) {
                std::string a = names[i];
                for (char& c : a)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (taken.insert(a).second) aliases[i] = a;
            }
        for (size_t i = 0; i < names.size(); ++i) {
            if (!aliases[i].empty()) continue;
            // the basis as the rules make it: the first tail shows its six letters
            std::string first = dos::makeAliases({names[i]})[0];
            size_t tilde = first.rfind('~'), dot = first.find('.', tilde);
            std::string base = first.substr(0, tilde);
            std::string ext = dot == std::string::npos ? "" : first.substr(dot);
            for (unsigned n = 1;; ++n) {
                std::string tail = "~" + std::to_string(n);
                std::string a = base.substr(0, 8 - tail.size()) + tail + ext;
                if (taken.insert(a).second) {
                    aliases[i] = a;
                    break;
                }
            }
        }
        return aliases;
    };
    std::vector<std::vector<std::string>> dirs(3);
    for (int i = 0; i < 3000; ++i)
        dirs[0].push_back("game" + std::to_string(10000 + i * 7) + ".zip");
    // short names in the way of the tails, and bases of every length
    dirs[1] = {"ABCDEF~1.TXT", "ABCDE~10.TXT", "abcd~100.txt", "x~1"};
    for (int i = 0; i < 1200; ++i)
        dirs[1].push_back(std::string("abcdefgh").substr(0, 1 + i % 8) + "ij " + std::to_string(i) +
                          (i % 3 ? ".txt" : ".text"));
    for (int i = 0; i < 400; ++i)
        dirs[2].push_back("Long name " + std::to_string(i % 37) + "-" + std::to_string(i));
    for (const auto& names : dirs)
        EXPECT_EQ(dos::makeAliases(names), plain(names));
}

// The basis of an alias, written out by hand: the search above takes it from
// the code, so a wrong basis would pass there unseen.
TEST(DosAliases, BasisOfAnAlias) {
    struct Case {
        const char* name;
        const char* alias;
    } cases[] = {
        {"game10000.zip", "GAME10~1.ZIP"},     // six letters, then the tail
        {"Long name 3-1", "LONGNA~1"},         // blanks go, no extension
        {"abcdefghij 1.text", "ABCDEF~1.TEX"}, // three letters of extension
        {"a.b.c.txt", "ABC~1.TXT"},            // only the last dot counts
        {"x+y,z.txt", "X_Y_Z~1.TXT"},          // characters no short name holds
        {"ab.jpeg", "AB~1.JPE"},               // a short base keeps its length
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::makeAliases({c.name})[0], c.alias) << c.name;
}

} // namespace
