/*
 * Follows an emulator's option menu from its definition file to its configuration file and command
 * line. loadOptionDefs fills the global options[] with sorted entries, loadOptionValues then gives
 * them values, and the write and append functions turn those values back into text. That order
 * matters, because values are looked up for entries already declared. The current emulator slot
 * decides which files are used, whether values go into the configuration file, and how its lines
 * are spelled.
 */
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An entry has six fields: key, type, minimum, maximum, default and argument pattern. The @textval
// texts are numbered from 0 and serve type 1, so video with value 1 is "dirty". Type 5 counts in
// hundredths, so the frameskip default of 100 means 1.00.
const char* kMameDat = "# MAME options\r\n"
                       "@textval,none,dirty,full,mame,mame2,xmame,mamed\r\n"
                       "video,1,0,2,0,@\r\n"
                       "joystick,0,0,1,0,@\r\n"
                       "frameskip,5,0,500,100,@\r\n"
                       "sound,6,0,1,1,@\r\n"
                       "exe,1,3,7,3,@\r\n"
                       "snapdir,3,0,0,0,@\r\n"
                       "five,0,0,1,0\r\n"
                       "seven,0,0,1,0,@,x\r\n";

// Holds the awkward cases for reading and rewriting: a key ahead of the section, a longer key that
// begins with "joystick", commented keys, other capitals, a CRLF line and a last line without a
// line end.
const char* kMameCfg = "# comment joystick=1\n"
                       "joystick = 1\n"
                       "[config]\n"
                       "video = dirty\n"
                       "joystick = 1\n"
                       "joystick_deadzone = 0.3\n"
                       "frameskip = 1.5\n"
                       "  #joystick = 0\n"
                       "SnapDir = /home/Bob/Snaps\r\n"
                       "sound = 1\n"
                       "rompath = /home/Bob/ROMs\n"
                       "exe = xmame";

class OptionsTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindMameSettings();
        setDefaults();
        std::strcpy(startDirectory, "C:\\");
        // Runs before mame.cfg is written, so the rompath line of that file does not reach slot 0
        // here.
        initMameDef();
        emulatorCount = 1;
        settings.curremu = 0;
        writeFile("mame.dat", kMameDat);
        writeFile("mame/mame.cfg", kMameCfg);
    }
    // The result points into options[] and is null for an undeclared key. The tests use it without
    // a check, so they may ask only for keys their definition file declares.
    const OptionEntry* entry(const char* key) {
        for (int i = 0; i < optionCount; ++i)
            if (!std::strcmp(options[i].key, key)) return &options[i];
        return nullptr;
    }
};

TEST_F(OptionsTest, DefinitionFile) {
    loadOptionDefs();
    ASSERT_EQ(optionCount, 6); // five and seven fields declare nothing
    const char* order[] = {"exe", "frameskip", "joystick", "snapdir", "sound", "video"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(options[i].key, order[i]);
    EXPECT_EQ(textValueCount, 7);
    EXPECT_STREQ(optionText(0), "none");
    EXPECT_STREQ(optionText(6), "mamed");
    EXPECT_EQ(entry("frameskip")->type, 5);
    EXPECT_EQ(entry("frameskip")->max, 500);

    std::string many;
    // Declares key100 to key169; the list is full at 65 entries, so the last one kept is key164 at
    // index 64.
    for (int i = 0; i < 70; ++i)
        many += "key" + std::to_string(100 + i) + ",0,0,9,1,@\n";
    writeFile("mame.dat", many);
    loadOptionDefs();
    EXPECT_EQ(optionCount, 65);
    EXPECT_STREQ(options[64].key, "key164");

    // Without a definition file the list becomes empty; the 65 entries of the previous load must
    // not linger.
    std::remove(path("mame.dat").c_str());
    loadOptionDefs();
    EXPECT_EQ(optionCount, 0);
}

TEST_F(OptionsTest, ValuesFromTheConfigurationFile) {
    loadOptionDefs();
    loadOptionValues();
    EXPECT_EQ(entry("video")->value, 1);
    EXPECT_EQ(entry("joystick")->value, 1); // the line before "[config]" is read too
    EXPECT_EQ(entry("frameskip")->value, 150);
    EXPECT_STREQ(entry("snapdir")->valueText, "/home/Bob/Snaps");
    EXPECT_STREQ(entry("snapdir")->text, "@"); // the argument pattern stays
    EXPECT_EQ(entry("sound")->value, 1);
    // This is an index into the sorted options[], and "exe" sorts first.
    EXPECT_EQ(exeOption, 0);
    EXPECT_EQ(entry("exe")->value, 3); // "mame", MAME's exe up to its '.'
    // Loading also saves the values in a file named after the emulator's exe, in key order with
    // CRLF ends. A text option such as snapdir appears there as 0.
    EXPECT_EQ(readFile("mame.lfg"),
              "exe=3\r\nframeskip=150\r\njoystick=1\r\nsnapdir=0\r\nsound=1\r\nvideo=1\r\n");
}

// A value is the text times 100. Further decimals are cut, not rounded, so 1.257 gives 125, and 9
// would give 900 but stops at the maximum of 500.
TEST_F(OptionsTest, TypeFiveValues) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"1.5", 150}, {"2", 200}, {"1.25", 125}, {"0.05", 5}, {"1.257", 125}, {"9", 500}};
    for (const Case& c : cases) {
        writeFile("mame/mame.cfg", std::string("[config]\nframeskip = ") + c.text + "\n");
        loadOptionDefs();
        loadOptionValues();
        EXPECT_EQ(entry("frameskip")->value, c.value) << c.text;
    }
}

