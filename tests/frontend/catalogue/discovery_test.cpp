/*
 * Checks how a directory tree becomes the list of found games: what is taken, under which short
 * name and kind, and in what order. The fixture lays out a small tree under mame/ and sets up
 * emulators[0]; a test changes settings there, then build() searches from C:\mame and flattens the
 * entries to NAME|EXTENSION|kind|description strings that compare in one go. Two tests call
 * findFiles directly, where the limit and the log lines matter.
 */
#include "frontend/catalogue/discovery.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The tree mixes entries that are listed with ones that are not: neogeo.zip, .hidden.zip and the
// second pacman.zip below roms are absent from the expected list. "Dr. Mario.zip" gets the alias
// DRMARI~1, while the nine characters of sfiii3nr1 stay whole.
class DiscoveryTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        EmulatorDef& m = emulators[0];
        std::strcpy(m.rompathid, "roms;");
        writeFile("mame/pacman.zip", "hello");
        writeFile("mame/neogeo.zip", "bios");
        writeFile("mame/Dr. Mario.zip", "z");
        writeFile("mame/sfiii3nr1.zip", "z");
        writeFile("mame/galaga/galaga.1", "g");
        writeFile("mame/noext", "n");
        writeFile("mame/roms/pacman.zip", "other");
        writeFile("mame/roms/mspacman.zip", "z");
        writeFile("mame/roms/superlongname12.zip", "z");
        writeFile("mame/roms/.hidden.zip", "z");
    }
    std::vector<std::string> build() {
        std::vector<FoundFile> list;
        EXPECT_EQ(dos::changeDirectory("c:\\mame"), 0);
        int n = buildFoundList(list);
        dos::changeDirectory("c:\\");
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(std::string(list[i].name) + "|" + list[i].extension + "|" +
                          std::to_string(list[i].kind) + "|" + list[i].description);
        return out;
    }
};

// Kind 1 comes first and covers directories and the file without an extension; then the ZIPs of
// C:\mame, then those of roms. The second pacman.zip adds nothing, although its content differs.
TEST_F(DiscoveryTest, FoundListInSearchOrder) {
    EXPECT_EQ(build(), (std::vector<std::string>{
                           "GALAGA||1|galaga",
                           "NOEXT||1|noext",
                           "ROMS||1|roms",
                           "DRMARI~1|ZIP|2|Dr. Mario",
                           "PACMAN|ZIP|2|pacman",
                           "SFIII3NR1|ZIP|2|sfiii3nr1",
                           "MSPACMAN|ZIP|2|mspacman",
                           "SUPERLONGNAME12|ZIP|2|superlongname12",
                       }));
}

// The emulator's own program (Debian's "mame" has no extension, so the
// directory search finds it) and its own directory, seen from a ROM
// directory above it, are never games.
TEST_F(DiscoveryTest, TheEmulatorsProgramAndDirectoryAreNoGames) {
    EmulatorDef& m = emulators[0];
    for (const char* exe : {"mame", "MAME", "mame.exe"}) {
        std::strcpy(m.exe, exe);
        writeFile(std::string("mame/") + exe, "the program");
        // With the root of the drive searched too, the mame directory itself turns up as a
        // candidate.
        std::strcpy(m.rompathid, "roms;c:\\");
        writeFile("mame.zip", "a game of that name elsewhere is one");
        std::vector<std::string> found = build();
        for (const std::string& f : found)
            EXPECT_NE(f.substr(0, 6), "MAME||") << exe;
        EXPECT_NE(std::find(found.begin(), found.end(), "MAME|ZIP|2|mame"), found.end()) << exe;
        EXPECT_NE(std::find(found.begin(), found.end(), "GALAGA||1|galaga"), found.end());
        // Otherwise the program of this round would still lie there in the next one, where m.exe
        // is spelled differently.
        std::remove(path(std::string("mame/") + exe).c_str());
    }
}

