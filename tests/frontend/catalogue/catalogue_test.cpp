#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/reload.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record as the file holds it, made at the offsets of the format.
std::string record(const char* name, const char* desc, const char* parent, const char* ext,
                   int flags, int kind, int pos) {
    // A record is 240 bytes, zero-filled, so that texts end in NUL and options not set read as 0.
    // The copies check no lengths: a name over 12 bytes or a description over 64 would run into
    // the next field.
    std::string r(240, '\0');
    std::memcpy(&r[0], name, std::strlen(name));
    std::memcpy(&r[12], desc, std::strlen(desc));
    std::memcpy(&r[76], parent, std::strlen(parent));
    std::memcpy(&r[88], ext, std::strlen(ext));
    // The class is in the low three bits and the custom list in the high four, so 0x34 is list 3
    // with class 4. A built file holds the same value in both bytes.
    r[96] = static_cast<char>(flags);
    r[97] = static_cast<char>(flags);
    r[98] = static_cast<char>(kind);
    // The record's own offset in the file, lowest byte first. With a 10-byte header, record n is
    // at 10 + 240 * n: 10, 250, 490, 730.
    for (int i = 0; i < 4; ++i)
        r[232 + i] = static_cast<char>((pos >> (8 * i)) & 0xFF);
    return r;
}

// Nine letters and one binary byte make up the 10 bytes before the first record. The last digit
// tells the formats apart: the conversion test puts a 4 there for the old layout.
const std::string kHeader = std::string("RMS32BIT5") + '\x02';

// MAME in c:\mame with four zips, three of which the names file knows. Puck Man has a name but no
// zip, and GALAGAO is a clone with neither, so a clone that comes in and one that stays out are
// both covered.
class CatalogueTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        returnStart = false;
        // Otherwise subdirectories and files without an extension would be listed as games too.
        emulators[0].directories = 0;
        // The stamp is taken from this file, so it has to exist before listStamp() runs. Its text
        // is no program, so an attempt to make the lists anew fails.
        writeFile("mame/mame.exe", "info exe");
        stamp = listStamp();
        for (const char* z : {"pacman", "mslug", "galaga", "unknown"})
            writeFile(std::string("mame/") + z + ".zip", "z");
        writeFile("mame.nms",
                  "Pac-Man|pacman\r\nMetal Slug|mslug\r\nGalaga|galaga\r\nPuck Man|puckman\r\n");
        writeLists("^PACMAN{Pac-Man (mame.lst){{@\"", "^PACMAN{PUCKMAN{^GALAGA{GALAGAO{",
                   "^MSLUG{");
        // Sends Neo Geo games to custom list 2, which is where the 0x20 in MSLUG's flags comes
        // from.
        applySettingsLine("customneo=2");
    }
    void writeLists(const std::string& mame, const std::string& clone, const std::string& neogeo) {
        // Each list starts with the stamp of the present MAME program. With another stamp the
        // build would try to make the lists again instead of reading these.
        writeFile("mame.lst", stamp + mame);
        writeFile("clone.lst", stamp + clone);
        writeFile("neogeo.lst", stamp + neogeo);
        writeFile("mameinfo.lst",
                  stamp + "^PACMAN{@\x89<\x02\x02\x10{512{224x288{joy4way{1980{Namco{");
    }
    // The result is the number of games in the catalogue file, over all custom lists, and can be
    // more than catalogueCount.
    int build(bool ignoreInstant = true) {
        int count = 0;
        return buildCatalogue(count, 0, 0, ignoreInstant);
    }
    // Shows the whole flags value, not just the class: "VGAME:2" is class 2 in list 0, while class
    // 0 in list 2 would read 32.
    std::vector<std::string> view() {
        std::vector<std::string> out;
        for (int i = 0; i < catalogueCount; ++i)
            out.push_back(std::string(gameCatalogue[i].name) + ":" +
                          std::to_string(gameCatalogue[i].flags));
        return out;
    }
    // A second emulator with two games, beside MAME.
    void addSecondEmulator() {
        // The definition must be written before loadEmulatorDefs(), which counts it together with
        // the built-in MAME and so gives 2. A failing assertion leaves just this helper, not the
        // test that called it.
        writeFile("snes.app", "name=Snes\npath=c:\\snes\nzipfiles=1\ndescfile=snes.nms\n");
        writeFile("snes.nms", "Super Mario|mario\r\nZelda|zelda\r\n");
        writeFile("snes/mario.zip", "z");
        writeFile("snes/zelda.zip", "z");
        ASSERT_EQ(loadEmulatorDefs(), 2);
    }
    std::string stamp;
};

