/*
 * Checks how settings travel between the file, the command line and memory. The rows of two tables
 * tie each key to its storage; the parsers write through those rows, and the helpers number and
 * textValue read back through them. A number in memory may differ from the one in the file, being
 * negated or shifted by a base, so the cases name the memory value. The settings are shared by all
 * tests, so the fixture restores the defaults before each one, and loops that apply several lines
 * do so before each case.
 */
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace {

// Opened in binary so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string, which then fails the comparison.
std::string golden(const char* name) {
    std::ifstream in(std::string(TLV_SOURCE_DIR) + "/tests/frontend/settings/golden/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives the value as it lies in memory, not as the file would show it. An unknown key fails the
// test and gives 0, so the null row is not followed.
int32_t number(const char* key) {
    const NumberSetting* r = findNumberSetting(key);
    EXPECT_NE(r, nullptr) << key;
    if (!r) return 0;
    // The row says how wide its variable is; reading a key byte as an int32_t would take in the
    // three bytes after it.
    return r->isByte ? *static_cast<const uint8_t*>(r->var) : *static_cast<const int32_t*>(r->var);
}

std::string textValue(const char* key) {
    const TextSetting* r = findTextSetting(key);
    EXPECT_NE(r, nullptr) << key;
    return r ? r->var : "";
}

class SettingsTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
    }
};

TEST_F(SettingsTest, TableHasItsRowsInOrder) {
    // the 45 and 600 rows of old, then the cabinet's additions (romless; the
    // lock, the history view, the screen shots' time; finding a game: the
    // category, the letter jump, what the views hide; the games' modelines)
    EXPECT_EQ(textSettings.size(), 46u);
    EXPECT_EQ(numberSettings.size(), 612u);
    // One set serves both tables, so a key may not appear as a text and as a number either.
    std::set<std::string> keys;
    for (const TextSetting& r : textSettings)
        EXPECT_TRUE(keys.insert(r.key).second) << r.key;
    for (const NumberSetting& r : numberSettings)
        EXPECT_TRUE(keys.insert(r.key).second) << r.key;

    // the 25 key bytes lie together, in action order
    const NumberSetting* kupRow = findNumberSetting("kup");
    // The row found for kup is used as the start of an array, which works only while the key rows
    // stay adjacent and in the order of settings.keys.
    for (int i = 0; i < kKeyActions; ++i) {
        EXPECT_TRUE(kupRow[i].isByte);
        EXPECT_EQ(kupRow[i].var, &settings.keys[i]);
    }
    EXPECT_STREQ(kupRow[kKeyActions - 1].key, "k2right");
    EXPECT_STREQ(numberSettings.front().key, "soundcard");
    EXPECT_STREQ(numberSettings[600].key, "lcdbaud");
    EXPECT_STREQ(textSettings[44].key, "palmodeopt");
    EXPECT_STREQ(numberSettings[603].key, "snapseconds");
    EXPECT_STREQ(numberSettings.back().key, "gamemodes");
    EXPECT_STREQ(textSettings.back().key, "category");
    EXPECT_EQ(findTextSetting("mamepath")->width, 512);
    EXPECT_EQ(findTextSetting("clist7")->width, 16);
}

// Several defaults here are not what the file holds: startlastgame is 1005 plus the file's number,
// and scanlines is 1 in memory when the file says 0.
TEST_F(SettingsTest, DefaultsAreMemoryValues) {
    struct Case {
        const char* key;
        int32_t memory;
    } cases[] = {
        {"startlastgame", 1005}, {"sstype", 930},      {"scanlines", 1},      {"explodewin", 0},
        {"capitalise", 1013},    {"customneo", 658},   {"mergedroms", 0},     {"mergedroms2", 1},
        {"maxxres0", 1280},      {"maxxres1", 640},    {"kup", 72},           {"k2right", 34},
        {"lcdbaud", 9600},       {"orientation30", 0}, {"customiscopy29", 1}, {"minyear7", 1970},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number(c.key), c.memory) << c.key;
    EXPECT_EQ(textValue("j1but4"), "knxtclist");
    EXPECT_EQ(textValue("mamepath"), "c:\\mame");
}

TEST_F(SettingsTest, FileWrittenFromDefaultsIsGolden) {
    ASSERT_EQ(saveSettings("Talvoren 2.45"), 0);
    EXPECT_EQ(readFile("talvoren.cfg"), golden("talvoren.cfg"));
    EXPECT_FALSE(exists("talvoren.$$$"));
}

// Help is asked for in capitals to show that case does not matter. The result 1 tells the caller
// that the list was printed; ordinary options give 0.
TEST_F(SettingsTest, OptionListIsGolden) {
    const char* argv[] = {"talvoren", "0", "-HELP"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(parseCommandLine(3, argv, "Talvoren 2.45"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), golden("options.txt"));
}

// Blanks within a key are dropped, a second equals sign ends the value, and keys must match in
// case. CRCSearch is negated with 1 as its default, so CRCSearch=1 gives 0 while the unmatched
// crcsearch=1 leaves the 1. A byte row keeps the low eight bits: 300 - 256 = 44. Numbers too large
// for an int32_t stop at its limits instead of wrapping.
TEST_F(SettingsTest, FileLines) {
    struct Case {
        const char* line;
        const char* key;
        int32_t memory;
    } cases[] = {
        {"  log ging =  2", "logging", 2},
        {"#logging=2", "logging", 0},
        {" #logging=2", "logging", 0},
        {"logging=3=4", "logging", 3},
        {"logging", "logging", 0},
        {"scanlines=1", "scanlines", 0},
        {"scanlines=7", "scanlines", 0},
        {"scanlines=0", "scanlines", 1},
        {"startlastgame=1", "startlastgame", 1006},
        {"sstype = 2", "sstype", 932},
        {"curremu=abc", "curremu", 0},
        {"curremu=12abc", "curremu", 12},
        {"curremu=-5", "curremu", -5},
        {"curremu=99999999999", "curremu", 2147483647},
        {"curremu=-99999999999", "curremu", -2147483647 - 1},
        {"capitalise=2147483647", "capitalise", 2147483647},
        {"CRCSearch=1", "CRCSearch", 0},
        {"crcsearch=1", "CRCSearch", 1},
        {"kup=300", "kup", 44},
        {"mergedroms=0", "mergedroms", 1},
        {"mergedroms2=0", "mergedroms2", 0},
        {"orientation2=2", "orientation2", 2},
    };
    for (const Case& c : cases) {
        setDefaults();
        applySettingsLine(c.line);
        EXPECT_EQ(number(c.key), c.memory) << c.line;
    }
}

// A key setting is one byte wide. A four-byte store through its row would also overwrite the next
// three keys, so the whole array is compared with a copy taken before.
TEST_F(SettingsTest, ByteRowLeavesItsNeighboursAlone) {
    uint8_t before[kKeyActions];
    std::memcpy(before, settings.keys, sizeof before);
    applySettingsLine("kup=17");
    EXPECT_EQ(settings.keys[kup], 17);
    for (int i = 1; i < kKeyActions; ++i)
        EXPECT_EQ(settings.keys[i], before[i]) << i;
    // the rows on either side of the key bytes
    EXPECT_EQ(settings.ticks, 0);
    EXPECT_EQ(settings.button[2], 0);
    EXPECT_EQ(settings.CRCSearch, 1);
}

// Outer blanks are cut and inner ones kept, and an empty value is accepted. A list name has room
// for 16 bytes, so 15 characters and the closing zero remain.
TEST_F(SettingsTest, TextValues) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"mamepath=d:\\emu\\mame", "mamepath", "d:\\emu\\mame"},
        {"mamepath=", "mamepath", ""},
        {"mamepath=c:\\a=b", "mamepath", "c:\\a"},
        {"arcmodeopt = -monitor  arcade  ", "arcmodeopt", "-monitor  arcade"},
        {"clist1=A very long custom list name", "clist1", "A very long cus"},
        {"Mamepath=x", "mamepath", "c:\\mame"},
    };
    for (const Case& c : cases) {
        setDefaults();
        applySettingsLine(c.line);
        EXPECT_EQ(textValue(c.key), c.value) << c.line;
    }
}