TEST_F(OptionsTest, RewriteIsGolden) {
    loadOptionDefs();
    loadOptionValues();
    for (int i = 0; i < optionCount; ++i) {
        if (!std::strcmp(options[i].key, "frameskip")) options[i].value = 125;
        if (!std::strcmp(options[i].key, "joystick")) options[i].value = 0;
        if (!std::strcmp(options[i].key, "video")) options[i].value = 2;
    }
    EXPECT_EQ(writeOptionFile(false), 1);
    // Only declared keys after "[config]" are rewritten, so the joystick line above it keeps its
    // 1. A rewritten line takes the key's declared spelling, as snapdir shows, and keeps its own
    // line end. Value 125 becomes 1.250000, and undeclared keys and comments stay as they were.
    EXPECT_EQ(readFile("mame/mame.cfg"), "# comment joystick=1\n"
                                         "joystick = 1\n"
                                         "[config]\n"
                                         "video = full\n"
                                         "joystick = 0\n"
                                         "joystick_deadzone = 0.3\n"
                                         "frameskip = 1.250000\n"
                                         "  #joystick = 0\n"
                                         "snapdir = /home/Bob/Snaps\r\n"
                                         "sound = 1\n"
                                         "rompath = /home/Bob/ROMs\n"
                                         "exe = xmame");
    EXPECT_FALSE(exists("mame/mame.$$$"));
    // a second rewrite starts with every entry unwritten again
    EXPECT_EQ(writeOptionFile(false), 1);
    EXPECT_NE(readFile("mame/mame.cfg").find("joystick = 0\njoystick_deadzone"), std::string::npos);
}

// Entries then hold their defaults, and neither argument makes writeOptionFile create the file; it
// returns 0.
TEST_F(OptionsTest, MissingOptionFileStaysMissing) {
    std::remove(path("mame/mame.cfg").c_str());
    loadOptionDefs();
    loadOptionValues();
    EXPECT_EQ(entry("frameskip")->value, 100);
    EXPECT_EQ(writeOptionFile(false), 0);
    EXPECT_EQ(writeOptionFile(true), 0);
    EXPECT_FALSE(exists("mame/mame.cfg"));
}