TEST_F(CatalogueTest, BuiltFileIsGolden) {
    // The catalogue holds no trace of a zip without a name, so the log is needed to see that
    // unknown.zip was found and passed over.
    settings.logging = 2;
    logOpen("C:\\", false, "");
    EXPECT_EQ(build(), 4);
    logClose();
    // The clone has kind 0x82, the 2 of its parent with 0x80 added, and an empty extension, since
    // no file of its own was found.
    EXPECT_EQ(readFile("MAME.rms"), kHeader + record("GALAGA", "Galaga", "", "ZIP", 0, 2, 10) +
                                        record("MSLUG", "Metal Slug", "", "ZIP", 0x20, 2, 250) +
                                        record("PACMAN", "Pac-Man", "", "ZIP", 0, 2, 490) +
                                        record("PUCKMAN", "Puck Man", "", "", 0, 0x82, 730));
    EXPECT_FALSE(exists("r$.tmp"));
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("name NOT found for 4 : UNKNOWN\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("game 3 : PUCKMAN = Puck Man\r\n"), std::string::npos) << log;
    const EmulatorDef& m = emulators[0];
    // The first index is the custom list; in the second, 0 is the total and 1 counts class 0.
    // GALAGA, PACMAN and PUCKMAN are the three in list 0, and MSLUG is alone in list 2.
    EXPECT_EQ(m.classCounts[0][0], 3);
    EXPECT_EQ(m.classCounts[0][1], 3);
    EXPECT_EQ(m.classCounts[2][0], 1);
    EXPECT_EQ(catalogueCount, 3); // the view of list 0
}

TEST_F(CatalogueTest, RebuildKeepsChoicesAndDropsGamesGone) {
    ASSERT_EQ(build(), 4);
    ASSERT_STREQ(gameCatalogue[0].name, "GALAGA");
    // Class 4 and list 3 turn the flags from 0 into 0x34. The dirty mark set below tells
    // writeBack() to store the record, and the rebuild has to carry these choices over into the
    // new file.
    setGameClass(gameCatalogue[0], kClassDisabled);
    setGameList(gameCatalogue[0], 3);
    gameCatalogue[0].optionValues[7] = 42;
    gameCatalogue[0].ownOptions = 1;
    gameCatalogue[0].dirty = 1;
    writeBack(catalogueCount);

    std::remove(path("mame/pacman.zip").c_str());
    ASSERT_EQ(build(), 2); // PACMAN gone; its clone goes with it
    std::string file = readFile("MAME.rms");
    std::string want = record("GALAGA", "Galaga", "", "ZIP", 0x34, 2, 10);
    // Option values are two bytes each from offset 100, so value 7 is at 100 + 2 * 7. The
    // own-options flag at 230 follows directly after the 65 values.
    want[100 + 14] = 42;
    want[230] = 1;
    EXPECT_EQ(file.substr(10, 240), want);
    EXPECT_EQ(file.find("PACMAN"), std::string::npos);
    EXPECT_EQ(file.size(), 10u + 2 * 240);
}

TEST_F(CatalogueTest, MissingRomDirectoryKeepsTheCatalogue) {
    ASSERT_EQ(build(), 4);
    std::string before = readFile("MAME.rms");
    // A path that is not there does not prove that the games are gone. Read as an empty directory,
    // it would make the rebuild drop every record together with the user's choices.
    std::strcpy(emulators[0].path, "c:\\unmounted\\");
    EXPECT_EQ(build(), 4);
    EXPECT_EQ(readFile("MAME.rms"), before);
    std::strcpy(emulators[0].path, "q:\\mame\\"); // a drive that is not there
    EXPECT_EQ(build(), 4);
    EXPECT_EQ(readFile("MAME.rms"), before);
    // nothing found where games were
    std::strcpy(emulators[0].path, "c:\\mame\\");
    makeDir("empty");
    // With zips and directories both switched off the search finds nothing, though the path is
    // good. Over a catalogue that has games, such a result must not replace the file.
    emulators[0].zipfiles = 0;
    EXPECT_EQ(build(), 4);
    EXPECT_EQ(readFile("MAME.rms"), before);
}

// Lists to be made again (MAME's program changed) that cannot be made: the
// catalogue file stays as it was, choices and all, for the next good start.
TEST_F(CatalogueTest, ListsThatCannotBeMadeKeepTheCatalogue) {
    std::remove(path("mame.nms").c_str()); // the names come from mame.lst
    applySettingsLine("tempdrive=20");     // W:, no such drive
    int games = build();
    ASSERT_GT(games, 0);
    setGameList(gameCatalogue[0], 3);
    gameCatalogue[0].dirty = 1;
    writeBack(catalogueCount);
    std::string before = readFile("MAME.rms");
    ASSERT_EQ(before.size(), 10u + size_t(games) * 240);
    // the lists of another program: made again, which fails
    writeLists("^OTHER{Other{{@\"", "", "");
    // The list on disk now names just OTHER, and changing byte 1, right after the marker byte,
    // spoils its stamp. Used as it stands, it would leave pacman.zip without a name and so drop
    // the game.
    std::string stale = readFile("mame.lst");
    stale[1] = 'X';
    writeFile("mame.lst", stale);
    EXPECT_EQ(build(), games);
    EXPECT_EQ(readFile("MAME.rms"), before);
}

TEST_F(CatalogueTest, EdgeCases) {
    // instant start: no disk search, a new zip does not appear
    ASSERT_EQ(build(), 4);
    writeFile("mame/newgame.zip", "z");
    applySettingsLine("instantstart=1");
    applySettingsLine("unknowns=1");
    // Unknowns is already on, so a disk search here would have brought in more than four games.
    // The next build does search and adds UNKNOWN, NEWGAME and GALAGAO, which makes seven.
    EXPECT_EQ(build(false), 4);
    // the rebuild from the menus ignores instant start; with unknowns the
    // unnamed zips and galaga's unnamed clone come in
    EXPECT_EQ(build(true), 7);

    // flags from mame.lst: autorotate 2 and auto-disable
    std::remove(path("mame.nms").c_str());
    applySettingsLine("unknowns=0");
    applySettingsLine("autorotate=2");
    writeFile("mame/vgame.zip", "z");
    writeFile("mame/broken.zip", "z");
    // The character after "@" holds flag bits. "#" is 0x23 and leads to class 2, "!" is 0x21 and
    // leads to class 4, and a double quote is 0x22 and leaves class 0. A missing bit 2 disables
    // the game, and this wins over the class 2 that bit 1 would give.
    writeLists("^VGAME{Vertical{{@#^BROKEN{Broken{{@!^PACMAN{Pac-Man{{@\"", "", "");
    ASSERT_EQ(build(), 3);
    EXPECT_EQ(view(), (std::vector<std::string>{"BROKEN:4", "PACMAN:0", "VGAME:2"}));

    // mame.nms replaces the names and nothing else
    writeFile("mame.nms", "Pacman from nms|pacman\r\n");
    // PUCKMAN now has a name in neither file and gets in through clone.lst alone, which is why
    // unknowns has to be on.
    writeLists("^PACMAN{Pac-Man{{@\"", "^PACMAN{PUCKMAN{", "");
    applySettingsLine("unknowns=1");
    ASSERT_EQ(build(), 8); // seven zips and pacman's clone
    bool found = false;
    for (int i = 0; i < catalogueCount; ++i)
        if (!std::strcmp(gameCatalogue[i].name, "PACMAN"))
            found = !std::strcmp(gameCatalogue[i].description, "Pacman from nms");
    EXPECT_TRUE(found);
    EXPECT_NE(readFile("MAME.rms").find("PUCKMAN"), std::string::npos);
}

TEST_F(CatalogueTest, NamesFileAndOtherEmulatorClones) {
    writeFile("snes.app",
              "name=Snes\npath=c:\\snes\nzipfiles=1\ndescfile=snes.nms\nclonefile=snescl.nms\n"
              "mergedroms=1\n");
    writeFile("snes/mario.zip", "z");
    writeFile("snes/mariou.zip", "z");
    writeFile("snes.nms",
              "Super Mario|mario\r\nSuper Mario (U)|mariou\r\nzelda\r\nMario Kart|mkart\r\n");
    // In a clone file the clone stands before the bar and its parent after it. mkartj has no zip,
    // and the names file knows just mkart, so it can get in only through mario and only with
    // unknowns on.
    writeFile("snescl.nms", "mariou|mario\r\nmkartj|mario\r\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    // The number at the end of a setting picks the emulator, counted from 1, so this one belongs
    // to emulators[1].
    applySettingsLine("mergedroms2=0");
    TextList list;
    ASSERT_EQ(loadNamesList(list, "snes.nms", ListKind::Names), 1);
    const char* z = list.find("ZELDA");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(TextList::field(z, 1), "zelda"); // a line without "|"
    applySettingsLine("unknowns=1");
    int count = 0;
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 3);
    // MKARTJ ahead of MARIO shows that the view is not ordered by the short names. zelda and mkart
    // have names but no file, and no clone line mentions them, so they stay out.
    EXPECT_EQ(view(), (std::vector<std::string>{"MKARTJ:0", "MARIO:0", "MARIOU:0"}));
    EXPECT_EQ(gameCatalogue[0].kind, 0x82); // the clone of a file kind 2
    EXPECT_EQ(gameCatalogue[2].kind, 2);    // a clone on disk is listed once, as found
}

// An "@" in a description is text: only the mame.lst flags field marks a
// game not working (and with autodisable, disabled).
TEST_F(CatalogueTest, AnAtSignInADescriptionIsNoFlag) {
    writeFile("snes.app", "name=Snes\npath=c:\\snes\nzipfiles=1\ndescfile=snes.nms\n");
    writeFile("snes/galaga.zip", "z");
    // The character after this "@" is a space, 0x20. In a flags field of mame.lst it would lack
    // the bit of a working game and so disable it, but a names file has no such field.
    writeFile("snes.nms", "Galaga @ 1981|galaga\r\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    applySettingsLine("autodisable=1");
    int count = 0;
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 1);
    EXPECT_STREQ(gameCatalogue[0].description, "Galaga @ 1981");
    EXPECT_NE(gameClass(gameCatalogue[0]), kClassDisabled);
    EXPECT_STREQ(gameCatalogue[0].parent, "");
}

// The update program that makes a names file gets the path and the ROM
// directories as one word each, blanks and all.
TEST_F(CatalogueTest, UpdateProgramGetsItsWordsWhole) {
    writeFile("my snes/mario.zip", "z");
    // The leading "@" of rompathid is not part of the directories: the expected argument below
    // starts with the path itself.
    writeFile("snes.app", "name=Snes\npath=c:\\my snes\nzipfiles=1\ndescfile=snes.nms\n"
                          "update=mknames\nrompathid=@c:\\my snes\\a b;c:\\x\n");
    // The script writes its argument count and first argument as one line, then its second
    // argument as the description of mario. Nothing else in the test makes snes.nms, so its
    // contents show that the program ran and what it was given.
    writeFile("mknames", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > snes.nms\n"
                         "printf '%s|mario\\n' \"$2\" >> snes.nms\n");
    chmod(path("mknames").c_str(), 0755);
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    applySettingsLine("unknowns=1");
    int count = 0;
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 1);
    // two arguments, given the program as host paths
    std::string dirs = root + "/my snes/a b;" + root + "/x";
    EXPECT_EQ(readFile("snes.nms"), "2|" + root + "/my snes/\n" + dirs + "|mario\n");
    // The catalogue keeps 62 characters of a description, though its field takes up 64 bytes.
    EXPECT_EQ(std::string(gameCatalogue[0].description), dirs.substr(0, 62));
}

