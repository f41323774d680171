#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/pump.h"
#include "frontend/lcd/lcd.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/ports/serial.h"
#include "tests/support/mame.h"
#include "tests/support/pty.h"
#include "tests/support/tempdir.h"

#include <climits>
#include <cstring>
#include <termios.h>

namespace {

struct Sent {
    std::string bytes;
    std::vector<int32_t> pauses;
    bool operator==(const Sent&) const = default;
};

Sent readLine(std::string_view line) {
    std::vector<LcdStep> steps;
    readLcdLine(line, steps);
    Sent s;
    for (const LcdStep& st : steps) {
        if (st.pause)
            s.pauses.push_back(st.ms);
        else
            s.bytes += static_cast<char>(st.byte);
    }
    return s;
}

TEST(LcdLine, Tags) {
    struct Case {
        const char* line;
        std::string bytes;
        std::vector<int32_t> pauses;
    } cases[] = {
        {"Hello, world", "Hello, world", {}},
        {"<CTRL-a><ctrl-A><Ctrl-m>", "\x01\x01\x0D", {}},
        {"<CTRLa><ctrl[><CTRL@>", std::string("\x01\x1B\x00", 3), {}},
        {"<CTRL-AB>", "\x01", {}},               // the one character after the dash
        {"<CTRL-?>", "\xFF", {}},                // less 64, modulo 256
        {"<CTRL-><CTRL>", "", {}},               // no character: nothing
        {"<CR><lf><crap><LFx>", "\r\n\r\n", {}}, // by prefix
        {"<65><300><0><-1>", std::string("A,\x00\xFF", 4), {}},
        {"<1000000000000000000000000000065>", "A", {}}, // modulo 256 however long
        {"< 66xyz>", "B", {}},                          // read as a number is read
        {"<x><>", std::string(2, '\0'), {}},            // not a number
        {"<<65>", "<65>", {}},
        {"<<<66>", "<B", {}},
        {"a<b", "a<b", {}}, // no closing bracket on the line
        {"<65>x<66", "Ax<66", {}},
        {"<a>b>", std::string("\0b>", 3), {}},
        {">>", ">>", {}},
        {"a<PAUSE-100>b", "ab", {100}},
        {"<pause250><PAUSE-0><PAUSE><Pause-x>", "", {250, 500, 500, 500}},
        {"<PAUSE--5>", "", {0}}, // a time already past
        {"<PAUSE-99999999999999999999>", "", {INT32_MAX}},
    };
    for (const Case& c : cases) {
        Sent want{c.bytes, c.pauses};
        EXPECT_EQ(readLine(c.line), want) << c.line;
    }
}

TEST(LcdLine, NamesThatStayInTheirDirectory) {
    for (const char* ok : {"ASTROBL", "tlv.lcd", "a.b.c", "x-y_z"})
        EXPECT_TRUE(lcdNameAllowed(ok)) << ok;
    for (const char* bad : {"..", "..\\x", "a/b", "c:x", "\\x", "a..b", "sub\\game"})
        EXPECT_FALSE(lcdNameAllowed(bad)) << bad;
}

class LcdTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        applySettingsLine("logging=2");
        applySettingsLine("lcdscreen=1");
        applySettingsLine("lcdserialport=1");
        applySettingsLine("lcdbaud=9600");
        applySettingsLine("lcddir=c:\\lcd");
        makeDir("lcd");
        setenv("TALVOREN_COM1", pty.name.c_str(), 1);
        resetLcdPanel();
        logOpen("C:\\", false, "");
    }
    void TearDown() override {
        logClose();
        resetLcdPanel();
        unsetenv("TALVOREN_COM1");
        TempDirTest::TearDown();
    }
    std::string log() { return readFile("Talvoren.LOG"); }
    size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    std::string sent() { return pty.takeUntilQuiet(50); }
    tlvtest::Pty pty;
};

// Lines lose their ends, empty lines are skipped, a long line is read in
// pieces of 4095 characters, a Ctrl-Z ends the file.
TEST_F(LcdTest, FileLines) {
    std::string longLine(5000, 'x');
    writeFile("lcd/ASTRO.lcd", "one\r\n\r\n\ntwo<CR>\n" + longLine + "\r\n<65>\x1A<66>\n");
    std::vector<std::string> lines;
    EXPECT_TRUE(readLcdFile("c:\\lcd\\astro.lcd", [&](const std::vector<LcdStep>& steps) {
        std::string bytes;
        for (const LcdStep& s : steps)
            bytes += static_cast<char>(s.byte);
        lines.push_back(bytes);
    }));
    std::vector<std::string> want{"one", "two\r", std::string(4095, 'x'), std::string(905, 'x'),
                                  "A"};
    EXPECT_EQ(lines, want);
    EXPECT_FALSE(readLcdFile("c:\\lcd\\none.lcd", [](const std::vector<LcdStep>&) {}));
}

