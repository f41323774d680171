/*
 * Checks how an emulator's own game listing is turned into lists of names, clones and details, and
 * how these are read back. A shell script stands in the emulator's place and prints a text or an
 * XML listing; generateInfoLists parses it and writes stamped .lst files, which loadNamesList and
 * loadInformationList read. Other tests hand a file straight to parseListXml, with a GameSink that
 * counts or formats the games, and compare reading with and without the filter for skipped
 * elements. A failed generation is remembered in shared state, so SetUp calls resetInfoListState
 * before a test starts.
 */
#include "common/text.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/catalogue/lists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Read in binary mode, so the bytes reach the test unchanged. A fixture that cannot be opened
// gives an empty string and no error here; it shows up in the comparisons of the caller.
std::string fixture(const char* name) {
    std::ifstream in(std::string(TLV_SOURCE_DIR) + "/tests/frontend/catalogue/fixtures/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A stand-in for MAME's listing: it prints the fixture it has for the option.
const char* kInfoExe = "#!/bin/sh\n"
                       "d=$(dirname \"$0\")\n"
                       "case \"$1\" in\n"
                       "-listinfo) [ -f \"$d/listinfo.txt\" ] && exec cat \"$d/listinfo.txt\"\n"
                       "  echo \"Error: unknown option: -listinfo\" >&2; exit 1 ;;\n"
                       "-listxml) exec cat \"$d/listxml.xml\" ;;\n"
                       "esac\n";

// The literal is split after \xD9 because a hex escape takes in every hex digit that follows:
// "\xD94" would be read as one escape. The rest is the modification time that SetUp gives the
// script, 04:05:06 on 3 February 2001, with the month before the day.
const std::string kStamp = "\xD9"
                           "4:5:6::2/3/2001|";

// Puts an executable script with a known modification time where the information program is
// expected, so that the stamp at the head of the lists is the same on every run.
class InfoListsTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        // The setting says mame.exe while the script is written as plain "mame"; the stamp test
        // shows that the one leads to the other.
        applySettingsLine("infoexe=mame.exe");
        // A failure in an earlier test of the same process would otherwise make generateInfoLists
        // return 0 at once.
        resetInfoListState();
        writeFile("mame/mame", kInfoExe);
        chmod(path("mame/mame").c_str(), 0755);
        // struct tm counts years from 1900 and months from 0, so 101 and 1 mean February 2001.
        // With tm_isdst at -1, mktime itself works out whether summer time applies, and the stamp
        // comes out in local time wherever the test runs.
        struct tm tm = {};
        tm.tm_year = 101;
        tm.tm_mon = 1;
        tm.tm_mday = 3;
        tm.tm_hour = 4;
        tm.tm_min = 5;
        tm.tm_sec = 6;
        tm.tm_isdst = -1;
        struct utimbuf t = {mktime(&tm), mktime(&tm)};
        // Has to come after writeFile, since writing sets the modification time to the present.
        utime(path("mame/mame").c_str(), &t);
    }
    // Takes the four contents without their stamp and puts kStamp before each. It also checks that
    // the working files, the .ls$ forms of the lists and the captured listing xl$.tmp, are gone
    // once the lists stand.
    void expectLists(const std::string& mame, const std::string& clone, const std::string& neogeo,
                     const std::string& info) {
        EXPECT_EQ(readFile("mame.lst"), kStamp + mame);
        EXPECT_EQ(readFile("clone.lst"), kStamp + clone);
        EXPECT_EQ(readFile("neogeo.lst"), kStamp + neogeo);
        EXPECT_EQ(readFile("mameinfo.lst"), kStamp + info);
        for (const char* f : {"mame.ls$", "clone.ls$", "neogeo.ls$", "mameinfo.ls$", "xl$.tmp"})
            EXPECT_FALSE(exists(f)) << f;
    }
};

TEST_F(InfoListsTest, StampOfTheInfoExe) {
    EXPECT_EQ(listStamp(), kStamp);
    // With no program to date, the stamp shrinks to its first byte, without a time and without the
    // closing bar.
    std::strcpy(emulators[0].infoExe, "missing.exe");
    EXPECT_EQ(listStamp(), "\xD9");
}

