#include "common/command_block.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/launch/launch.h"
#include "frontend/launch/romcheck.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opened in binary mode so that line ends reach the parser as recorded. A file that cannot be
// opened gives an empty string, not an error.
std::string fixture(const char* name) {
    std::ifstream in(std::string(TLV_SOURCE_DIR) + "/tests/frontend/launch/fixtures/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LaunchTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        unsetenv("TALVOREN_RUNTIME_DIR");
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1); // no extension answers there
        tlvtest::useBuiltInMame();
        // Entries left in the option table would add arguments to the expected commands.
        optionCount = 0;
        makeDir("mame");
        std::filesystem::copy_file(tlvtest::argEcho(), path("mame/mame"));
        errorWindowText[0] = errorWindowText[1] = "";
    }
    // Overwrites the whole slot, so the class is set after the memset. The strings are copied
    // without a length check and must fit their fields.
    void game(int i, const char* name, int cls = 0, int kind = 2, const char* ext = "ZIP",
              const char* desc = "A game") {
        GameEntry& g = gameCatalogue[i];
        std::memset(&g, 0, sizeof g);
        std::strcpy(g.name, name);
        std::strcpy(g.description, desc);
        std::strcpy(g.extension, ext);
        setGameClass(g, cls);
        g.kind = static_cast<uint8_t>(kind);
    }
    // Loads ".app" files and makes the one named current.
    void emulator(const char* file, const char* text) {
        writeFile(file, text);
        dos::changeDirectory("c:\\"); // a launch leaves its run directory current
        loadEmulatorDefs();
        // Takes the last definition loaded as the current one. The callers reuse one file name, so
        // each call replaces the definition before it.
        settings.curremu = emulatorCount - 1;
        loadOptionDefs();
        loadOptionValues();
    }
    // A failed launch is reported with its first error line, but the function still goes on and
    // returns lastLaunch.command.
    std::string launch(int index = 0) {
        dos::changeDirectory("c:\\");
        EXPECT_EQ(launchGame(index, 5, false), kLaunchHandedOver) << errorWindowText[0];
        return lastLaunch.command;
    }
};

TEST_F(LaunchTest, MameCommandLines) {
    // The class picks the rotation switch: 1 gives -ror, 2 -rol, 3 -norotate and 0 none.
    // needzipext adds ".zip" for kind 0x82 but not for kind 1.
    struct Case {
        int cls, kind;
        const char* name;
        bool needzipext;
        const char* command;
    } cases[] = {
        {0, 2, "pacman", false, "mame.exe pacman > c:\\m.tmp"},
        {1, 2, "pacman", false, "mame.exe pacman -ror > c:\\m.tmp"},
        {2, 2, "pacman", false, "mame.exe pacman -rol > c:\\m.tmp"},
        {3, 2, "pacman", false, "mame.exe pacman -norotate > c:\\m.tmp"},
        {0, 0x82, "puckman", true, "mame.exe puckman.zip > c:\\m.tmp"},
        {0, 1, "galaga", true, "mame.exe galaga > c:\\m.tmp"},
    };
    for (const Case& c : cases) {
        game(0, c.name, c.cls, c.kind);
        emulators[0].needzipext = c.needzipext;
        EXPECT_EQ(launch(), c.command) << c.cls << " " << c.kind;
        // Building the string from commandBlock.length checks the length along with the text.
        EXPECT_EQ(std::string(commandBlock.text, commandBlock.length),
                  std::string("::$$Talvoren Command$$::\n$rets$1\n$com$") + c.command + "\n");
        EXPECT_EQ(dos::currentDirectory(), "C:\\mame"); // the run directory stays current
    }
    // Left from the last case: the full command has the directory in front and no redirection.
    EXPECT_EQ(lastLaunch.fullCommand, "c:\\mame\\mame.exe galaga");
}

TEST_F(LaunchTest, OptionsCabinetAndOtherPrograms) {
    // "record" and the "exe" option of MAME's definition file
    writeFile("mame.dat", "@textval,a,b,c,mame,mame64\r\nexe,1,3,7,3,@\r\nrecord,6,0,1,0,@\r\n");
    writeFile("mame/mame64", "#!");
    loadOptionDefs();
    loadOptionValues();
    game(0, "pacman");
    EXPECT_EQ(launch(), "mame.exe pacman -record pacman > c:\\m.tmp");
    // Counting the words of @textval from 0, the default 3 is "mame" and 4 is "mame64", so the
    // program changes while the -record argument stays.
    options[exeOption].value = 4;
    EXPECT_EQ(launch(), "mame64.exe pacman -record pacman > c:\\m.tmp");

    optionCount = 0;
    settings.incabinet = 1;
    initMameDef();
    EXPECT_EQ(launch(), "mame.exe pacman -monitor arcade > c:\\m.tmp");
}