TEST_F(SettingsTest, LongValuesAreReadBackWhole) {
    std::string remaps;
    // The piece has six characters, so 85 of them make 510 and one more makes 516; the cut to 511
    // leaves one byte of 512 for the closing zero.
    while (remaps.size() < 511)
        remaps += "72,17,";
    remaps.resize(511);
    std::strcpy(settings.remaplist, remaps.c_str());
    settings.logging = 2;
    ASSERT_EQ(saveSettings("Talvoren 2.45"), 0);
    // Loading starts from the defaults, so the values compared below come from the file and not
    // from what was set above.
    loadSettings();
    EXPECT_EQ(std::string(settings.remaplist), remaps);
    EXPECT_EQ(settings.logging, 2);
}

TEST_F(SettingsTest, RepeatedKeyAndOneLineFile) {
    writeFile("talvoren.cfg", "logging=1\r\nlogging=2\r\n");
    EXPECT_EQ(loadSettings(), 1);
    EXPECT_EQ(settings.logging, 2);

    writeFile("talvoren.cfg", "curremu=3\n");
    ASSERT_EQ(loadSettings(), 1);
    ASSERT_EQ(saveSettings("Talvoren 2.45"), 0);
    std::string want = golden("talvoren.cfg");
    // The line ends on both sides make the match a whole line. They count in the 13 characters
    // replaced: two, nine for curremu=0, and two.
    size_t at = want.find("\r\ncurremu=0\r\n");
    ASSERT_NE(at, std::string::npos);
    want.replace(at, 13, "\r\ncurremu=3\r\n");
    // Nothing of the first load's logging=2 may remain: the second load started from the defaults,
    // so only curremu differs from the golden file.
    EXPECT_EQ(readFile("talvoren.cfg"), want);

    std::remove(path("talvoren.cfg").c_str());
    // A missing file gives 0 and still puts the defaults back, so the 3 loaded before is gone.
    EXPECT_EQ(loadSettings(), 0);
    EXPECT_EQ(settings.curremu, 0);
}