// Without ROM directories the program gets the path alone, no empty word.
TEST_F(CatalogueTest, UpdateProgramGetsNoEmptyWord) {
    writeFile("snes/mario.zip", "z");
    writeFile("snes.app", "name=Snes\npath=c:\\snes\nzipfiles=1\ndescfile=snes.nms\n"
                          "update=mknames\n");
    // The argument count becomes mario's description. An empty second word would make it 2.
    writeFile("mknames", "#!/bin/sh\nprintf '%s|mario\\n' \"$#\" > snes.nms\n");
    chmod(path("mknames").c_str(), 0755);
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    int count = 0;
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 1);
    EXPECT_EQ(readFile("snes.nms"), "1|mario\n");
}

// Each record is 29 characters, so the list is about 1.3 million bytes and G44990 begins after
// byte 1,304,000. If the end of the list were not read, its zip would have no name and be left
// out. The fixture's zips are not named in this list, hence the count of 1.
TEST_F(CatalogueTest, LongMameListNamesItsLastGames) {
    std::string mame;
    for (int i = 0; i < 45000; ++i) {
        char rec[64];
        std::snprintf(rec, sizeof rec, "^G%05d{Game number %05d{{@\"", i, i);
        mame += rec;
    }
    writeLists(mame, "", "");
    std::remove(path("mame.nms").c_str());
    writeFile("mame/g44990.zip", "z");
    ASSERT_GT(mame.size(), 1000000u);
    ASSERT_EQ(build(), 1);
    EXPECT_STREQ(gameCatalogue[0].name, "G44990");
    EXPECT_STREQ(gameCatalogue[0].description, "Game number 44990");
}