// With `easycenter` the options "centerx" and "centery" of MAME's option
// menu take the place the Center Screen found; without it they keep their
// own values. Other emulators' options stay as they are.
TEST_F(LaunchTest, EasyCenterGivesMameThePictureCentre) {
    emulators[0].optionsasargs = 1; // on its command line, as today's MAME
    writeFile("mame.dat", "centerx,0,-8,8,1,@\r\ncentery,0,-16,16,1,@\r\n");
    loadOptionDefs();
    loadOptionValues();
    game(0, "pacman");
    settings.centerx = 3;
    settings.centery = -2;
    settings.easycenter = 0; // yes
    EXPECT_EQ(launch(), "mame.exe pacman -centerx 3 -centery -2 > c:\\m.tmp");
    settings.easycenter = 1; // no
    // settings.centerx and centery still hold 3 and -2, so the 1 and 1 in the command can only
    // come from these options.
    options[0].value = 1;
    options[1].value = 1;
    EXPECT_EQ(launch(), "mame.exe pacman -centerx 1 -centery 1 > c:\\m.tmp");
}

TEST_F(LaunchTest, OtherEmulators) {
    writeFile("pong/pong", "#!");
    emulator("pong.app", "name=Pong\npath=c:\\pong\nexe=pong.exe\nsinglegame=Pong Classic\n"
                         "defaultoptions=-fast  \nsupportsrot=1\nrotright=-r\n");
    // A single-game emulator needs no name in its command. Class 1 brings in rotright's "-r", and
    // the blanks after "-fast" do not pile up before it.
    game(0, "", 1, 0, "");
    EXPECT_EQ(launch(), "pong.exe -fast -r > c:\\m$.tmp");

    writeFile("games1/other.exe", "#!");
    writeFile("games2/keen.exe", "#!");
    emulator("pong.app", "name=Dos\npath=c:\\dos\nvirtualemu=1\nfilepattern=*.exe\n"
                         "rompathid=@c:\\games1\\;c:\\games2\\\nredirect=0\n");
    // Here the game file is itself the program. The first rompathid directory lacks it, so the
    // second is used and becomes the run directory in place of path. The file is found whatever
    // its case, and the command keeps the catalogue's spelling.
    game(0, "KEEN", 0, 0, "EXE");
    EXPECT_EQ(launch(), "KEEN.exe");
    EXPECT_EQ(lastLaunch.fullCommand, "c:\\games2\\KEEN.exe");
    EXPECT_EQ(dos::currentDirectory(), "C:\\games2");

    writeFile("snes/snes9x", "#!");
    // speed's default 3 becomes "-speed 3". mode's default 2, counted from 1, picks "-normal" from
    // the three choices and is written without its key. label adds nothing.
    writeFile("opt.dat",
              "speed,0,0,9,3,@\r\nmode,0,1,3,2,-slow%-normal%-fast\r\nlabel,3,0,0,0,@x\r\n");
    emulator("pong.app",
             "name=Snes\npath=c:\\snes\nexe=snes9x.exe\nlowercase=1\nuseextension=1\n"
             "rompath=roms\ngameprefix=-cart\noptionsasargs=1\nconfigfile=opt.dat\nredirect=0\n");
    game(0, "MARIO", 0, 2, "SMC");
    EXPECT_EQ(launch(), "snes9x.exe -cart roms\\mario.smc -normal -speed 3");
}

TEST_F(LaunchTest, NothingHandedOver) {
    dos::changeDirectory("c:\\");
    EXPECT_EQ(launchGame(0, 0, false), kLaunchNothing);
    EXPECT_EQ(errorWindowText[0], "No Games Found");
    game(0, "pacman", kClassDisabled);
    // Zeroed here so that the last check proves neither refused launch below wrote a command.
    commandBlock.length = 0;
    EXPECT_EQ(launchGame(0, 1, false), kLaunchNothing);
    game(0, "pacman");
    std::strcpy(emulators[0].exe, "missing.exe");
    EXPECT_EQ(launchGame(0, 1, false), kLaunchNoProgram);
    EXPECT_EQ(errorWindowText[0], "Emulator MAME not found");
    EXPECT_EQ(errorWindowText[1], "FileName - missing.exe");
    // Unlike a successful launch, a refused one leaves the root directory current.
    EXPECT_EQ(dos::currentDirectory(), "C:\\");
    EXPECT_EQ(commandBlock.length, 0);
}