// A negated row keeps only whether the number was zero, so 7 is written back as 1. A based row has
// its base taken off again: 1006 - 1005 = 1.
TEST_F(SettingsTest, WrittenValuesOfNegatedAndBasedRows) {
    applySettingsLine("scanlines=7");
    applySettingsLine("startlastgame=1");
    std::string text = settingsFileText("T");
    EXPECT_NE(text.find("\nscanlines=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nstartlastgame=1\n"), std::string::npos);
}

// Options start at the third argument, need a leading dash and match in any case; a repeated one
// takes its last value. Help is recognised only as the first option, so x -help parses as usual
// and gives 0.
TEST_F(SettingsTest, CommandLine) {
    using Args = std::vector<const char*>;
    struct Case {
        Args args;
        const char* key;
        int32_t memory;
    } cases[] = {
        {{"tlv", "0", "-startlastgame", "1"}, "startlastgame", 1006},
        {{"tlv", "0", "-STARTLASTGAME", "2"}, "startlastgame", 1007},
        {{"tlv", "0", "-logging", "2", "-LOGGING", "1"}, "logging", 1},
        {{"tlv", "0", "-scanlines", "1"}, "scanlines", 0},
        {{"tlv", "0", "-logging"}, "logging", 0},
        {{"tlv", "0", "x", "-help"}, "logging", 0},
        {{"tlv", "0", "-mamepath", "-logging", "2"}, "logging", 2},
        {{"tlv", "1", "logging", "2"}, "logging", 0},
    };
    for (const Case& c : cases) {
        setDefaults();
        EXPECT_EQ(parseCommandLine(static_cast<int>(c.args.size()), c.args.data(), "T"), 0);
        EXPECT_EQ(number(c.key), c.memory) << c.args[2];
    }

    setDefaults();
    const char* last[] = {"tlv", "0", "-mamepath"};
    EXPECT_EQ(parseCommandLine(3, last, "T"), 0);
    EXPECT_EQ(textValue("mamepath"), "c:\\mame");
    // An argument taken as a value is still looked at as an option itself. Here mamepath becomes
    // -logging, and the case above shows that logging is set to 2 by the same arguments.
    const char* value[] = {"tlv", "0", "-mamepath", "-logging", "2"};
    parseCommandLine(5, value, "T");
    EXPECT_EQ(textValue("mamepath"), "-logging");

    for (const char* help : {"-help", "-HELP", "-?"}) {
        const char* argv[] = {"tlv", "0", help};
        testing::internal::CaptureStdout();
        EXPECT_EQ(parseCommandLine(3, argv, "T"), 1) << help;
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("T\nCommand Line Options:\n", 0),
                  0u);
    }
    const char* third[] = {"tlv", "0", "-logging", "-help"};
    EXPECT_EQ(parseCommandLine(4, third, "T"), 0);
}