TEST_F(CatalogueTest, CountingAndConversion) {
    // all games in custom list 2
    std::string file =
        kHeader + record("A", "a", "", "", 0x20, 2, 10) + record("B", "b", "", "", 0x24, 2, 250) +
        record("C", "c", "", "", 0x21, 2, 490) + std::string(100, 'x'); // a partial record
    writeFile("MAME.rms", file);
    // The 100 bytes at the end are less than a record and must not count as a fourth game. The
    // name is given in other letter case than the file was written with.
    EXPECT_EQ(countCatalogueFile("c:\\mame.rms"), 3);
    const EmulatorDef& m = emulators[0];
    for (int l = 0; l < 8; ++l)
        for (int c = 0; c < 4; ++c) {
            // List 2 holds one game each of classes 0, 4 and 1: column 0 is the total of 3, and
            // the three class columns have 1 each.
            int want = l != 2 ? 0 : c == 0 ? 3 : 1;
            EXPECT_EQ(m.classCounts[l][c], want) << l << " " << c;
        }

    // Makes a record of the old format, 232 bytes long, in which flags, kind, option values and
    // the own-options byte lie eight bytes earlier than now. The option values count up from base,
    // so that one in the wrong slot shows. The 70 letters of the description are more than the 62
    // that are kept.
    auto oldRecord = [](const char* name, int flags, bool own, int base) {
        std::string r(232, '\0');
        std::memcpy(&r[0], name, std::strlen(name));
        std::string desc(70, 'D');
        std::memcpy(&r[12], desc.data(), desc.size());
        r[88] = static_cast<char>(flags);
        r[89] = static_cast<char>(flags);
        r[90] = 2;
        for (int v = 0; v < 65; ++v)
            r[92 + 2 * v] = static_cast<char>(base + v);
        r[222] = own ? 1 : 0;
        return r;
    };
    std::string oldHeader = std::string("RMS32BIT4") + '\x02';
    writeFile("MAME.rms",
              oldHeader + oldRecord("PACMAN", 0x13, true, 100) + oldRecord("GALAGA", 4, false, 50));
    writeFile("Other Emu.rms", oldHeader + oldRecord("MARIO", 1, false, 10));
    // A file whose header is of neither format is announced like the others and then deleted,
    // while cur.rms, already current, stays byte for byte the same.
    writeFile("junk.rms", "NOTANRMS\x02\x02rest");
    std::string current = kHeader + record("X", "x", "", "", 0, 2, 10);
    writeFile("cur.rms", current);
    testing::internal::CaptureStdout();
    convertCatalogueFiles();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("converting RMS File 'MAME.rms'\n"), std::string::npos) << console;
    EXPECT_NE(console.find("converting RMS File 'junk.rms'\n"), std::string::npos) << console;
    EXPECT_FALSE(exists("junk.rms"));
    EXPECT_EQ(readFile("cur.rms"), current);
    EXPECT_FALSE(exists("a$.rms"));

    std::string conv = readFile("MAME.rms");
    ASSERT_EQ(conv.size(), 10u + 2 * 240);
    std::string want = record("PACMAN", std::string(62, 'D').c_str(), "", "", 0x13, 2, 10);
    // Where MAME's first 39 old values go. Slots 15, 17, 19 and 21 have no old value and get 1, so
    // old value 15, which is 115, lands in slot 16 at byte 132. Old values from 39 on are dropped.
    static const int slots[39] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                  13, 14, 16, 18, 20, 22, 23, 24, 25, 26, 27, 28, 29,
                                  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
    for (int s : {15, 17, 19, 21})
        want[100 + 2 * s] = 1;
    for (int v = 0; v < 39; ++v)
        want[100 + 2 * slots[v]] = static_cast<char>(100 + v);
    want[230] = 1;
    EXPECT_EQ(conv.substr(10, 240), want);
    // This old record has no own options, so its values 50 and up are not taken over and just the
    // four slots of 1 are set.
    std::string galaga = record("GALAGA", std::string(62, 'D').c_str(), "", "", 4, 2, 250);
    for (int s : {15, 17, 19, 21})
        galaga[100 + 2 * s] = 1;
    EXPECT_EQ(conv.substr(250, 240), galaga);

    std::string other = readFile("Other Emu.rms");
    ASSERT_EQ(other.size(), 250u);
    // For an emulator other than MAME nothing is moved: all 65 values keep their slots, even
    // though this record has no own-options flag.
    for (int v = 0; v < 65; ++v)
        EXPECT_EQ(other[10 + 100 + 2 * v], static_cast<char>(10 + v)) << v;
}

} // namespace

