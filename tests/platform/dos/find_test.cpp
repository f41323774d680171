#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

namespace {

class DosFind : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile("roms/zaxxon.zip", "zz");
        writeFile("roms/Pacman.ZIP", "p");
        writeFile("roms/sfiii3nr1.zip", "s");
        writeFile("roms/noext", "n");
        writeFile("roms/readme.txt", "r");
        writeFile("roms/.hidden", "h");
        makeDir("roms/galaga");
        makeDir("roms/dir.ext");
    }

    // "long/SHORT" for every entry the search returns
    std::vector<std::string> find(const char* pattern, unsigned attrib) {
        std::vector<std::string> out;
        dos::FindData fd;
        for (int r = dos::findFirst(pattern, attrib, fd); r == 0; r = dos::findNext(fd))
            out.push_back(fd.longName + "/" + fd.shortName);
        return out;
    }
};

using Found = std::vector<std::string>;

TEST_F(DosFind, PatternsAndAttributes) {
    struct Case {
        const char* pattern;
        unsigned attrib;
        Found found;
    } cases[] = {
        {"roms\\*.zip",
         0x20,
         {"Pacman.ZIP/PACMAN.ZIP", "sfiii3nr1.zip/SFIII3~1.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        {"c:\\ROMS\\*.ZIP",
         0x20,
         {"Pacman.ZIP/PACMAN.ZIP", "sfiii3nr1.zip/SFIII3~1.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        // directories come only with 10h; "*." takes names without extension
        // (".hidden" comes by its alias, which has no extension)
        {"roms\\*.", 0x10, {".hidden/HIDDEN~1", "galaga/GALAGA", "noext/NOEXT"}},
        {"roms\\*.", 0x20, {".hidden/HIDDEN~1", "noext/NOEXT"}},
        {"roms\\*.*",
         0x10,
         {".hidden/HIDDEN~1", "dir.ext/DIR.EXT", "galaga/GALAGA", "noext/NOEXT",
          "Pacman.ZIP/PACMAN.ZIP", "readme.txt/README.TXT", "sfiii3nr1.zip/SFIII3~1.ZIP",
          "zaxxon.zip/ZAXXON.ZIP"}},
        {"roms\\?a*.zip", 0x20, {"Pacman.ZIP/PACMAN.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        {"roms\\SFIII3~1.ZIP", 0x20, {"sfiii3nr1.zip/SFIII3~1.ZIP"}},
        {"roms\\readme.*", 0x20, {"readme.txt/README.TXT"}},
        {"roms\\noext.*", 0x20, {"noext/NOEXT"}},
        {"roms\\*.rms", 0x20, {}},
        {"missing\\*.zip", 0x20, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.pattern, c.attrib), c.found) << c.pattern;
        EXPECT_FALSE(dos::criticalErrorTest()) << c.pattern;
    }
}

TEST_F(DosFind, EntryFacts) {
    dos::FindData fd;
    ASSERT_EQ(dos::findFirst("roms\\zaxxon.zip", 0x20, fd), 0);
    EXPECT_EQ(fd.size, 2u);
    EXPECT_EQ(fd.attrib & 0x10, 0);
    EXPECT_GE(fd.date >> 9, 2020 - 1980);
    EXPECT_EQ(dos::findNext(fd), -1);
    ASSERT_EQ(dos::findFirst("roms\\galaga", 0x10, fd), 0);
    EXPECT_EQ(fd.attrib & 0x10, 0x10);
}

TEST_F(DosFind, UnmappedDriveFailsWithTheFlag) {
    dos::FindData fd;
    EXPECT_EQ(dos::findFirst("q:\\*.zip", 0x20, fd), -1);
    EXPECT_TRUE(dos::criticalErrorTest());
}

} // namespace