// A text value from the command line is written into the file: a line feed
// in it must not add a setting line, a Ctrl-Z must not end the file early.
TEST_F(SettingsTest, ControlCharactersInTextValuesBecomeBlanks) {
    // Each control character becomes one blank, so the Ctrl-Z, carriage return and tab leave three
    // blanks before the exclamation mark.
    const char* argv[] = {"tlv",       "0",           "-switchoff", "off\nmamepath=c:\\evil",
                          "-switchon", "on\x1a\r\t!", "-logging",   "2"};
    ASSERT_EQ(parseCommandLine(8, argv, "T"), 0);
    EXPECT_EQ(textValue("switchoff"), "off mamepath=c:\\evil");
    EXPECT_EQ(textValue("switchon"), "on   !");
    ASSERT_EQ(saveSettings("T", "talvoren.cfg"), 0);
    std::string file = readFile("talvoren.cfg");
    // The words themselves stay in the file as part of switchoff; what must not occur is a line
    // that begins with them.
    EXPECT_EQ(file.find("\nmamepath=c:\\evil"), std::string::npos);
    EXPECT_EQ(file.find('\x1a'), std::string::npos);
    ASSERT_EQ(loadSettings("talvoren.cfg"), 1);
    EXPECT_EQ(textValue("mamepath"), "c:\\mame");
    EXPECT_EQ(textValue("switchon"), "on   !");
    EXPECT_EQ(number("logging"), 2); // a later setting, past where a Ctrl-Z would have cut
}

TEST_F(SettingsTest, InterruptedSaveLeavesTheOldFile) {
    writeFile("talvoren.cfg", "logging=2\r\n");
    settings.logging = 1;

    // the disk fills up (or power fails) part way through the new file
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Smaller than the full settings file, so the write fails part way. With SIGXFSZ ignored the
    // process gets a write error instead of being ended, and because only the soft limit is
    // lowered it can be raised again.
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = saveSettings("Talvoren 2.45");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(r, -1);
    EXPECT_EQ(readFile("talvoren.cfg"), "logging=2\r\n");
    EXPECT_FALSE(exists("talvoren.$$$"));

    // a temporary name that cannot be written
    makeDir("talvoren.$$$");
    // A directory now has the temporary name, so the save fails before any settings are written,
    // and the old file must again be untouched.
    EXPECT_EQ(saveSettings("Talvoren 2.45"), -1);
    EXPECT_EQ(readFile("talvoren.cfg"), "logging=2\r\n");
}