namespace {

// A names or clone file given by drive and path, or by a path from the root, must be opened under
// just that name, with no directory put in front of it.
TEST_F(CatalogueTest, NamesFilesWithADriveOrFromTheRootAreOpenedAsWritten) {
    writeFile("lists/snes.nms", "Super Mario|mario\r\n");
    writeFile("lists/snescl.nms", "mariou|mario\r\n");
    writeFile("snes.app", "name=Snes\npath=c:\\snes\ndescfile=c:\\lists\\snes.nms\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    TextList list;
    ASSERT_EQ(loadNamesList(list, "c:\\lists\\snes.nms", ListKind::Names), 1);
    EXPECT_NE(list.find("MARIO"), nullptr);
    std::string fromRoot = path("lists/snescl.nms");
    // path() gives a host path that starts with a slash; with backslashes it becomes a DOS path
    // from the root without a drive.
    std::replace(fromRoot.begin(), fromRoot.end(), '/', '\\');
    ASSERT_EQ(loadNamesList(list, fromRoot.c_str(), ListKind::Clones), 1);
    ASSERT_NE(list.find("MARIO"), nullptr);
    // The clone list is keyed by the parent, so the record is MARIO and the clone is its first
    // field.
    EXPECT_EQ(TextList::field(list.find("MARIO"), 1), "mariou");
}

// A MAME without clones or Neo Geo games is possible, so these two lists may hold nothing but the
// stamp. Names and game information are different, as no records there means that the listing
// failed.
TEST_F(CatalogueTest, StampOnlyCloneAndNeoGeoListsAreValidEmptyLists) {
    // the info exe cannot run: a list taken for missing would fail to be made
    writeLists("^PACMAN{Pac-Man{{@\"", "", "");
    TextList list;
    EXPECT_EQ(loadNamesList(list, "clone.lst", ListKind::Clones), 1);
    EXPECT_EQ(loadNamesList(list, "neogeo.lst", ListKind::NeoGeo), 1);
    EXPECT_EQ(list.text, stamp);
    // an information list without records is missing
    writeFile("mameinfo.lst", stamp);
    EXPECT_EQ(loadInformationList(list, "mameinfo.lst"), -1);
}

} // namespace

namespace {

TEST_F(CatalogueTest, ChangingTheEmulatorWritesBackAndBuildsTheNewOnesOwnCatalogue) {
    addSecondEmulator();
    ASSERT_EQ(build(), 4);
    ASSERT_STREQ(gameCatalogue[0].name, "GALAGA");
    setGameClass(gameCatalogue[0], kClassDisabled);
    gameCatalogue[0].dirty = 1;

    // Position 1 in the second emulator's view. The change uses the value for the cursor and then
    // sets it back to -1.
    applySettingsLine("lastgame2=1");
    EXPECT_EQ(changeEmulator(1), 1);
    // the outgoing view's change is in its file
    EXPECT_EQ(readFile("MAME.rms")[10 + 96] & 7, kClassDisabled);
    EXPECT_EQ(catalogueCount, 2);
    EXPECT_EQ(listCursor, 1); // at the new emulator's last game
    EXPECT_EQ(settings.lastgame[1], -1);

    // instantstart: the catalogue file is loaded, the disk not searched
    std::remove(path("snes/zelda.zip").c_str());
    applySettingsLine("instantstart=1");
    // Going away and back makes the second emulator's catalogue load again. The count of 2 still
    // includes the deleted zip; with instantstart off, the same round trip searches the disk and
    // gives 1.
    changeEmulator(0);
    changeEmulator(1);
    EXPECT_EQ(catalogueCount, 2);
    applySettingsLine("instantstart=0");
    changeEmulator(0);
    changeEmulator(1);
    EXPECT_EQ(catalogueCount, 1);
}

TEST_F(CatalogueTest, ChangingTheEmulatorShowsTheNewOneWithItsOwnDisplayMode) {
    addSecondEmulator();
    ASSERT_EQ(build(), 4);
    int mameShown = catalogueCount;
    // MAME shows every class; the new emulator only the class its games lack
    applySettingsLine("disprot1=0");
    // Filtering with the outgoing emulator's mode would show both games here instead of none.
    applySettingsLine("disprot2=2");
    changeEmulator(1);
    EXPECT_EQ(catalogueCount, 0);
    // Set while the second emulator is current. MAME's count must not move on the way back, since
    // its own mode is still 0.
    applySettingsLine("disprot2=1");
    changeEmulator(0);
    EXPECT_EQ(catalogueCount, mameShown);
    changeEmulator(1);
    EXPECT_EQ(catalogueCount, 2);
    applySettingsLine("disprot2=0");
}

// A full set holds far more games than a DOS machine's list did: every one
// is kept, in one order whatever order the files were made in.
TEST_F(CatalogueTest, MoreThanSixThousandGamesAllKeptInOneOrder) {
    constexpr int kGames = 6500;
    std::string nms;
    char name[16];
    for (int i = 0; i < kGames; ++i) {
        std::snprintf(name, sizeof name, "g%04d", i);
        // games of one description are ordered by name
        nms += (i % 10 == 0 ? std::string("Same Game") : "Game " + std::to_string(kGames - i)) +
               "|" + name + "\r\n";
    }
    writeFile("mame.nms", nms);
    auto make = [&](bool ascending) {
        std::filesystem::remove_all(path("mame"));
        writeFile("mame/mame.exe", "info exe");
        for (int k = 0; k < kGames; ++k) {
            int i = ascending ? k : kGames - 1 - k;
            std::snprintf(name, sizeof name, "mame/g%04d.zip", i);
            writeFile(name, "");
        }
        std::remove(path("MAME.rms").c_str());
        EXPECT_EQ(build(), kGames);
        EXPECT_EQ(catalogueCount, kGames);
        return readFile("MAME.rms");
    };
    std::string first = make(true);
    EXPECT_EQ(first.size(), 10u + 240u * kGames);
    EXPECT_EQ(make(false), first);
    EXPECT_STREQ(gameCatalogue[0].name, "G6499"); // "Game 1"
    int same = 0;
    for (int i = 0; i < kGames; ++i)
        if (std::strcmp(gameCatalogue[i].description, "Same Game") == 0) {
            std::snprintf(name, sizeof name, "G%04d", same++ * 10);
            EXPECT_STREQ(gameCatalogue[i].name, name);
        }
    EXPECT_EQ(same, kGames / 10);
    EXPECT_STREQ(gameCatalogue[kGames - 1].name, "G6490"); // "Same Game" after all "Game"
}

// Set names of 12 characters and more: named from MAME's list and known by
// their whole names; the record keeps an alias, its names file the whole.
TEST_F(CatalogueTest, SetNamesOfAnyLength) {
    std::remove(path("mame.nms").c_str());
    for (const char* z : {"arkanoidjbl2", "ddragon6809a", "sixteencharsxyzw"})
        writeFile(std::string("mame/") + z + ".zip", "z");
    writeLists("^ARKANOIDJBL2{Arkanoid (bootleg){ARKANOID{@\"^DDRAGON6809A{Double Dragon "
               "(6809){DDRAGON6809{@\"^PACMAN{Pac-Man{{@\"^SIXTEENCHARSXYZW{Sixteen{{@\"",
               "", "");
    ASSERT_EQ(build(), 4);
    std::vector<std::string> shown;
    for (int i = 0; i < catalogueCount; ++i)
        shown.push_back(gameName(gameCatalogue[i]) + "|" + gameCatalogue[i].name + "|" +
                        gameParent(gameCatalogue[i]));
    EXPECT_EQ(shown, (std::vector<std::string>{"ARKANOIDJBL2|ARKANO~1|ARKANOID",
                                               "DDRAGON6809A|DDRAGO~1|DDRAGON6809",
                                               "PACMAN|PACMAN|", "SIXTEENCHARSXYZW|SIXTEE~1|"}));
    EXPECT_EQ(readFile("MAME.rms").substr(10, 240),
              record("ARKANO~1", "Arkanoid (bootleg)", "ARKANOID", "ZIP", 0, 2, 10));
    EXPECT_EQ(readFile("MAME.rmn"),
              wholeNamesOf(readFile("MAME.rms"), {{0, "ARKANO~1", "ARKANOIDJBL2", ""},
                                                  {1, "DDRAGO~1", "DDRAGON6809A", "DDRAGON6809"},
                                                  {3, "SIXTEE~1", "SIXTEENCHARSXYZW", ""}}));
    EXPECT_FALSE(exists("r$.tmn"));

    // a catalogue file put back by a program that knows no names file: its
    // records are their fields
    std::string names = readFile("MAME.rmn");
    writeFile("MAME.rms", kHeader + record("PACMAN", "Pac-Man", "", "ZIP", 0, 2, 10) +
                              record("GALAGA", "Galaga", "", "ZIP", 0, 2, 250) +
                              record("MSLUG", "Metal Slug", "", "ZIP", 0, 2, 490) +
                              record("SIXTEE~2", "Sixteen", "", "ZIP", 0, 2, 730));
    loadView(0);
    ASSERT_EQ(catalogueCount, 4);
    EXPECT_EQ(gameName(gameCatalogue[0]), "PACMAN");
    EXPECT_EQ(gameName(gameCatalogue[3]), "SIXTEE~2");
}

// A catalogue file written before names files: it loads as it is, and a
// rebuild keeps the user's choices of a game it knew by its alias.
TEST_F(CatalogueTest, AnOldCatalogueLoadsAndKeepsItsChoicesByAlias) {
    std::remove(path("mame.nms").c_str());
    std::remove(path("mame/unknown.zip").c_str());
    writeFile("mame/arkanoidjbl2.zip", "z");
    writeLists("^ARKANOIDJBL2{Arkanoid (bootleg){ARKANOID{@\"^PACMAN{Pac-Man{{@\"", "", "");
    writeFile("MAME.rms", kHeader + record("ARKANO~1", "Arkanoidjbl2", "", "ZIP", 0x34, 2, 10) +
                              record("PACMAN", "Pac-Man", "", "ZIP", 0x31, 2, 250));
    loadView(0);
    EXPECT_EQ(catalogueCount, 0); // both in list 3
    settings.lastcustom[0] = 3;
    loadView(0);
    ASSERT_EQ(catalogueCount, 2);
    EXPECT_EQ(gameName(gameCatalogue[0]), "ARKANO~1");
    settings.lastcustom[0] = 0;
    ASSERT_EQ(build(), 2); // the other archives are not in the names list
    std::string file = readFile("MAME.rms");
    EXPECT_EQ(file.substr(10, 240),
              record("ARKANO~1", "Arkanoid (bootleg)", "ARKANOID", "ZIP", 0x34, 2, 10));
    settings.lastcustom[0] = 3;
    loadView(0);
    ASSERT_EQ(catalogueCount, 2);
    EXPECT_EQ(gameName(gameCatalogue[0]), "ARKANOIDJBL2");
    settings.lastcustom[0] = 0;
}

// With romless, MAME's games that need no ROM files are listed without an
// archive; without it, nothing more than the archives is listed.
TEST_F(CatalogueTest, GamesWithoutRomFiles) {
    std::remove(path("mame.nms").c_str());
    writeLists("^PACMAN{Pac-Man{{@\"^PONG{Pong (Rev E){{@\"^BREAKOUT{Breakout{{@\"", "", "");
    writeFile("romless.lst", stamp + "^BREAKOUT{^PONG{");
    writeFile("mame/breakout.zip", "z"); // an archive of one: it is listed once, as found
    applySettingsLine("romless=0");
    ASSERT_EQ(build(), 2);
    EXPECT_EQ(view(), (std::vector<std::string>{"BREAKOUT:0", "PACMAN:0"}));
    applySettingsLine("romless=1");
    ASSERT_EQ(build(), 3);
    EXPECT_EQ(view(), (std::vector<std::string>{"BREAKOUT:0", "PACMAN:0", "PONG:0"}));
    EXPECT_EQ(readFile("MAME.rms").substr(10 + 2 * 240, 240),
              record("PONG", "Pong (Rev E)", "", "", 0, 1, 490));
    EXPECT_EQ(gameCatalogue[0].kind, 2);
    applySettingsLine("romless=0");
}

// A start whose directories and lists are as they were when the catalogue
// was written keeps it as it stands; any change, and a setting of the
// build, makes it anew.
TEST_F(CatalogueTest, AnUnchangedCatalogueIsNotMadeAgain) {
    auto age = [&](const std::string& rel, int hoursAgo) {
        std::filesystem::last_write_time(path(rel), std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::hours(hoursAgo));
    };
    auto ageAll = [&](int hoursAgo) {
        for (const char* f : {"mame", "mame.nms", "mame.lst", "clone.lst", "neogeo.lst"})
            age(f, hoursAgo);
    };
    auto start = [&] {
        int count = 0;
        return buildCatalogue(count, 0, 0, false); // as a start does
    };
    ageAll(2);
    ASSERT_EQ(start(), 4);
    ASSERT_TRUE(exists("MAME.rmk"));
    // a record changed by hand stays while nothing changed
    std::string file = readFile("MAME.rms");
    std::string mark = file;
    mark.replace(10 + 12, 6, "Galaxy");
    writeFile("MAME.rms", mark);
    EXPECT_EQ(start(), 4);
    EXPECT_STREQ(gameCatalogue[0].description, "Galaxy");
    // a rescan asked for makes it anew
    int count = 0;
    EXPECT_EQ(buildCatalogue(count, 0, 0, true), 4);
    EXPECT_EQ(readFile("MAME.rms"), file);

    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"a ROM directory", [&] { age("mame", 1); }},
        {"a names list", [&] { age("mame.nms", 1); }},
        {"a setting of the build", [&] { applySettingsLine("unknowns=1"); }},
        {"the emulator's program", [&] { std::strcpy(emulators[0].exe, "mame64.exe"); }},
    };
    const std::string exe = emulators[0].exe;
    for (const Change& c : changes) {
        ageAll(2);
        applySettingsLine("unknowns=0");
        std::strcpy(emulators[0].exe, exe.c_str());
        ASSERT_EQ(start(), 4) << c.what;
        writeFile("MAME.rms", mark);
        c.make();
        start();
        EXPECT_STRNE(gameCatalogue[0].description, "Galaxy") << c.what;
    }
    applySettingsLine("unknowns=0");
    std::strcpy(emulators[0].exe, exe.c_str());
    // a directory changed a moment ago is not to be trusted: no key then
    age("mame", 0);
    EXPECT_EQ(start(), 4);
    EXPECT_FALSE(exists("MAME.rmk"));
}

} // namespace