TEST_F(LaunchTest, TitlesAndLog) {
    std::string title, subtitle;
    splitTitle("Street Fighter II: The World Warrior  ", 80, title, subtitle);
    EXPECT_EQ(title, "Street Fighter II");
    EXPECT_EQ(subtitle, " The World Warrior");
    splitTitle("Game: one two three four five six", 20, title, subtitle);
    EXPECT_EQ(subtitle, "four five six"); // the end that fits, from a word's start
    splitTitle("No colon here", 80, title, subtitle);
    EXPECT_EQ(subtitle, "");

    settings.logging = 1;
    // A fixed clock lets the log's time stamp be compared exactly, including its leading zeros.
    dos::useTestClock(2001, 12, 24, 9, 5, 3);
    logOpen("C:\\", false, "");
    game(0, "sf2", 0, 2, "ZIP", "Street Fighter II: The World Warrior");
    launch();
    logClose();
    // Equals the length of " The World Warrior" with its leading blank, one more than the 17
    // characters of the title.
    EXPECT_EQ(lastLaunch.windowWidth, 18);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(
        log.find(">>Start Game<< Emu:MAME Game:Street Fighter II ::12/24/2001 : 09:05:03\r\n"),
        std::string::npos)
        << log;
    EXPECT_NE(std::string(commandBlock.text).find("$name$Emu:MAME Game:Street Fighter II\n"),
              std::string::npos);
}

TEST_F(LaunchTest, FileNamesStartNothing) {
    game(0, "a;$(id)`b");
    std::string command = launch();
    EXPECT_EQ(command, "mame.exe a;$(id)`b > c:\\m.tmp");
    // the launcher runs it through the command interpreter, from the run directory
    ASSERT_EQ(dos::runCommand(command.c_str()), 0);
    // The program saw one argument with every character intact. The output lies in the root
    // although the run directory is c:\mame, because the redirection names a full path.
    EXPECT_EQ(readFile("m.tmp"), "[a;$(id)`b]\nargecho: 1 argument(s)\n");
}

// Whatever the command's length, the launcher's 1023-character line holds
// the redirection whole, so the run's output is read from the right file.
TEST_F(LaunchTest, LongCommandsKeepTheirRedirection) {
    game(0, "pacman");
    emulators[0].optionsasargs = 1;
    const std::string redirection = " > c:\\m.tmp";
    // The redirection is 11 characters long, so 1012 is the longest command that fits uncut (1012
    // + 11 = 1023). The three lengths above it must lose arguments, not the redirection.
    for (size_t length : {1000u, 1012u, 1017u, 1023u, 1040u}) {
        // "mame.exe pacman", then arguments of blanks and letters up to the length
        optionCount = 0;
        size_t have = std::strlen("mame.exe pacman");
        while (have < length) {
            OptionEntry& o = options[optionCount++];
            std::memset(&o, 0, sizeof o);
            std::snprintf(o.key, sizeof o.key, "k%d", optionCount);
            // One place is kept for the blank before the text. For 1000, nine options of 101 take
            // the count from 15 to 924, then n is 75 and the last option ends at exactly 1000.
            size_t n = std::min<size_t>(length - have - 1, 100);
            std::string text(std::max<size_t>(n, 1), 'x');
            std::snprintf(o.text, sizeof o.text, "%s", text.c_str());
            have += 1 + text.size();
        }
        std::string command = launch();
        EXPECT_LE(command.size(), 1023u) << length;
        ASSERT_GE(command.size(), redirection.size());
        EXPECT_EQ(command.substr(command.size() - redirection.size()), redirection) << length;
        std::string block(commandBlock.text, commandBlock.length);
        EXPECT_NE(block.find("$com$" + command + "\n"), std::string::npos) << length;
    }
    optionCount = 0;
}