TEST_F(InfoListsTest, ListInfoGolden) {
    writeFile("mame/listinfo.txt", fixture("listinfo.txt"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 1);
    std::string console = testing::internal::GetCapturedStdout();
    // rfind with start position 0 can match only at the beginning, so this asks whether the
    // console output starts with the text, whatever follows it.
    EXPECT_EQ(
        console.rfind("\n---------------------------------\nGenerating MAME information lists\n"
                      "---------------------------------\n.Getting information list from MAME\n"
                      ".Proccessing List\n",
                      0),
        0u)
        << console;
    // A clone names its parent in its own record (PUCKMAN, then PACMAN), while the clone list
    // turns the pair round: parent first, then clone. MSLUG, whose parent is NEOGEO, goes to the
    // third list and not to the clone list. In the last list ASTEROID has no values after 16 but
    // keeps the five separators, so later fields do not move up.
    expectLists("^PACMAN{Pac-Man (Midway){{@#"
                "^PUCKMAN{PuckMan (Japan set 1){PACMAN{@ "
                "^MSLUG{Metal Slug - Super Vehicle-001{NEOGEO{@\""
                "^ASTEROID{Asteroids (rev 2){{@ "
                "^TEMPEST{Tempest (rev 3){{@'",
                "^PACMAN{PUCKMAN{", "^MSLUG{",
                "^PACMAN{@\x89<\x02\x02\x10{512{224x288{joy4way{1980{[Namco] (Midway license){"
                "^PUCKMAN{@\x8C<\x02\x02\x08{512{224x288{joy4way{1980{Namco{"
                "^MSLUG{@\xA5;\x02\x02"
                "^ASTEROID{@\x84<\x01\x01\x08{16{{{{{"
                "^TEMPEST{@\x93<\x02\x03\x08{256{0x0{dial{1980{Atari{");
}

TEST_F(InfoListsTest, ListXmlWhenListInfoIsUnknown) {
    // No listinfo.txt is written, so the script answers -listinfo with an error and exit code 1.
    // Only then does the XML listing matter.
    writeFile("mame/listxml.xml", fixture("listxml.xml"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 1);
    testing::internal::GetCapturedStdout();
    // The same record formats as from the text listing, here with five games from XML.
    // ListsKeepTheirSortedIndexBesideThem uses this fixture too and depends on the lengths and
    // order of these records.
    expectLists("^PACMAN{Pac-Man (Midway){{@#"
                "^PUCKMAN{PuckMan (Japan set 1){PACMAN{@#"
                "^MSLUG{Metal Slug & co{NEOGEO{@ "
                "^PGMGAME{A PGM game{{@#"
                "^ASTEROID{Asteroids (rev 4){{@&",
                "^PACMAN{PUCKMAN{", "^MSLUG{",
                "^PACMAN{@\x89=\x02\x02\x08{16{288x224{joy4way{1980{Namco (Midway license){"
                "^PUCKMAN{@\x89=\x02\x02\x08{16{288x224{joy4way{1980{Namco{"
                "^MSLUG{@\xA4;\x02\x02\x08{16{320x224{doublejoy8way{1996{Nazca{"
                "^PGMGAME{@\x99;\x04\x04\x08{16{448x224{stick{1997{IGS{"
                "^ASTEROID{@\x9F>\x02\x02\x08{16{0x0{joy2way{1979{Atari{");
}

TEST_F(InfoListsTest, BannerGivesStampOnlyLists) {
    // A program that ignores the option and prints just its banner: the output holds no game. The
    // result is 0, yet the four lists are written with their stamp, unlike after a listing that
    // cannot be parsed, which leaves none.
    writeFile("mame/listinfo.txt",
              "M.A.M.E. v0.37b5 (Jun 26 2000)\nCopyright (C) 1997-2000 by Nicola Salmoria\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 0);
    testing::internal::GetCapturedStdout();
    expectLists("", "", "", "");

    // stamp-only lists count as missing: the next load makes them again
    writeFile("mame/listinfo.txt", fixture("listinfo.txt"));
    // Nobody calls generateInfoLists here: loadNamesList finds the list without games and runs the
    // generation itself, which is why its console output is captured.
    TextList names;
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadNamesList(names, "mame.lst", ListKind::Names), 1);
    testing::internal::GetCapturedStdout();
    const char* pac = names.find("PACMAN");
    ASSERT_NE(pac, nullptr);
    // Fields are counted after the name: 1 is the description, 2 the parent. PUCKMAN's second
    // field is therefore PACMAN.
    EXPECT_EQ(TextList::field(pac, 1), "Pac-Man (Midway)");
    EXPECT_EQ(TextList::field(names.find("PUCKMAN"), 2), "PACMAN");
}

TEST_F(InfoListsTest, FailedListingLeavesNoLists) {
    // With no listinfo.txt the script refuses the first option, and the second one yields text
    // that no XML parser accepts, so both ways of getting a listing fail.
    writeFile("mame/listxml.xml", "this is not XML");
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 0);
    testing::internal::GetCapturedStdout();
    for (const char* f :
         {"mame.lst", "clone.lst", "neogeo.lst", "mameinfo.lst", "mame.ls$", "xl$.tmp"})
        EXPECT_FALSE(exists(f)) << f;

    std::strcpy(emulators[0].infoExe, "missing.exe");
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(InfoListsTest, FreeSpaceCheckAndTempDrive) {
    writeFile("mame/listinfo.txt", fixture("listinfo.txt"));
    makeDir("ddrive");
    // Maps D: to a directory of its own, so that the temporary listing can go to another drive
    // than the lists. tempdrive 3 appears as F in the message below, which makes 1 the D drive.
    dos::initDrives(("D=" + path("ddrive")).c_str(), root);
    settings.tempdrive = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 1); // skipspacecheck 0: no check
    testing::internal::GetCapturedStdout();
    // The listing file has to be removed from the drive it was written to, not just looked for
    // beside the lists.
    EXPECT_FALSE(exists("ddrive/xl$.tmp"));

    // checked only with skipspacecheck 1; a drive that cannot be read has no room
    applySettingsLine("skipspacecheck=1");
    settings.tempdrive = 3; // F: is not mapped
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 0);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        console.find("There is not enough space on your F drive to store MAME's game list output\n"
                     "(approx) Space required - 6,500,000 bytes\nSpace available - 0 bytes\n"),
        std::string::npos)
        << console;
    // the failure holds for the rest of the run
    settings.tempdrive = 0;
    // The drive setting is usable again, yet the call returns 0 and prints nothing, not even the
    // heading: the remembered failure is looked at before any work starts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Clears the remembered failure. The space check is still switched on for the next call and
    // now passes.
    resetInfoListState();
    testing::internal::CaptureStdout();
    EXPECT_EQ(generateInfoLists(), 1); // this disk has room
    testing::internal::GetCapturedStdout();
}

