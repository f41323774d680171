#include "frontend/emulators/todaysmame.h"

#include "common/command_block.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/discovery.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/launch/launch.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

using tlvtest::dosForm;

class TodaysMameTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", path("home").c_str(), 1);
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1); // no extension answers there
        tlvtest::useBuiltInMame();
        applySettingsLine("infoexe=mame.exe");
        resetInfoListState();
        optionCount = 0;
        tlvtest::layOutTodaysMame(path("mame"),
                                  "$HOME/mame/roms;" + path("romsA") + ";" + path("romsB"));
        writeFile("mame/calls", "");
        writeFile("home/mame/roms/puckman.zip", "z");
        writeFile("romsA/mslug.zip", "z");
        writeFile("romsB/asteroid.zip", "z");
        writeFile("romsB/puckman.zip", "z"); // the first directory's wins
        initMameDef();
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        TempDirTest::TearDown();
    }
    std::string romDirs() const {
        return dosForm(path("home/mame/roms")) + ";" + dosForm(path("romsA")) + ";" +
               dosForm(path("romsB"));
    }
    // What MAME was asked, one option a line; forgotten afterwards.
    std::string calls() {
        std::string c = readFile("mame/calls");
        writeFile("mame/calls", "");
        return c;
    }
    // The calls sorted: "-showconfig" runs beside "-listxml".
    std::string callsInAnyOrder() {
        std::vector<std::string> lines;
        std::string c = calls(), out;
        for (size_t at = 0, nl; (nl = c.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(c.substr(at, nl + 1 - at));
        std::sort(lines.begin(), lines.end());
        for (const std::string& l : lines)
            out += l;
        return out;
    }
    int build() {
        int count = 0;
        testing::internal::CaptureStdout();
        int records = buildCatalogue(count, 0, -1, true);
        testing::internal::GetCapturedStdout();
        return records;
    }
    std::string savedHome;
};

TEST_F(TodaysMameTest, RomPathOfShowConfig) {
    setenv("HOME", "/home/ann", 1);
    std::string longA = "/" + std::string(200, 'a'), longB = "/" + std::string(60, 'b');
    struct Case {
        std::string text, dirs;
    } cases[] = {
        {"rompath                   $HOME/mame/roms;/usr/local/share/games/mame/roms;"
         "/usr/share/games/mame/roms\n",
         "\\home\\ann\\mame\\roms;\\usr\\local\\share\\games\\mame\\roms;"
         "\\usr\\share\\games\\mame\\roms"},
        {"#\nhomepath .\nrompath \"~/roms;roms\"\nrompath /never\n", "\\home\\ann\\roms;roms"},
        {"rompath ${HOME};~;~bob/roms;$HOMEDIR/x\n",
         "\\home\\ann;\\home\\ann;~bob\\roms;$HOMEDIR\\x"},
        {"rompath ;\"/a b\" ; /c;\n", "\\a b;\\c"},
        {"rompaths /x\nhashpath /y\n", ""},
        // an entry that does not fit is dropped whole, the ones after it stay
        {"rompath " + longA + ";" + longB + ";/c\n", dosForm(longA) + ";\\c"},
    };
    for (const Case& c : cases) {
        writeFile("show.txt", c.text);
        dos::File* f = dos::fileOpen("show.txt", "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(showConfigRomPath(f), c.dirs) << c.text;
        dos::fileClose(f);
    }
}

TEST_F(TodaysMameTest, SnapshotDirectoryOfShowConfigBecomesTheScreenShots) {
    setenv("HOME", "/home/ann", 1);
    struct Case {
        std::string text, dir;
    } cases[] = {
        {"rompath roms\nsnapshot_directory        $HOME/.mame/snap\n", "\\home\\ann\\.mame\\snap"},
        {"snapshot_directory \"snap\"\n", "snap"},
        {"snapshot_directory_x /a\nsnapshot_directory\n", ""},
        {"snapshot_directory /a;/b\n", "\\a"},
        {"rompath roms\n", ""},
    };
    for (const Case& c : cases) {
        writeFile("show.txt", c.text);
        dos::File* f = dos::fileOpen("show.txt", "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(showConfigSnapshotDirectory(f), c.dir) << c.text;
        dos::fileClose(f);
    }
    // kept with the lists, and MAME's screen shots are looked for there
    ASSERT_EQ(keepRomPathList(listStamp(), true, "roms", "\\home\\ann\\.mame\\snap"), 1);
    std::string dirs, snaps;
    EXPECT_EQ(readRomPathList(dirs, snaps), 1);
    EXPECT_EQ(dirs, "roms");
    EXPECT_EQ(snaps, "\\home\\ann\\.mame\\snap");
    initMameDef();
    EXPECT_STREQ(emulators[0].pngdir, "\\home\\ann\\.mame\\snap");
    EXPECT_STREQ(emulators[0].rompathid, "roms");
}

TEST_F(TodaysMameTest, RecognisedAtTheFirstStartAndKeptWithTheLists) {
    EXPECT_EQ(emulators[0].writetoini, 1); // nothing is known yet
    // the first build makes the lists before it searches, so MAME's own directories count
    EXPECT_EQ(build(), 3);
    EXPECT_EQ(callsInAnyOrder(), "-listxml\n-showconfig\n"); // no "-listinfo" first
    EXPECT_EQ(readFile("rompath.lst"), listStamp() + "^ROMPATH{" + romDirs() + "{");
    EXPECT_STREQ(emulators[0].rompathid, romDirs().c_str());
    EXPECT_EQ(emulators[0].writetoini, 0);
    EXPECT_EQ(emulators[0].optionsasargs, 1);
    EXPECT_FALSE(exists("xl$.tmp"));

    // in rompath order: the home directory's, then the two others' (after the
    // names without extension in MAME's own directory, never its program)
    std::vector<FoundFile> found;
    dos::changeDirectory(emulators[0].path);
    int n = buildFoundList(found);
    dos::changeDirectory("c:\\");
    std::string order;
    for (int i = 0; i < n; ++i)
        order += std::string(found[i].name) + " ";
    EXPECT_EQ(order, "CALLS PUCKMAN MSLUG ASTEROID ");

    // a start with the lists asks MAME nothing
    initMameDef();
    EXPECT_STREQ(emulators[0].rompathid, romDirs().c_str());
    EXPECT_EQ(build(), 3);
    EXPECT_EQ(calls(), "");

    // a new MAME program makes new lists and asks again
    writeFile("mame/listxml.xml",
              tlvtest::sourceFile("tests/frontend/catalogue/fixtures/listxml.xml"));
    std::string before = listStamp();
    writeFile("mame/rompath.txt", path("romsB") + "\n");
    struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path("mame/mame").c_str(), t, 0);
    ASSERT_NE(listStamp(), before);
    initMameDef();
    EXPECT_EQ(emulators[0].writetoini, 1); // the kept file is stale
    EXPECT_EQ(build(), 2);
    EXPECT_EQ(callsInAnyOrder(), "-listxml\n-showconfig\n"); // no "-listinfo" first
    EXPECT_STREQ(emulators[0].rompathid, dosForm(path("romsB")).c_str());
}

TEST_F(TodaysMameTest, UsedInTheRunThatLearnsIt) {
    // lists made at start-up, before any catalogue: this run already uses them
    testing::internal::CaptureStdout();
    ASSERT_EQ(generateInfoLists(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(emulators[0].writetoini, 0);
    EXPECT_STREQ(emulators[0].rompathid, romDirs().c_str());

    // lists and catalogue from before rompath.lst, the catalogue read from its
    // file: learnt all the same
    EXPECT_EQ(build(), 3);
    calls();
    ASSERT_EQ(dos::fileDelete("rompath.lst"), 0);
    initMameDef();
    EXPECT_EQ(emulators[0].writetoini, 1);
    applySettingsLine("instantstart=1");
    int count = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(buildCatalogue(count, 0, -1, false), 3);
    testing::internal::GetCapturedStdout();
    applySettingsLine("instantstart=0");
    EXPECT_EQ(callsInAnyOrder(), "-listxml\n-showconfig\n"); // no "-listinfo" first
    EXPECT_EQ(emulators[0].writetoini, 0);
    EXPECT_EQ(emulators[0].optionsasargs, 1);
}

TEST_F(TodaysMameTest, TheBuiltInMonitorOptionsAreLeftOut) {
    // "-monitor" makes today's MAME refuse every game; an owner's own options stay
    settings.logging = 2;
    logOpen("C:\\", false, "");
    settings.incabinet = 1;
    initMameDef();
    EXPECT_STREQ(emulators[0].incabinetopts, "-monitor arcade"); // nothing known yet
    build();
    initMameDef();
    logClose();
    EXPECT_STREQ(emulators[0].incabinetopts, "");
    EXPECT_NE(readFile("Talvoren.LOG").find("Leaving out \"-monitor arcade\""), std::string::npos)
        << readFile("Talvoren.LOG");
    settings.incabinet = 2;
    initMameDef();
    EXPECT_STREQ(emulators[0].incabinetopts, "");
    applySettingsLine("arcmodeopt=-artwork_crop");
    settings.incabinet = 1;
    initMameDef();
    EXPECT_STREQ(emulators[0].incabinetopts, "-artwork_crop");
    applySettingsLine("arcmodeopt=-monitor arcade");
    settings.incabinet = 0;
    settings.logging = 0;
}

TEST_F(TodaysMameTest, MameWithItsConfigFileKeepsTheOldWay) {
    writeFile("mame/mame.cfg", "[config]\nrompath = roms;romsA\n");
    initMameDef();
    EXPECT_STREQ(emulators[0].rompathid, "ROMS;ROMSA");
    EXPECT_EQ(build(), 0); // nothing in its own directories
    EXPECT_EQ(calls(), "-listinfo\n-listxml\n");
    EXPECT_FALSE(exists("rompath.lst"));
    initMameDef();
    EXPECT_EQ(emulators[0].writetoini, 1);
    EXPECT_EQ(emulators[0].optionsasargs, 0);
    EXPECT_STREQ(emulators[0].rompathid, "ROMS;ROMSA");
}

TEST_F(TodaysMameTest, MameThatKnowsListInfoIsNotTodays) {
    writeFile("mame/mame", "#!/bin/sh\nd=$(dirname \"$0\")\necho \"$1\" >> \"$d/calls\"\n"
                           "[ \"$1\" = -listinfo ] && exec cat \"$d/listinfo.txt\"\nexit 1\n");
    writeFile("mame/listinfo.txt",
              tlvtest::sourceFile("tests/frontend/catalogue/fixtures/listinfo.txt"));
    writeFile("mame/roms/pacman.zip", "z");
    EXPECT_EQ(build(), 2); // and its clone
    // without "mame.cfg" it is asked "-listxml" (and "-showconfig" beside it)
    // first, once: then it is known
    EXPECT_EQ(callsInAnyOrder(), "-listinfo\n-listxml\n-showconfig\n");
    EXPECT_EQ(readFile("rompath.lst"), listStamp()); // known: not today's
    initMameDef();
    EXPECT_STREQ(emulators[0].rompathid, ".;roms");
    EXPECT_EQ(emulators[0].writetoini, 1);
    EXPECT_EQ(build(), 2);
    EXPECT_EQ(calls(), "");
    // a new program of the same MAME is asked "-listinfo" alone
    struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path("mame/mame").c_str(), t, 0);
    EXPECT_EQ(build(), 2);
    EXPECT_EQ(calls(), "-listinfo\n");
}

TEST_F(TodaysMameTest, OptionValuesGoOnTheCommandLine) {
    build();
    ASSERT_EQ(emulators[0].optionsasargs, 1);
    writeFile("mame.dat", tlvtest::sourceFile("demo/template/mame.dat"));
    // yes/no choices hold 0 for yes: "window=0" is -window
    writeFile("mame.lfg", "video=3\nwindow=0\nvolume=-12\nrecord=0\n");
    loadOptionDefs();
    loadOptionValues();
    int at = -1;
    for (int i = 0; i < catalogueCount; ++i)
        if (!std::strcmp(gameCatalogue[i].name, "PUCKMAN")) at = i;
    ASSERT_GE(at, 0);
    setGameClass(gameCatalogue[at], kClassRight);
    dos::changeDirectory("c:\\");
    ASSERT_EQ(launchGame(at, catalogueCount, false), kLaunchHandedOver);
    // the game, the record switch and the rotation first, then the menu's values in key order
    EXPECT_EQ(lastLaunch.command,
              "mame.exe PUCKMAN -record PUCKMAN -ror -noautoframeskip -nocheat -noconfirm_quit "
              "-filter -frameskip 0 -joystick -keepaspect -nolightgun -maximize -mouse "
              "-samplerate 48000 -samples -skip_gameinfo -sound auto -noswitchres -throttle "
              "-ui cabinet -video soft -volume -12 -nowaitvsync -window > c:\\m.tmp");
    // no configuration file is rewritten and no text handed over for it
    EXPECT_EQ(lastLaunch.filLine, "");
    EXPECT_EQ(std::string(commandBlock.text, commandBlock.length).find("$fil$"), std::string::npos);
    EXPECT_NE(readFile("mame.lfg").find("\nvideo=3\r\n"), std::string::npos);
}

// The shipped option menu as the front-end reads it: every line an entry,
// every choice within the value texts, every default within its range, and
// one argument for each value.
TEST_F(TodaysMameTest, ShippedOptionFileIsWellFormed) {
    std::string dat = tlvtest::sourceFile("demo/template/mame.dat");
    writeFile("mame.dat", dat);
    loadOptionDefs();
    int lines = 0;
    for (size_t at = 0; at < dat.size(); at = dat.find('\n', at) + 1) {
        std::string line = dat.substr(at, dat.find('\n', at) - at);
        if (line.find('#') == std::string::npos && line.find("@textval") == std::string::npos)
            ++lines;
        if (dat.find('\n', at) == std::string::npos) break;
    }
    EXPECT_EQ(optionCount, lines);
    for (int i = 0; i < optionCount; ++i) {
        OptionEntry& o = options[i];
        SCOPED_TRACE(o.key);
        EXPECT_TRUE(o.type == 0 || o.type == 1 || o.type == 6);
        EXPECT_LE(o.min, o.def);
        EXPECT_LE(o.def, o.max);
        if (o.type == 1) {
            EXPECT_LT(o.max, textValueCount);
        }
        if (o.type == 6) continue;
        for (int v = o.min; v <= o.max; ++v) {
            o.value = static_cast<int16_t>(v);
            std::string a = optionArgument(o);
            EXPECT_EQ(a.rfind("-", 0), 0u) << v;
            if (o.type == 1 && o.text[0] == '@') {
                EXPECT_EQ(a, "-" + std::string(o.key) + " " + optionText(v));
            }
        }
    }
}

} // namespace