// A set whose name does not fit a record is started under its whole name,
// as MAME knows it, not under the alias its record holds.
TEST_F(LaunchTest, ASetOfALongNameStartsUnderItsWholeName) {
    std::string stamp = listStamp();
    writeFile("mame.lst", stamp + "^ARKANOIDJBL2{Arkanoid (bootleg){ARKANOID{@\"^DDRAGON6809A{"
                                  "Double Dragon (6809){DDRAGON6809{@\"");
    writeFile("clone.lst", stamp);
    writeFile("neogeo.lst", stamp);
    writeFile("mameinfo.lst",
              stamp + "^DDRAGON6809A{@\x89<\x02\x02\x10{512{256x240{joy8way{1987{Technos{");
    writeFile(kRomPathList, stamp); // a MAME that knows "-listinfo"
    writeFile("mame/arkanoidjbl2.zip", "z");
    writeFile("mame/ddragon6809a.zip", "z");
    emulators[0].directories = 0;
    int count = 0;
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 2);
    ASSERT_STREQ(gameCatalogue[1].name, "DDRAGO~1");
    dos::changeDirectory("c:\\");
    EXPECT_EQ(launchGame(1, count, false), kLaunchHandedOver) << errorWindowText[0];
    EXPECT_EQ(lastLaunch.command, "mame.exe DDRAGON6809A > c:\\m.tmp");
    gameInfoList.clear(); // the tests after this one know no lists
    catalogueCount = 0;
    listCursor = 0;
}

// A set whose whole name is lost with its names file (missing, damaged or
// left by another catalogue of the same count; the catalogue loaded
// as it stands, by instantstart) is not started under its alias, nor
// checked: MAME knows no set of that name, and another of the same
// beginning would take its place.
TEST_F(LaunchTest, ASetWhoseWholeNameIsLostIsNotStartedUnderItsAlias) {
    std::string stamp = listStamp();
    writeFile("mame.lst",
              stamp + "^DDRAGON6809B{Double Dragon (6809 set 2){DDRAGON6809A{@\"^DDRAGON6809A{"
                      "Double Dragon (6809){DDRAGON6809{@\"^DDRAGON6809C{Double Dragon (6809 "
                      "set 3){DDRAGON6809A{@\"");
    writeFile("clone.lst", stamp);
    writeFile("neogeo.lst", stamp);
    writeFile("mameinfo.lst",
              stamp + "^DDRAGON6809A{@\x89<\x02\x02\x10{512{256x240{joy8way{1987{Technos{");
    writeFile(kRomPathList, stamp);
    writeFile("mame/ddragon6809c.zip", "z");
    writeFile("mame/ddragon6809a.zip", "z");
    emulators[0].directories = 0;
    int count = 0;
    // another build of the same count and aliases, whose DDRAGO~2 is set 3:
    // its names file is left beside the new catalogue by a cut between the
    // two renames
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 2);
    ASSERT_STREQ(gameCatalogue[0].name, "DDRAGO~2");
    ASSERT_EQ(gameName(gameCatalogue[0]), "DDRAGON6809C");
    std::string otherBuild = readFile("MAME.rmn");
    std::remove(path("mame/ddragon6809c.zip").c_str());
    writeFile("mame/ddragon6809b.zip", "z");
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 2);
    ASSERT_STREQ(gameCatalogue[0].name, "DDRAGO~2"); // "(6809 set 2)" sorts first
    ASSERT_STREQ(gameCatalogue[1].name, "DDRAGO~1");
    for (const std::string& names : {std::string(), std::string("RMSNAMES1"), otherBuild}) {
        // missing, damaged, of another catalogue
        std::remove(path("MAME.rmn").c_str());
        if (!names.empty()) writeFile("MAME.rmn", names);
        loadView(0);
        ASSERT_EQ(catalogueCount, 2);
        for (int game : {0, 1}) {
            commandBlock.length = 0;
            dos::changeDirectory("c:\\");
            EXPECT_EQ(launchGame(game, count, false), kLaunchNoProgram);
            EXPECT_EQ(errorWindowText[0], "Name lost: rescan games");
            EXPECT_EQ(errorWindowText[1], game ? "DDRAGO~1" : "DDRAGO~2");
            EXPECT_EQ(commandBlock.length, 0);
            EXPECT_FALSE(checkGameRoms(gameCatalogue[game]));
            EXPECT_FALSE(exists("x.tmp"));
        }
    }
    // a rescan finds it again
    ASSERT_EQ(buildCatalogue(count, 0, 0, true), 2);
    dos::changeDirectory("c:\\");
    EXPECT_EQ(launchGame(1, count, false), kLaunchHandedOver) << errorWindowText[0];
    EXPECT_EQ(lastLaunch.command, "mame.exe DDRAGON6809A > c:\\m.tmp");
    gameInfoList.clear();
    catalogueCount = 0;
    listCursor = 0;
}