// Keeps two numbers and no game text, so that memory growth measured around a parse comes from the
// reader and not from the sink.
struct Counter : GameSink {
    long games = 0;
    size_t longest = 0;
    void game(const GameInfo& g) override {
        ++games;
        longest = std::max(longest, g.description.size());
    }
};

TEST_F(InfoListsTest, XmlListingIsStreamed) {
    {
        // The inner block closes the stream at its end, which writes out its buffer; without that
        // the parser could meet a file cut short.
        std::ofstream out(path("big.xml"));
        out << "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n";
        for (int i = 0; i < 50000; ++i)
            out << "<machine name=\"game" << i
                << "\" sourcefile=\"x.cpp\"><description>Game number " << i
                << "</description><year>1990</year><manufacturer>Maker</manufacturer>"
                << "<rom name=\"a.bin\" size=\"1024\" crc=\"00000000\" "
                   "sha1=\"0000000000000000000000000000000000000000\"/>"
                << "<rom name=\"b.bin\" size=\"1024\" crc=\"00000000\" "
                   "sha1=\"0000000000000000000000000000000000000000\"/>"
                << "<display type=\"raster\" rotate=\"0\" width=\"320\" height=\"240\" "
                   "refresh=\"60\"/>"
                << "<input players=\"2\" coins=\"2\"><control type=\"joy\" ways=\"8\" "
                   "buttons=\"2\"/></input>"
                << "<driver status=\"good\"/></machine>\n";
        out << "</mame>\n";
    }
    // ru_maxrss is the highest resident size the process has reached, in kilobytes on Linux. It
    // never falls, so the difference between the two readings is how far the parse raised that
    // peak. The first reading is taken after the file was written, to leave the writing out of it.
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    dos::File* in = dos::fileOpen("big.xml", "rb");
    ASSERT_NE(in, nullptr);
    Counter c;
    EXPECT_EQ(parseListXml(in, c), 50000);
    dos::fileClose(in);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(c.games, 50000);
    // the listing is about 30 MB; reading it must not hold it
    long grownKb = after.ru_maxrss - before.ru_maxrss;
    // The bound is 8 MB against a listing of about 30 MB: a reader that held the whole text would
    // go far past it, while buffers for single pieces fit well below.
    EXPECT_LT(grownKb, 8 * 1024) << "peak memory grew by " << grownKb << " KB";
}