// The bytes of a game's file reach the port as written, at the rate of
// `lcdbaud`, and the log says which file.
TEST_F(LcdTest, AGameFileReachesThePanel) {
    writeFile("lcd/ASTROBL.lcd", "<254><88>Astro Blaster\r\n<CTRL-L>1980<CR><LF>\n");
    applySettingsLine("lcdbaud=19200");
    showGameLcd("ASTROBL");
    EXPECT_EQ(sent(), "\xFE\x58"
                      "Astro Blaster\x0C"
                      "1980\r\n");
    termios t{};
    tcgetattr(pty.terminal, &t);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_NE(log().find("Displaying LCD file \"c:\\lcd\\ASTROBL.lcd\"."), std::string::npos)
        << log();
    EXPECT_EQ(lcdState.shown, LcdShown::Game);
    EXPECT_EQ(lcdState.file, "ASTROBL");

    // a directory that ends with its backslash gets no second one
    applySettingsLine("lcddir=c:\\lcd\\");
    showGameLcd("ASTROBL");
    EXPECT_EQ(sent().size(), 22u);
    EXPECT_NE(log().find("Displaying LCD file \"c:\\lcd\\ASTROBL.lcd\".\r\n"
                         "Displaying LCD file \"c:\\lcd\\ASTROBL.lcd\"."),
              std::string::npos)
        << log();

    // no file for the game: logged, nothing sent
    showGameLcd("TOWERUP");
    EXPECT_EQ(sent(), "");
    EXPECT_NE(log().find("Could not open LCD file \"c:\\lcd\\TOWERUP.lcd\"."), std::string::npos)
        << log();
}

// A pause lasts its time on the process clock, once what came before it
// has left: 100 ms is 9.1 counts, so two ticks; 500 ms (the tag without a
// number) 45.5 counts, so ten.
TEST_F(LcdTest, PausesRunOnTheProcessClock) {
    writeFile("lcd/PAUSES.lcd", "a<PAUSE-100>b\n<PAUSE>c\n<pause-0>\n");
    int64_t start = dos::clockTicks();
    showGameLcd("PAUSES");
    EXPECT_EQ(dos::clockTicks() - start, 5 * (2 + 10 + 10));
    EXPECT_EQ(sent(), "abc");

    // a slower clock (a calibration of 182 counts a second) waits as long
    applySettingsLine("ticks=182");
    writeFile("lcd/PAUSES.lcd", "<PAUSE-100>\n");
    start = dos::clockTicks();
    showGameLcd("PAUSES");
    EXPECT_EQ(dos::clockTicks() - start, 5 * 4);
}

// A key pressed and let go during a pause (the logo at a return start)
// reaches the next pass of the menu; one held since before the pause does
// not count as pressed again.
TEST_F(LcdTest, AKeyPressedDuringAPauseReachesTheNextPass) {
    setDefaults();
    applySettingsLine("lcdscreen=1");
    applySettingsLine("lcdserialport=1");
    applySettingsLine("lcddir=c:\\lcd");
    writeFile("lcd/PAUSES.lcd", "a<PAUSE-1250>b\n");
    writeFile("script.txt", "held Down\nwait 300\nrelease Down\ntap Esc\n");
    std::string error;
    ASSERT_EQ(inp::loadScript(path("script.txt").c_str(), 1, keyNames, kKeyNames, error), 0)
        << error;
    clearKeyStates();
    installKeyboardHook();
    showGameLcd("PAUSES");
    EXPECT_FALSE(inp::scriptRunning()); // the tap came and went in the pause
    EXPECT_EQ(keyStates[kexit], 0);
    pumpInputForPass();
    EXPECT_NE(actionStates[kexit], 0);
    EXPECT_EQ(actionStates[kdown], 0);
    pumpInputForPass(); // taken once
    EXPECT_EQ(actionStates[kexit], 0);
    removeKeyboardHook();
    inp::stopScript();
    EXPECT_EQ(sent(), "ab");
}