// "Make Screen Shots" runs MAME with the whole names of the catalogue's
// sets, and passes over a set whose whole name is lost.
TEST_F(LaunchTest, ScreenShotsAreMadeUnderTheWholeNames) {
    std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
    int i = 0;
    for (const char* name : {"DDRAGO~1", "DDRAGO~2", "PACMAN"}) {
        GameEntry e;
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, name);
        std::strcpy(e.description, name);
        e.position = kHeaderSize + kRecordSize * i++;
        unsigned char rec[kRecordSize];
        encodeEntry(e, rec);
        file.append(reinterpret_cast<const char*>(rec), kRecordSize);
    }
    writeFile("MAME.rms", file);
    writeFile("MAME.rmn", wholeNamesOf(file, {{0, "DDRAGO~1", "DDRAGON6809A", "DDRAGON6809"}}));
    SnapRun run;
    ASSERT_EQ(prepareSnapRun(run), 2);
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_EQ(run.games[0].name, "DDRAGON6809A");
    EXPECT_EQ(run.games[0].parent, "DDRAGON6809");
    EXPECT_EQ(run.games[1].name, "PACMAN");
    loadWholeNames(0);
}

// Names a command line cannot carry as they are: one holding a double quote
// cannot be written in it, one beginning with "-" (a file "-cc.zip" in the ROM
// folder) would reach the emulator as an option. The launch is refused with an
// error instead of running something else; the ROM check refuses "-" too.
TEST_F(LaunchTest, NamesACommandCannotCarryStartNothing) {
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"pac\"man", "Name holds a \" character"}, {"-CC", "Name begins with -"}};
    for (const Case& c : cases) {
        game(0, c.name);
        commandBlock.length = 0;
        dos::changeDirectory("c:\\");
        EXPECT_EQ(launchGame(0, 1, false), kLaunchNoProgram) << c.name;
        EXPECT_EQ(errorWindowText[0], c.why);
        EXPECT_EQ(errorWindowText[1], c.name);
        EXPECT_EQ(commandBlock.length, 0) << c.name;
        EXPECT_EQ(dos::currentDirectory(), "C:\\") << c.name;
    }
    EXPECT_FALSE(checkGameRoms(gameCatalogue[0]));
    EXPECT_FALSE(exists("x.tmp"));
    EXPECT_FALSE(exists("mame/mame.ini"));
}

TEST_F(LaunchTest, RunResults) {
    struct Case {
        std::string output;
        // When true, a warning alone still counts as a good run; when false, it fails the run and
        // the output's first lines become the error text.
        bool hidewarns;
        // 1 for a good run, 0 for a failed one.
        int result;
        const char* fps;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"Average FPS: 59.8\n", true, 1, "Average FPS: 59.8", "", ""},
        {"line one\r\nAverage FPS: 60.0 (x)\n", true, 1, "Average FPS: 60.0 (x)", "", ""},
        {"pacman.6e NOT FOUND\npacman.6f NOT FOUND\n", true, 0, "", "Missing or incorrect ROMS",
         "Please Check ROMSET"},
        {"WARNING: imperfect\nsomething\n", true, 1, "", "", ""},
        {"WARNING: imperfect\nsomething\x01 else\n", false, 0, "", "WARNING: imperfect",
         "something"},
        {"loading rom. error x\nsecond\n", false, 0, "", ". error x", "second"},
        {"", true, 1, "", "", ""},
        {fixture("mame0251-pacman-noroms.txt"), true, 0, "", "Missing or incorrect ROMS",
         "Please Check ROMSET"},
        {fixture("mame0251-pong.txt"), true, 1, "Average speed: 100.00% (2 seco", "", ""},
    };
    for (const Case& c : cases) {
        writeFile("m.tmp", c.output);
        applySettingsLine(c.hidewarns ? "hidewarns=1" : "hidewarns=0");
        // Preset to 1 so the check below can tell that a failure clears it and a good run leaves
        // it alone.
        settings.runstate = 1;
        errorWindowText[0] = errorWindowText[1] = "";
        // Room for 30 characters and the terminator: the recorded pong line is cut to "Average
        // speed: 100.00% (2 seco", exactly 30.
        char fps[31];
        EXPECT_EQ(checkRunResult(fps), c.result) << c.output;
        EXPECT_STREQ(fps, c.fps) << c.output;
        EXPECT_EQ(errorWindowText[0], c.line1) << c.output;
        EXPECT_EQ(errorWindowText[1], c.line2) << c.output;
        EXPECT_EQ(settings.runstate, c.result ? 1 : 0);
        // The output is deleted once judged, so a later check cannot read an old run's result.
        EXPECT_FALSE(exists("m.tmp"));
    }
    char fps[31];
    EXPECT_EQ(checkRunResult(fps), 1); // no output file
}