// The four lists as a parse of the listing file itself gives them.
struct Records : GameSink {
    // In the order of kListFiles, as formatGameRecords fills its array: names, clones, NeoGeo
    // games, details. The stamp is not part of these strings, so a comparison with a file has to
    // put it in front.
    std::string lists[4];
    std::string romless; // the machines that need no files, as "romless.lst" holds them
    // Formats the game and appends the four pieces. A piece may stay empty, for instance the clone
    // record of a game without a parent.
    void game(const GameInfo& g) override {
        std::string r[4];
        formatGameRecords(g, r);
        for (int i = 0; i < 4; ++i)
            lists[i] += r[i];
        if (!g.needsFiles) romless += "^" + txt::upper(g.name) + "{";
    }
};

TEST_F(InfoListsTest, StreamedListXmlGivesWhatTheFileGives) {
    {
        std::ofstream out(path("mame/listxml.xml"));
        out << "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n";
        const char* status[] = {"good", "imperfect", "preliminary"};
        // The properties repeat at different intervals (7, 5, 11, 4, 9, 3 and so on), so that 3000
        // machines bring many combinations of them.
        for (int i = 0; i < 3000; ++i) {
            out << "<machine name=\"set" << i << "\"";
            // 429 of the 3000 machines are marked as a BIOS. Even if every one of them is left
            // out, 2571 games remain, which is why the test below asks for more than 2500.
            if (i % 7 == 1) out << " isbios=\"yes\"";
            // The clone branch wins where both conditions hold: set47 fits i % 5 == 2 and i % 11
            // == 3 and becomes a clone of set46, not a NeoGeo game.
            if (i % 5 == 2)
                out << " cloneof=\"set" << i - 1 << "\" romof=\"set" << i - 1 << "\"";
            else if (i % 11 == 3)
                out << " romof=\"neogeo\"";
            out << "><description>Game &amp; number " << i << " (rev " << i % 4
                << ")</description><year>19" << 80 + i % 20 << "</year><manufacturer>Maker "
                << i % 13 << "</manufacturer>";
            // From none to three ROMs. Every fourth machine has none and so belongs in the list of
            // games that need no files.
            for (int r = 0; r < i % 4; ++r)
                out << "<rom name=\"r" << r << ".bin\" size=\"1024\" crc=\"0000000" << r << "\"/>";
            out << "<display type=\"" << (i % 9 == 0 ? "vector" : "raster") << "\" rotate=\""
                << (i % 3) * 90 << "\" width=\"" << 256 + i % 64 << "\" height=\"224\" refresh=\""
                << 50 + i % 15 << ".5\"/><input players=\"" << 1 + i % 4 << "\" coins=\"" << i % 3
                << "\"><control type=\"" << (i % 2 ? "joy" : "dial") << "\" ways=\""
                << (i % 2 ? "8" : "") << "\" buttons=\"" << i % 17
                << "\"/></input><driver status=\"" << status[i % 3] << "\"/></machine>\n";
        }
        out << "</mame>\n";
    }
    // The listing travels through the script's output here, because there is no listinfo.txt to
    // satisfy the first option. Afterwards the same file is parsed directly, and both ways must
    // give the same bytes.
    testing::internal::CaptureStdout();
    ASSERT_EQ(generateInfoLists(), 1);
    testing::internal::GetCapturedStdout();

    dos::File* in = dos::fileOpen("c:\\mame\\listxml.xml", "rb");
    ASSERT_NE(in, nullptr);
    Records fromFile;
    EXPECT_GT(parseListXml(in, fromFile), 2500);
    dos::fileClose(in);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readFile(kListFiles[i]), kStamp + fromFile.lists[i]) << kListFiles[i];
    // The fifth list carries the same stamp as the other four.
    EXPECT_EQ(readFile(kRomlessList), kStamp + fromFile.romless);
    EXPECT_FALSE(exists("xl$.tmp"));
}

