#include "platform/dos/dos.h"

#include <gtest/gtest.h>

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

} // namespace