// The run's output is read only at its two ends, however much an emulator
// printed: the result line is at the end, "NOT FOUND" and the lines of an
// error at the start; what lies between is not read. A FIFO in its place
// is no output and is not waited on.
TEST_F(LaunchTest, ARunsOutputIsReadAtItsEndsOnly) {
    std::string junk;
    while (junk.size() < (3u << 20))
        junk += "frame skipped\n";
    struct Case {
        std::string output;
        int result;
        const char* fps;
        const char* line1;
    } cases[] = {
        {"first line\n" + junk + "Average speed: 100.00% (2 seconds)\n", 1,
         "Average speed: 100.00% (2 seco", ""},
        {"pacman.6e NOT FOUND\n" + junk, 0, "", "Missing or incorrect ROMS"},
        {"first line\n" + junk + "pacman.6e NOT FOUND\n" + junk, 0, "", "first line"},
        {"first line\n" + junk + std::string(2u << 20, 'x') + "\nAverage FPS: 60\n", 1,
         "Average FPS: 60", ""},
    };
    applySettingsLine("hidewarns=0");
    for (const Case& c : cases) {
        writeFile("m.tmp", c.output);
        settings.runstate = 1;
        errorWindowText[0] = errorWindowText[1] = "";
        char fps[31];
        EXPECT_EQ(checkRunResult(fps), c.result) << c.line1;
        EXPECT_STREQ(fps, c.fps);
        EXPECT_EQ(errorWindowText[0], c.line1);
        EXPECT_FALSE(exists("m.tmp"));
    }
    ASSERT_EQ(mkfifo(path("m.tmp").c_str(), 0600), 0);
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(2);
        char fps[31];
        _exit(checkRunResult(fps) == 1 && !fps[0] ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The log has the whole result line the emulator printed, up to 255
// characters, where the main screen's rate text stops at 30.
TEST_F(LaunchTest, TheRunsResultIsLoggedWhole) {
    settings.logging = 2;
    logOpen("C:\\", false, "");
    char fps[31];
    writeFile("m.tmp", fixture("mame0251-pong.txt"));
    EXPECT_EQ(checkRunResult(fps), 1);
    std::string longLine = "Average FPS: 60.0 " + std::string(300, 'x');
    writeFile("m.tmp", longLine + "\n");
    EXPECT_EQ(checkRunResult(fps), 1);
    logClose();
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Result of the run: Average speed: 100.00% (2 seconds)\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Result of the run: " + longLine.substr(0, 255) + "\r\n"), std::string::npos)
        << log;
}

// The "Running" window of a start and the error window of a failed run, as
// the player sees them (8x16 font, 640x480).
TEST_F(LaunchTest, RunningAndErrorWindowsAreDrawn) {
    tlvtest::installFont();
    tlvtest::startDisplay(true, 3, 0);
    tlvtest::useBuiltInMame();
    optionCount = 0;
    game(0, "sf2", 0, 2, "ZIP", "Street Fighter II: The World Warrior");
    launch();
    // launch() has already drawn the window, so the frame is compared without another draw.
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/launch/golden/running_window.png"));

    writeFile("m.tmp", "sf2.6e NOT FOUND\nsf2.6f NOT FOUND\n");
    char fps[31];
    EXPECT_EQ(checkRunResult(fps), 0);
    // the browse loop's pass in the message state
    clearFrame();
    // The box must be drawn before showFrame(), or the frame compared would lack it.
    drawMessageBox();
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/launch/golden/error_window.png"));
    // Message and window are global state and are closed so that they do not outlive this test.
    closeMessageBox();
    clearCurrentWindow();
}

} // namespace