// What expat reads of a listing without the elements no list reads gives the
// same games as the whole listing, however the markup around them looks.
TEST_F(InfoListsTest, SkippedElementsChangeNoGame) {
    // Puts the markup under test between the description and the driver element. If the filter
    // dropped too much after it, the driver tag or the end of the machine would be lost and the
    // two readings would differ.
    auto machine = [](const std::string& inside) {
        return "<machine name=\"m\"><description>D</description>" + inside +
               "<driver status=\"good\"/></machine>\n";
    };
    std::string big;
    // Numbers of growing length and zero to two tabs change the length of the records, so the
    // borders between pieces fall at many different places inside a tag.
    for (int i = 0; i < 12000; ++i) // about 3 MB: tags straddle the pieces read
        big += "<machine name=\"g" + std::to_string(i) + "\" cloneof=\"p\"><description>G " +
               std::to_string(i) + "</description>" + std::string(i % 3, '\t') +
               "<rom name=\"r.bin\" size=\"" + std::to_string(i) +
               "\" crc=\"01234567\" sha1=\"0123456789abcdef0123456789abcdef01234567\"/>\n"
               "<dipswitch name=\"Lives\" tag=\"DSW\" mask=\"3\"><dipvalue name=\"" +
               std::to_string(i % 5) +
               "\" value=\"0\"/></dipswitch><display type=\"raster\" "
               "rotate=\"90\" width=\"224\" height=\"" +
               std::to_string(200 + i % 99) + "\" refresh=\"60\"/><year>1981</year></machine>\n";
    // games is the result wanted from both readings; -1 stands for a listing that is not
    // well-formed. The last three cases have their error in or beside a ROM element, which the
    // filter would drop, so they show that skipping must not hide an error.
    struct Case {
        const char* what;
        std::string body;
        long games;
    } cases[] = {
        {"many machines", "<mame>" + big + "</mame>", 12000},
        {"a document type with defaults and an entity holding markup",
         "<!DOCTYPE mame [\n<!ELEMENT mame ANY>\n<!ATTLIST machine runnable (yes|no) \"yes\">\n"
         "<!ENTITY r \"<rom name='x'/><year>1999</year>\">\n]>\n<mame>" +
             machine("&r;<rom name=\"y\"/>") + "</mame>\n",
         1},
        {"markup in a comment and in character data",
         "<mame><!-- <rom name=\"a\"/> <machine name=\"hidden\"> -->" +
             machine("<![CDATA[<rom name=\"b\"/>]]><?pi <rom/> ?>") +
             "<machine name=\"c\"><description><![CDATA[A <rom name=\"c\"/> in text]]>"
             "</description></machine></mame>\n",
         2},
        {"quotes holding > and />",
         "<mame>" + machine("<rom name=\"a>b/>\" crc='1\"2'/><sample name=\"x/>\"></sample>") +
             "</mame>",
         1},
        {"nested elements, names alike",
         "<mame>" +
             machine("<port tag=\"IN0\"><analog mask=\"1\"/></port><roms/><romx>t</romx>"
                     "<dipswitch name=\"a\"><dipvalue name=\"b\"><condition tag=\"c\"/>"
                     "</dipvalue><diplocation name=\"SW\"/></dipswitch>") +
             "</mame>",
         1},
        {"machines with and without files",
         "<mame><machine name=\"pong\"><description>Pong</description></machine>"
         "<machine name=\"d\"><disk name=\"d\"/><description>D</description></machine>"
         "<machine name=\"r\"><description>R</description><rom name=\"a\"/><rom "
         "name=\"b\"/></machine><machine name=\"dev\" isdevice=\"yes\"></machine>"
         "<machine name=\"breakout\"><description>B</description><sample name=\"s\"/>"
         "</machine></mame>",
         4},
        {"a stray end tag", "<mame>" + machine("</rom>") + "</mame>", -1},
        {"a tag cut short", "<mame>" + machine("") + "<rom name=\"a\"", -1},
        {"a < in a value", "<mame>" + machine("<rom name=\"a<b\"/>") + "</mame>", -1},
    };
    for (const Case& c : cases) {
        writeFile("l.xml", "<?xml version=\"1.0\"?>\n" + c.body);
        Records some, all;
        // The first round fills "some" with the filter on, the second "all" with it off. The file
        // is opened anew for each round, since the first has read it.
        for (bool skip : {true, false}) {
            dos::File* in = dos::fileOpen("l.xml", "rb");
            ASSERT_NE(in, nullptr);
            EXPECT_EQ(parseListXml(in, skip ? some : all, skip), c.games) << c.what;
            dos::fileClose(in);
        }
        // Compared after a failed parse as well: games handed over before the error must be the
        // same in both readings.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(some.lists[i], all.lists[i]) << c.what << ", " << kListFiles[i];
        EXPECT_EQ(some.romless, all.romless) << c.what;
        // Only one case has its outcome spelled out. Of its five machines the device is no game,
        // which leaves 4; "d" has a disk and "r" has ROMs, so pong and breakout remain, and a
        // sample does not count as a needed file.
        if (c.body.find("pong") != std::string::npos) {
            EXPECT_EQ(some.romless, "^PONG{^BREAKOUT{");
        }
    }
}