// A names file damaged or put back, of the same size as the one written,
// is no catalogue unchanged: the start makes both anew, whole names and all.
TEST_F(CatalogueTest, ADamagedNamesFileIsMadeAnewAtTheNextStart) {
    std::remove(path("mame.nms").c_str());
    writeFile("mame/ddragon6809a.zip", "z");
    writeLists("^DDRAGON6809A{Double Dragon (6809){DDRAGON6809{@\"^PACMAN{Pac-Man{{@\"", "", "");
    for (const char* f : {"mame", "mame.lst", "clone.lst", "neogeo.lst"})
        std::filesystem::last_write_time(path(f), std::filesystem::file_time_type::clock::now() -
                                                      std::chrono::hours(2));
    ASSERT_EQ(build(), 2);
    ASSERT_TRUE(exists("MAME.rmk"));
    std::string names = readFile("MAME.rmn"), damaged = names;
    damaged[names.size() - 1] ^= 0x20; // a letter of the whole parent
    writeFile("MAME.rmn", damaged);
    EXPECT_EQ(build(false), 2); // as a start does
    EXPECT_EQ(readFile("MAME.rmn"), names);
    EXPECT_EQ(gameName(gameCatalogue[0]), "DDRAGON6809A");
}

// A ROM folder at the root of a drive is the root's own stamp, not that of
// the drive's current directory ("C:" alone).
TEST_F(CatalogueTest, AnArchiveAddedAtADrivesRootIsSeenAtTheNextStart) {
    // MAME on the stick, its archives at the stick's root
    makeDir("stick/mame");
    std::filesystem::copy_file(path("mame/mame.exe"), path("stick/mame/mame.exe"));
    std::filesystem::last_write_time(path("stick/mame/mame.exe"),
                                     std::filesystem::last_write_time(path("mame/mame.exe")));
    writeFile("stick/pacman.zip", "z");
    dos::initDrives(("D=" + path("stick")).c_str(), root);
    std::strcpy(emulators[0].path, "D:\\MAME\\");
    std::strcpy(emulators[0].rompathid, "d:\\");
    applySettingsLine("unknowns=1"); // every archive is listed
    auto age = [&](const char* rel) {
        std::filesystem::last_write_time(path(rel), std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::hours(2));
    };
    for (const char* f : {"stick/mame", "stick", "mame.nms", "mame.lst", "clone.lst", "neogeo.lst"})
        age(f);
    int games = build(false);
    ASSERT_TRUE(exists("MAME.rmk"));
    writeFile("stick/newgame.zip", "z");
    age("stick");
    EXPECT_EQ(build(false), games + 1); // as a start does
    applySettingsLine("unknowns=0");
    dos::initDrives("", root);
    std::strcpy(emulators[0].path, "C:\\MAME\\");
}