// Binding moves a setting to the caller's variable and carries its current value along, which is
// why the 7 in redirect becomes 0. Lines applied later go to the new place; redirectmame is
// negated, so a 0 in the file arrives as 1.
TEST_F(SettingsTest, BoundStorageIsTheSetting) {
    char mameField[512] = "";
    int32_t redirect = 7;
    ASSERT_EQ(bindTextSetting("mamepath", mameField, sizeof mameField), 0);
    ASSERT_EQ(bindNumberSetting("redirectmame", &redirect), 0);
    EXPECT_STREQ(mameField, "c:\\mame");
    EXPECT_EQ(redirect, 0);
    applySettingsLine("mamepath=d:\\games");
    applySettingsLine("redirectmame=0");
    EXPECT_STREQ(mameField, "d:\\games");
    EXPECT_EQ(redirect, 1);
    EXPECT_EQ(bindTextSetting("nosuchkey", mameField, 512), -1);
    // A key row holds a byte and cannot be bound to an int32_t; it is refused in the same way as
    // an unknown key.
    EXPECT_EQ(bindNumberSetting("kup", &redirect), -1);
}

// Option texts are looked up by the memory value itself, so startlastgame=1, held as 1006, reads
// "If Run". A number outside the lists gives an empty text.
TEST_F(SettingsTest, OptionTexts) {
    fillSettingOptionLists();
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {1005, "Never"},  {1006, "If Run"}, {1007, "Always"}, {691, "JukeBox"},
        {962, "C"},       {985, "Z"},       {840, "None"},    {841, "kup"},
        {865, "k2right"}, {947, "PSX Pad"}, {-1, ""},         {5000, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(optionText(c.value), c.text) << c.value;
    // Fills consecutive entries from 100 to 103 and returns how many there were. Each text is
    // trimmed at its ends and cut to 15 characters.
    EXPECT_EQ(fillOptionList(100, " a , b b ,c,A text of twenty chars"), 4);
    EXPECT_STREQ(optionText(100), "a");
    EXPECT_STREQ(optionText(101), "b b");
    EXPECT_STREQ(optionText(103), "A text of twent");
}

TEST_F(SettingsTest, ValuesBroughtIntoRange) {
    settings.curremu = 7;
    // The argument is the number of emulators, so 0 to 2 are usable; 7 and -1 both fall back to 0.
    EXPECT_EQ(usableCurremu(3), 0);
    settings.curremu = 2;
    EXPECT_EQ(usableCurremu(3), 2);
    settings.curremu = -1;
    EXPECT_EQ(usableCurremu(3), 0);
    settings.lastcustom[4] = 9;
    EXPECT_EQ(usableLastcustom(4), 0);
    // An index outside the array must give 0 as well, not only a stored value out of range.
    EXPECT_EQ(usableLastcustom(99), 0);
    settings.disprot[0] = 3;
    EXPECT_EQ(usableDisprot(0), 3);
    settings.disprot[0] = 4;
    EXPECT_EQ(usableDisprot(0), 0);
    settings.orientation[1] = -3;
    EXPECT_EQ(usableOrientation(1), 0);
    // a fifth to five times the clock's rate; beyond, the rate itself
    for (int32_t t : {0, -5, 17, 456, INT32_MAX}) {
        settings.ticks = t;
        EXPECT_EQ(usableTicks(), 91) << t;
    }
    // With a rate of 91, a fifth is 18.2, taken as 18, and five times is 455; both ends are
    // accepted, while 17 and 456 above are not.
    for (int32_t t : {18, 45, 455}) {
        settings.ticks = t;
        EXPECT_EQ(usableTicks(), t);
    }
    settings.lcdbaud = 1234;
    EXPECT_EQ(usableLcdbaud(), 9600);
    settings.lcdbaud = 115200;
    EXPECT_EQ(usableLcdbaud(), 115200);
    settings.lcdserialport = 0;
    EXPECT_EQ(usableLcdserialport(), 1);
    settings.fontsize = 799;
    EXPECT_EQ(usableFontsize(), 0);
    // The result is an index and not the memory value: 713 gives 3, as 724 gives 4 for the scheme
    // below.
    settings.fontsize = 713;
    EXPECT_EQ(usableFontsize(), 3);
    settings.scheme = 724;
    EXPECT_EQ(usableScheme(), 4);
    EXPECT_EQ(usableMousesens(0), 50);
    // The distance from -1000 to 2147483647 does not fit in an int32_t, and the answer must still
    // be the fallback 0.
    EXPECT_EQ(usableOption(2147483647, -1000, 5), 0);
}

} // namespace