// Reading stops where the root element ends: whatever still holds the stream
// open (a helper MAME's wrapper left behind) is not waited for.
TEST_F(InfoListsTest, ListXmlEndsWithItsRootElement) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // Opening the FIFO for reading and writing does not block on Linux, and while this descriptor
    // is open a reader gets no end of file. A parser that read on after the root element would
    // hang here.
    int writer = open(path("pipe").c_str(), O_RDWR); // held open to the end
    ASSERT_GE(writer, 0);
    std::string listing = "<?xml version=\"1.0\"?>\n<mame><machine name=\"a\"><description>A"
                          "</description><rom name=\"r\"/></machine></mame>\n<!-- end -->\n";
    for (bool skip : {true, false}) {
        // The listing is small enough to fit in the pipe's buffer, so the write returns before
        // anyone reads.
        ASSERT_EQ(write(writer, listing.data(), listing.size()),
                  static_cast<ssize_t>(listing.size()));
        dos::File* in = dos::fileOpen("c:\\pipe", "rb");
        ASSERT_NE(in, nullptr);
        Records got;
        EXPECT_EQ(parseListXml(in, got, skip), 1);
        dos::fileClose(in);
    }
    close(writer);
}

// The filter is only a shortcut: with it and without it, expat must give the
// same games and the same result, whatever the listing holds.
TEST_F(InfoListsTest, FilteredAndUnfilteredGiveTheSameLists) {
    const std::string machine = "<machine name=\"a\"><description>D</description>";
    const std::string endMachine = "<driver status=\"good\"/></machine>";
    // 2 << 20 is 2,097,152 characters, so one comment, value or section is longer than a megabyte
    // and has to be carried over many pieces.
    const std::string mb2(2 << 20, 'x');
    // UTF-16: the code units U+3C41 U+6F72 U+3E6D hold the bytes "<rom>"
    auto utf16 = [](const std::string& ascii, bool big, bool bom) {
        // The mark is FE FF for big-endian and FF FE for little-endian text. Without it the parser
        // depends on the encoding named in the XML declaration.
        std::string out = bom ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
        // Writes one 16-bit unit, high byte first when big is set: '<' (0x3C) becomes 00 3C, or 3C
        // 00 in little-endian order.
        auto unit = [&](unsigned u) {
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        };
        // '@' stands for six units that are plain text to XML but contain the bytes of a ROM tag.
        // In little-endian order the first three give 41 3C 72 6F 6D 3E, which is "A<rom>"; in
        // big-endian order the last three give 3C 72 6F 6D 3E 41, "<rom>A". A filter that searched
        // the bytes without regard to the encoding would cut into the description.
        for (char c : ascii)
            if (c == '@')
                for (unsigned u : {0x3C41u, 0x6F72u, 0x3E6Du, 0x3C72u, 0x6F6Du, 0x3E41u})
                    unit(u);
            else
                unit(static_cast<unsigned char>(c));
        return out;
    };
    const std::string inText = "<mame><machine name=\"a\"><description>@</description>"
                               "<rom name=\"r\"/></machine></mame>";
    std::string longProlog = "<?xml version=\"1.0\"?><!--";
    // Six bytes a turn, about 240,000 in all, before the root element begins. XML allows '>'
    // inside a comment, so none of these ends a tag.
    for (int i = 0; i < 40000; ++i) // a '>' every few bytes: a piece ends at each
        longProlog += "a > b ";
    longProlog += "-->";
    // The cases aim at places where a filter on the raw text could disagree with the parser:
    // constructs longer than a megabyte, other encodings, tags quoted inside values, and a root
    // that has the name of a skipped element. That root must stay, or its machine would be lost.
    // Where -1 is wanted, both readings have to fail.
    struct Case {
        const char* what;
        std::string body;
        long games;
    } cases[] = {
        {"a comment over a megabyte inside a ROM",
         "<mame>" + machine + "<rom><!--" + mb2 + "--></rom>" + endMachine + "</mame>", 1},
        {"a CDATA section over a megabyte inside a port",
         "<mame>" + machine + "<port><![CDATA[" + mb2 + "]]></port>" + endMachine + "</mame>", 1},
        {"a value over a megabyte in a DIP switch",
         "<mame>" + machine + "<dipswitch><dipvalue name=\"" + mb2 + "\"/></dipswitch>" +
             endMachine + "</mame>",
         1},
        {"a PI over a megabyte, then a ROM",
         "<mame>" + machine + "<?pi " + mb2 + "?><rom name=\"r\"></rom>" + endMachine + "</mame>",
         1},
        {"markup right after the root tag",
         "<mame><!-- <rom> ' --><![CDATA[<rom name=\"x\">]]>" + machine + endMachine + "</mame>",
         1},
        {"UTF-16LE with a byte order mark", utf16(inText, false, true), 1},
        {"UTF-16BE with a byte order mark", utf16(inText, true, true), 1},
        {"UTF-16BE declared, no byte order mark",
         utf16("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>" + inText, true, false), 1},
        {"Latin-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><mame>" + machine +
             "<rom name=\"\xE9\"/>" + endMachine + "</mame>",
         1},
        {"a long prolog with many '>'", longProlog + "<mame>" + machine + endMachine + "</mame>",
         1},
        {"a root named like a skipped element", "<rom><machine name=\"a\"/></rom>", 1},
        {"a skipped element after the root", "<mame>" + machine + endMachine + "</mame><rom/>", -1},
        {"a ROM tag inside a kept tag's value",
         "<mame><machine name=\"a<rom/>\"><description>D</description></machine></mame>", -1},
        {"a ROM tag inside a skipped tag's value",
         "<mame>" + machine + "<rom name=\"a<rom/>\"/>" + endMachine + "</mame>", -1},
    };
    for (const Case& c : cases) {
        writeFile("l.xml", c.body);
        Records some, all;
        for (bool skip : {true, false}) {
            dos::File* in = dos::fileOpen("l.xml", "rb");
            ASSERT_NE(in, nullptr);
            // The message names the reading as well as the case, because the same check runs twice
            // and a failure with the filter on points to the filter.
            EXPECT_EQ(parseListXml(in, skip ? some : all, skip), c.games)
                << c.what << (skip ? ", filtered" : ", unfiltered");
            dos::fileClose(in);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(some.lists[i], all.lists[i]) << c.what << ", " << kListFiles[i];
    }
}

} // namespace