// A FIFO standing for the names file, the build's key or the catalogue
// itself holds no start: each is taken for missing, never waited on.
TEST_F(CatalogueTest, FifosBesideTheCatalogueHoldNoStart) {
    std::remove(path("mame.nms").c_str());
    for (const char* z : {"arkanoidjbl2", "ddragon6809a"})
        writeFile(std::string("mame/") + z + ".zip", "z");
    writeLists("^ARKANOIDJBL2{Arkanoid (bootleg){ARKANOID{@\"^DDRAGON6809A{Double Dragon "
               "(6809){DDRAGON6809{@\"^PACMAN{Pac-Man{{@\"",
               "", "");
    auto age = [&](const char* rel) {
        std::filesystem::last_write_time(path(rel), std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::hours(2));
    };
    for (const char* file : {"MAME.rmn", "MAME.rmk", "MAME.rms"}) {
        for (const char* f : {"mame", "mame.lst", "clone.lst", "neogeo.lst"})
            age(f);
        ASSERT_GT(build(), 0) << file;
        ASSERT_TRUE(exists("MAME.rmn") && exists("MAME.rmk")) << file;
        std::remove(path(file).c_str());
        ASSERT_EQ(mkfifo(path(file).c_str(), 0600), 0);
        auto started = std::async(std::launch::async, [&] { return build(false); });
        if (started.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "a start waits on the FIFO " << file;
            // a writer lets the reader go
            int fd = open(path(file).c_str(), O_WRONLY | O_NONBLOCK);
            started.wait();
            if (fd >= 0) close(fd);
        }
        started.get();
        std::remove(path(file).c_str());
    }
}