TEST_F(DiscoveryTest, SwitchesAndTrailingSemicolon) {
    EmulatorDef& m = emulators[0];
    // Without directories the three entries of kind 1 go: 8 - 3 = 5.
    m.directories = 0;
    std::strcpy(m.rompathid, "roms");
    std::vector<std::string> noSemicolon = build();
    std::strcpy(m.rompathid, " roms ;");
    EXPECT_EQ(build(), noSemicolon);
    EXPECT_EQ(noSemicolon.size(), 5u);

    m.zipfiles = 0;
    EXPECT_TRUE(build().empty());

    // Patterns are searched in the order given and yield kind 0, ZIPs included. MSPACMAN is not
    // among the results, although rompathid still names roms.
    std::strcpy(m.filepattern, "*.zip; noext");
    EXPECT_EQ(build(), (std::vector<std::string>{"DRMARI~1|ZIP|0|Dr. Mario", "PACMAN|ZIP|0|pacman",
                                                 "SFIII3NR1|ZIP|0|sfiii3nr1", "NOEXT||0|noext"}));
}

TEST_F(DiscoveryTest, FullListStopsTheSearches) {
    // One slot more than the limit of 2 passed below, and three ZIPs could be taken, so it is the
    // limit that stops the count. The return value is not the number added: it is 1 where two
    // entries came in.
    std::vector<FoundFile> list(3);
    int count = 0;
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    EXPECT_EQ(findFiles(list.data(), count, "*.zip", dos::AttrArchive, kFoundZip, 2), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(findFiles(list.data(), count, "roms\\*.zip", dos::AttrArchive, kFoundZip, 2), 0);
    EXPECT_EQ(count, 2);
}

// With unknowns=1 a file "-showusage.zip" would become a game whose name
// the emulator takes for an option: it is not listed, and logged once.
TEST_F(DiscoveryTest, ANameBeginningWithAMinusIsNotListed) {
    // The same name in two directories gives the message two chances to appear, which the find and
    // rfind comparison below would notice.
    writeFile("mame/-showusage.zip", "z");
    writeFile("mame/roms/-showusage.zip", "z");
    writeFile("mame/roms/-cc.zip", "z");
    settings.logging = 1;
    logOpen("C:\\", false, "");
    std::vector<std::string> found = build();
    logClose();
    for (const std::string& f : found)
        EXPECT_NE(f[0], '-') << f;
    EXPECT_EQ(found.size(), 8u);
    std::string log = readFile("Talvoren.LOG");
    const std::string line = "Not listed: -showusage.zip: a game name beginning with - is an "
                             "option to the emulator";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
    EXPECT_NE(log.find("Not listed: -cc.zip"), std::string::npos) << log;
}

TEST_F(DiscoveryTest, CrcSearchLogsEachFile) {
    applySettingsLine("CRCSearch=1");
    settings.logging = 2;
    logOpen("C:\\", false, "");
    std::vector<FoundFile> list(10);
    int count = 0;
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    // Both calls share count, yet the second logs 0 new files: the figure is what that call added,
    // not the running total.
    findFiles(list.data(), count, "pac*.zip", dos::AttrArchive, kFoundZip, 10);
    findFiles(list.data(), count, "nomatch*.zip", dos::AttrArchive, kFoundZip, 10);
    logClose();
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Searching for files, pat. :pac*.zip\r\n"
                       "len of pacman.zip = 5, CRC32=0x3610a686\r\n"
                       "Found 1 new files with pat. :pac*.zip\r\n"
                       "Searching for files, pat. :nomatch*.zip\r\n"
                       "Found 0 new files with pat. :nomatch*.zip\r\n"),
              std::string::npos)
        << log;
    uint32_t crc = 0, len = 0;
    EXPECT_EQ(fileCrc32("c:\\mame\\pacman.zip", crc, len), 0);
    EXPECT_EQ(crc, 0x3610a686u);
    EXPECT_EQ(fileCrc32("c:\\mame\\missing.zip", crc, len), -1);
}

} // namespace