namespace {

// "{" and "^" in a text, or as a record byte (123 Hz, 94 players), would
// start phantom records or shift fields: only the format separates.
TEST_F(InfoListsTest, SeparatorsComeOnlyFromTheFormat) {
    GameInfo g;
    g.name = "pac^man";
    g.description = "Pac-Man {Midway}";
    g.parent = "puck{man";
    g.manufacturer = "Namco^Midway";
    g.year = "19{80";
    // The codes of '{' and '^' are 123 and 94, so these two numbers, stored as single bytes, would
    // look like separators.
    g.frequency = 123;
    g.players = 94;
    std::string r[4];
    formatGameRecords(g, r);
    // '{' becomes '(' and '^' becomes an apostrophe, while '}' separates nothing and stays. The
    // names are put in upper case as well.
    EXPECT_EQ(r[0], "^PAC'MAN{Pac-Man (Midway}{PUCK(MAN{@ ");
    EXPECT_EQ(r[1], "^PUCK(MAN{PAC'MAN{");
    TextList info;
    info.text = r[3];
    // Text assigned by hand has no index yet, and the lookup in gameInformation goes through it.
    info.buildIndex();
    // gameInformation reads the global list, so the test's list takes its place for one call. The
    // swap back comes before ASSERT_TRUE, which leaves the function on failure and would otherwise
    // leave the test's list behind for later tests.
    std::swap(info, gameInfoList);
    GameInfo back;
    bool found = gameInformation("PAC'MAN", back);
    std::swap(info, gameInfoList);
    ASSERT_TRUE(found) << r[3];
    EXPECT_EQ(back.frequency, 124); // one up, the nearest value that is no separator
    EXPECT_EQ(back.players, 95);
    EXPECT_EQ(back.year, "19(80");
    EXPECT_EQ(back.manufacturer, "Namco'Midway");

    // A names file has the description first and the game name after the bar; the text built from
    // it turns them round into "^NAME{description{".
    writeFile("mame.nms", "Pac-Man {Midway}|puckman\nGal^aga|gal{aga\n");
    TextList names;
    ASSERT_EQ(readNamesFile(names, "mame.nms"), 1);
    names.buildIndex();
    EXPECT_EQ(names.text, "^PUCKMAN{Pac-Man (Midway}{^GAL(AGA{Gal'aga{");
    ASSERT_NE(names.find("PUCKMAN"), nullptr);
    EXPECT_EQ(TextList::field(names.find("PUCKMAN"), 1), "Pac-Man (Midway}");
    // A '^' left standing in "Gal^aga" would have started a record in the middle of the
    // description.
    EXPECT_EQ(names.find("AGA"), nullptr);
}

// A list keeps its sorted index beside it, stamped like the list: made by
// the first read, used by the next, and dropped (then made again) when the
// index does not fit the list's bytes or the lists are made anew.
TEST_F(InfoListsTest, ListsKeepTheirSortedIndexBesideThem) {
    writeFile("mame/listxml.xml", fixture("listxml.xml"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(generateInfoLists(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(exists("mame.idx"));
    // Four bytes, lowest first, whatever the machine's own order: 5 becomes 05 00 00 00.
    auto word = [](uint32_t v) {
        std::string w;
        for (int i = 0; i < 4; ++i)
            w += char((v >> (8 * i)) & 0xFF);
        return w;
    };
    // A key takes eight bytes, the offset and then the size. The offset is that of the '^', but
    // the size counts the name alone, so ASTEROID has 8 and not 10.
    auto key = [&](uint32_t at, uint32_t size) { return word(at) + word(size); };
    // "^NAME{" of the five games, at offsets counted from the list's first byte
    std::string mame = readFile("mame.lst");
    auto at = [&](const char* record) { return uint32_t(mame.find(record)); };
    // The stamp, the length of the list, the number of keys, then the keys sorted by name and not
    // in list order. With this fixture the list has 171 bytes; ASTEROID, its last record, begins
    // at 140 and comes first here, while PACMAN, the first record, begins at 17, right after the
    // stamp.
    std::string golden = kStamp + word(uint32_t(mame.size())) + word(5) + key(at("^ASTEROID{"), 8) +
                         key(at("^MSLUG{"), 5) + key(at("^PACMAN{"), 6) + key(at("^PGMGAME{"), 7) +
                         key(at("^PUCKMAN{"), 7);
    auto load = [](TextList& list) { return loadNamesList(list, "mame.lst", ListKind::Names); };
    TextList names;
    ASSERT_EQ(load(names), 1);
    EXPECT_EQ(readFile("mame.idx"), golden);
    EXPECT_EQ(readFile("mame.lst"), mame); // the list's own bytes stay as written
    EXPECT_FALSE(exists("mame.id$"));
    // Kept as the reference for the loads below, which start from altered index files and must
    // arrive at the same offsets.
    std::vector<TextList::Key> sorted = names.index;

    struct Case {
        const char* what;
        std::string index;
    };
    std::string unsorted = golden;
    // Exchanges the last two keys of eight bytes each, PGMGAME and PUCKMAN. Both still point at
    // real records; just their order is wrong, which a search by halves could not cope with.
    std::swap_ranges(unsorted.end() - 16, unsorted.end() - 8, unsorted.end() - 8);
    std::string offKey = golden;
    // The first key starts eight bytes after the stamp, behind the length and the count. Raising
    // its lowest byte moves ASTEROID's offset from 140 to 141, off the '^' and onto the first
    // letter.
    offKey[kStamp.size() + 8] = char(offKey[kStamp.size() + 8] + 1);
    // Apart from the first, these index files are wrong in one respect each. "A record missing" is
    // consistent in itself: the count says 4 and 32 bytes of keys follow, so only a comparison
    // with the list shows that PUCKMAN is absent.
    const Case cases[] = {
        {"kept", golden},
        {"cut short", golden.substr(0, golden.size() - 3)},
        {"another stamp", "\xD9"
                          "1:2:3::4/5/2000|" +
                              golden.substr(kStamp.size())},
        {"another length",
         kStamp + word(uint32_t(mame.size() + 1)) + golden.substr(kStamp.size() + 4)},
        {"keys out of order", unsorted},
        {"a key off its record", offKey},
        {"a record missing",
         kStamp + word(uint32_t(mame.size())) + word(4) + golden.substr(kStamp.size() + 8, 32)},
        {"empty", ""},
    };
    // An index that does not fit must cost no more than making it again: the load still returns 1,
    // the offsets are right, and the file on disk ends up equal to the golden one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("mame.idx", c.index);
        TextList again;
        ASSERT_EQ(load(again), 1);
        // ASSERT, because the loop below indexes both vectors up to the same size.
        ASSERT_EQ(again.index.size(), sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(again.index[i].at, sorted[i].at);
        EXPECT_EQ(TextList::field(again.find("PGMGAME"), 1), "A PGM game");
        EXPECT_EQ(readFile("mame.idx"), golden); // made again where it did not fit
    }

    // the lists made anew drop the indexes of the old ones
    TextList info;
    // The information list gets an index of its own in the same way, which gives the next
    // generation two files to drop.
    ASSERT_EQ(loadInformationList(info, "mameinfo.lst"), 1);
    EXPECT_TRUE(exists("mameinfo.idx"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(generateInfoLists(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(exists("mame.idx"));
    EXPECT_FALSE(exists("mameinfo.idx"));
}

} // namespace