TEST_F(LcdTest, TheLogoFallsBackToTheBuiltInDefinitionThenTlvLcd) {
    emulatorCount = 2;
    emulators[1] = emulators[0];
    std::strcpy(emulators[1].lcdlogo, "own.lcd");
    settings.curremu = 1;
    applySettingsLine("lcdlogo=mame.lcd");
    writeFile("tlv.lcd", "T\n");
    writeFile("mame.lcd", "M\n");
    writeFile("own.lcd", "O\n");
    showGameLcd(nullptr);
    EXPECT_EQ(sent(), "O");
    EXPECT_EQ(lcdState.shown, LcdShown::Logo);
    EXPECT_EQ(lcdState.file, "own.lcd");
    dos::fileDelete("c:\\own.lcd");
    showGameLcd(nullptr);
    EXPECT_EQ(sent(), "M");
    dos::fileDelete("c:\\mame.lcd");
    showGameLcd(nullptr);
    EXPECT_EQ(sent(), "T");
    dos::fileDelete("c:\\tlv.lcd");
    showGameLcd(nullptr);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(log().find("LCD"), std::string::npos) << "a missing logo is silent: " << log();
}

TEST_F(LcdTest, TheShutdownFile) {
    writeFile("shutdown.lcd", "Bye<PAUSE-50>\n");
    showShutdownLcd();
    EXPECT_EQ(sent(), "Bye");
    EXPECT_NE(log().find("Displaying LCD shutdown file."), std::string::npos) << log();
    EXPECT_EQ(lcdState.shown, LcdShown::Shutdown);
    dos::fileDelete("c:\\shutdown.lcd");
    showShutdownLcd(); // silent
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(count(log(), "LCD"), 1u) << log();
}

// Without `lcdscreen`, or with port 0, none of the three sends anything or
// even looks for its file; the request is still recorded.
TEST_F(LcdTest, TheGuardCoversAllThree) {
    writeFile("tlv.lcd", "T\n");
    writeFile("shutdown.lcd", "S\n");
    writeFile("lcd/ASTROBL.lcd", "G\n");
    for (const char* off : {"lcdscreen=0", "lcdscreen=2", "lcdserialport=0"}) {
        applySettingsLine("lcdscreen=1");
        applySettingsLine("lcdserialport=1");
        applySettingsLine(off);
        showGameLcd(nullptr);
        showGameLcd("ASTROBL");
        showGameLcd("MISSING");
        showShutdownLcd();
        EXPECT_EQ(sent(), "") << off;
        EXPECT_EQ(lcdState.shown, LcdShown::Shutdown);
    }
    EXPECT_EQ(log().find("LCD"), std::string::npos) << log();
}

// A device that cannot be opened is logged once, however many files follow.
TEST_F(LcdTest, AMissingDeviceIsLoggedOnce) {
    setenv("TALVOREN_COM1", "/nonexistent/ttyLCD", 1);
    writeFile("tlv.lcd", "T\n");
    writeFile("shutdown.lcd", "S\n");
    writeFile("lcd/ASTROBL.lcd", "G\n");
    showGameLcd(nullptr);
    showGameLcd("ASTROBL");
    showGameLcd(nullptr);
    showShutdownLcd();
    EXPECT_EQ(count(log(), "LCD panel on COM1: /nonexistent/ttyLCD: No such file or directory"), 1u)
        << log();
    EXPECT_EQ(log().find("Displaying"), std::string::npos) << log();
    // the device came: the next file goes out
    setenv("TALVOREN_COM1", pty.name.c_str(), 1);
    showGameLcd("ASTROBL");
    EXPECT_EQ(sent(), "G");
}

// A game name that would leave `lcddir` is refused; the file it points at
// is never read.
TEST_F(LcdTest, NamesLeavingTheirDirectoryAreRefused) {
    writeFile("SECRET.lcd", "S\n");
    writeFile("lcd/ok.lcd", "K\n");
    for (const char* name :
         {"..\\SECRET", "../SECRET", "C:\\SECRET", "..", "sub\\..\\..\\SECRET"}) {
        showGameLcd(name);
        EXPECT_EQ(sent(), "") << name;
        EXPECT_NE(log().find(std::string("LCD file name \"") + name + "\" refused"),
                  std::string::npos)
            << log();
    }
    applySettingsLine("lcdshutdown=..\\SECRET.lcd");
    showShutdownLcd();
    EXPECT_EQ(sent(), "");
    showGameLcd("OK");
    EXPECT_EQ(sent(), "K");
}

// The other ports by `lcdserialport`.
TEST_F(LcdTest, ThePortNumberPicksTheDevice) {
    tlvtest::Pty com3;
    setenv("TALVOREN_COM3", com3.name.c_str(), 1);
    applySettingsLine("lcdserialport=3");
    writeFile("lcd/ASTROBL.lcd", "3\n");
    showGameLcd("ASTROBL");
    EXPECT_EQ(com3.takeUntilQuiet(50), "3");
    EXPECT_EQ(sent(), "");
    unsetenv("TALVOREN_COM3");
}

} // namespace