TEST_F(OptionsTest, MinusKeysBlankSeparatorAndCommentMarker) {
    // With iniusesminus the keys carry a '-' in the file, and with iniusesequal=0 blanks separate
    // key and value.
    writeFile("snes.app", "name=Snes\npath=c:\\snes\nexe=snes9x.exe\nini=snes.cfg\nwritetoini=1\n"
                          "iniusesminus=1\niniusesequal=0\nconfigfile=snes.dat\ncommentchar=;\n");
    writeFile("snes.dat", "speed,0,0,9,2,@\nturbo,0,0,9,0,@\n");
    // "-speedhack" begins with "-speed" but is another key. The first turbo line contains the
    // comment character, so it is neither read nor rewritten, and the value comes from the second.
    writeFile("snes/snes.cfg", "-speed 5\n-speedhack 1\n-turbo 4 ; old\n-turbo 3\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    loadOptionDefs();
    loadOptionValues();
    EXPECT_EQ(entry("speed")->value, 5);
    EXPECT_EQ(entry("turbo")->value, 3);
    // Index 0 is speed because entries are sorted by key.
    options[0].value = 2; // speed
    EXPECT_EQ(writeOptionFile(false), 1);
    EXPECT_EQ(readFile("snes/snes.cfg"), "-speed   2\n-speedhack 1\n-turbo 4 ; old\n-turbo   3\n");
    EXPECT_TRUE(exists("snes9x.lfg"));
}

TEST_F(OptionsTest, ValueFileWhenNotWrittenToIni) {
    writeFile("snes.app",
              "name=Snes\npath=c:\\snes\nexe=snes9x.exe\nwritetoini=0\nconfigfile=snes.dat\n");
    // "nosound" ends in "sound", so a search for the key anywhere in a line would mix up the two
    // values.
    writeFile("snes.dat", "sound,0,0,9,2,@\nnosound,0,0,9,0,@\n");
    writeFile("snes9x.lfg", "nosound=7\nsound=99\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    loadOptionDefs();
    loadOptionValues();
    EXPECT_EQ(entry("nosound")->value, 7);
    EXPECT_EQ(entry("sound")->value, 9); // kept in range
    EXPECT_EQ(readFile("snes9x.lfg"), "nosound=7\r\nsound=9\r\n");
    // With writetoini=0 the values belong to the .lfg file alone, and 0 says that no option file
    // was written.
    EXPECT_EQ(writeOptionFile(false), 0);
}

// A full disk while the values are saved: the old value file stays, and the
// failure is logged and waits to be told in the message box.
TEST_F(OptionsTest, AValueFileThatCannotBeWrittenKeepsTheOldOne) {
    writeFile("snes.app",
              "name=Snes\npath=c:\\snes\nexe=snes9x.exe\nwritetoini=0\nconfigfile=snes.dat\n");
    writeFile("snes.dat", "sound,0,0,9,2,@\nnosound,0,0,9,0,@\n");
    writeFile("snes9x.lfg", "nosound=7\r\nsound=9\r\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    loadOptionDefs();
    loadOptionValues();
    // Changes nosound from 7 to 1, so a value file that was replaced after all would differ from
    // the old text.
    options[0].value = 1;
    // Output still buffered would be copied into the child and could appear twice.
    std::fflush(nullptr);
    // The size limit is set in a child process because it would otherwise hinder the files of the
    // remaining tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process; once ignored, the write fails with "File too
        // large" instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        std::string told[2];
        // The second takeWriteFailure must return false, since taking the message also clears it.
        bool ok = saveOptionValues() == -1 && takeWriteFailure(told) &&
                  told[0] == "Cannot write C:\\snes9x.lfg" && told[1] == "File too large" &&
                  !takeWriteFailure(told);
        // Leaves at once, so the child does not run TearDown or the rest of the test program.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit, so a child ended by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "told once, with the reason";
    EXPECT_EQ(readFile("snes9x.lfg"), "nosound=7\r\nsound=9\r\n");
}

TEST_F(OptionsTest, CommandLineUse) {
    writeFile("mame.dat", "@textval,off,on\n"
                          "record,6,0,1,0,@\n"
                          "cheat,6,0,1,1,@\n"
                          "bright,0,0,9,4,@\n"
                          "mode,1,0,1,1,@\n"
                          "gamma,2,0,9,2,@\n"
                          "speed,0,1,3,2,-slow%  -normal  %-fast\n"
                          "label,3,0,0,0,@\n");
    loadOptionDefs();
    // None of these keys occurs in the mame.cfg from SetUp, so the declared defaults are used.
    loadOptionValues();
    std::string cmd = "mame pacman";
    appendFlagOptions(cmd, true, "pacman");
    // Type 6 means yes with 0: record adds its switch and the game name, while cheat holds 1 and
    // adds nothing.
    EXPECT_EQ(cmd, "mame pacman -record pacman");
    cmd.clear();
    appendOptionArguments(cmd);
    // Arguments follow key order. The choices of speed are separated by '%' and counted from its
    // minimum of 1, so value 2 picks "-normal" without its blanks. The type 6 entries and the
    // empty label add nothing.
    EXPECT_EQ(cmd, " -bright 4 -gamma 2.00000 -mode on -normal");

    // a text value read from the option file leaves the pattern alone: no stray argument
    emulators[0].writetoini = 1;
    writeFile("mame/mame.cfg", "[config]\nlabel = hello\n");
    loadOptionDefs();
    loadOptionValues();
    EXPECT_STREQ(entry("label")->valueText, "hello");
    cmd.clear();
    appendOptionArguments(cmd);
    EXPECT_EQ(cmd, " -bright 4 -gamma 2.00000 -mode on -normal");
}

} // namespace

namespace {

// Numbers beyond 32 bits stop at the limit: a range up to 2^31 still holds
// its values, and a value far below a minimum of -2^31 is written, not wrapped.
TEST_F(OptionsTest, NumbersBeyondThirtyTwoBitsSaturate) {
    // The maximum of wide is one above the 32-bit limit; wrapped, it would be negative and force
    // the value 100 below zero.
    writeFile("mame.dat", "wide,0,0,2147483648,7,@\n"
                          "far,4,-2147483648,200,0,@\n"
                          "pick,1,0,2147483648,0,@\n"
                          "list,0,2147483648,2147483649,0,a%b%c\n");
    writeFile("mame/mame.cfg", "[config]\nwide = 100\nfar = 2147483748\npick = x\nlist = 1\n");
    loadOptionDefs();
    ASSERT_EQ(optionCount, 4);
    EXPECT_EQ(entry("wide")->max, INT32_MAX);
    EXPECT_EQ(entry("far")->min, INT32_MIN);
    loadOptionValues();
    EXPECT_EQ(entry("wide")->value, 100); // not clamped into a wrapped, negative maximum
    // Type 4 is stored in the file as the distance from the minimum: 2147483748 - 2147483648 =
    // 100. Writing adds it back, which needs more than 32 bits.
    EXPECT_EQ(entry("far")->value, 100);
    EXPECT_EQ(entry("pick")->value, 0); // no text value matches; the range is not walked
    EXPECT_EQ(optionArgument(*entry("list")), "");
    ASSERT_EQ(writeOptionFile(false), 1);
    // No texts are declared here, so pick is written empty. The range of list lies above what a
    // value can hold, so it stops at 32767.
    EXPECT_EQ(readFile("mame/mame.cfg"),
              "[config]\nwide = 100\nfar = 2147483748\npick = \nlist = 32767\n");
}

// Type-5 values keep their sign when written, below one whole unit too.
TEST_F(OptionsTest, TwoDecimalValuesKeepTheirSign) {
    writeFile("mame.dat", "a,5,-999,999,0,@\nb,5,-999,999,0,@\nc,5,-999,999,0,@\n"
                          "d,5,-999,999,0,@\n");
    writeFile("mame/mame.cfg", "[config]\na = -0.25\nb = -0.01\nc = -1.25\nd = 0.99\n");
    loadOptionDefs();
    loadOptionValues();
    EXPECT_EQ(entry("a")->value, -25);
    EXPECT_EQ(entry("b")->value, -1);
    EXPECT_EQ(entry("c")->value, -125);
    ASSERT_EQ(writeOptionFile(false), 1);
    // Split into units and hundredths, -25 gives 0 and 25, and a 0 carries no sign, so the minus
    // has to be kept separately.
    EXPECT_EQ(readFile("mame/mame.cfg"),
              "[config]\na = -0.250000\nb = -0.010000\nc = -1.250000\nd = 0.990000\n");
    // Reading the rewritten file must give the same values again.
    loadOptionValues();
    EXPECT_EQ(entry("a")->value, -25);
    EXPECT_EQ(entry("b")->value, -1);
}

} // namespace
