#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/display/windows.h"
#include "frontend/input/keyboard.h"
#include "frontend/lcd/lcd.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/startup.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// Storage that runs out: while armed, the allocation of exactly failSize
// bytes fails after failSkip such allocations succeeded.
namespace {
size_t failSize = 0;
int failSkip = 0;
} // namespace

// Every plain form goes through malloc and free, so the runtime's own
// (a sanitizer's too) never frees what these allocated.
void* operator new(size_t size) {
    if (failSize != 0 && size == failSize && failSkip-- == 0) {
        failSize = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// the pairs of the operators above, which the compiler cannot see as such
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The launch block of the end block: no command.
const std::string kNothingToRun = "\n\n$NOSHIFTS$\n";

class StartupTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        unsetenv("TALVOREN_DRIVES");
        unsetenv("TALVOREN_LPT1");
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        makeDir("mame/roms");
        std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/mame"));
        writeFile("mame/roms/astrobl.zip", "z");
        writeFile("mame/roms/towerup.zip", "z");
    }
    void TearDown() override {
        stopServer();
        TempDirTest::TearDown();
    }
    void startServer() {
        server = tlvtest::startProgram(tlvtest::program("tlvbios"), {"serve"});
        for (int i = 0; i < 500 && !residentPresent(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(residentPresent());
    }
    void stopServer() {
        if (server <= 0) return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }
    // One run of the front-end in the test directory, its console kept.
    int run(std::vector<const char*> args, const std::string& cfg = "") {
        if (!cfg.empty()) writeFile("talvoren.cfg", cfg);
        if (server <= 0) startServer();
        dos::changeDirectory("c:\\");
        writeFile("input.txt", nextScript.empty() ? "wait 30\ntap Esc\n" : nextScript);
        nextScript.clear();
        std::string error;
        EXPECT_EQ(inp::loadScript(path("input.txt").c_str(), 1, keyNames, kKeyNames, error), 0)
            << error;
        args.insert(args.begin(), "talvoren");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = frontendMain(static_cast<int>(args.size()), args.data());
        console = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
        return code;
    }
    // A value of the settings file as written.
    std::string saved(const char* key) {
        return tlvtest::settingInFile(readFile("talvoren.cfg"), key);
    }
    std::string held() {
        std::string text, dir;
        residentLaunchBlock(text, dir);
        return text;
    }
    // The scripted input of the next run. Without one, a run idles a moment
    // and leaves with Esc.
    void script(const std::string& text) { nextScript = text; }
    std::string nextScript;
    pid_t server = -1;
    std::string console, errors;
};

TEST_F(StartupTest, AWholeRunOfTheDemoEmulator) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(startup.svgaFlag, 0);
    EXPECT_FALSE(returnStart);
    for (const char* f :
         {"mame.lst", "clone.lst", "neogeo.lst", "mameinfo.lst", "MAME.rms", "talvoren.cfg"})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_NE(console.find("Generating MAME information lists"), std::string::npos);
    EXPECT_NE(console.find("Talvoren 2.45\n"), std::string::npos);
    EXPECT_EQ(readFile("talvoren.cfg")
                  .rfind("#############################\r\n# Talvoren 2.45 Config File #", 0),
              0u);
    EXPECT_EQ(held(), kNothingToRun);
    EXPECT_EQ(saved("ticks"), "91");
    // a final exit leaves the shutdown file on the panel, not the logo
    EXPECT_EQ(lcdState.shown, LcdShown::Shutdown);
    EXPECT_EQ(lcdState.file, "shutdown.lcd");
    // two games and their clones (merged sets)
    EXPECT_EQ(readFile("MAME.rms").size(), 10u + 4 * 240);
}

TEST_F(StartupTest, Rules) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        std::string cfg;
        const char* key;
        const char* value;
    } cases[] = {
        {"centerx 12 saved as 8", {"1"}, "centerx=12\ncentery=-20\n", "centerx", "8"},
        {"centery -20 saved as -16", {"1"}, "centerx=12\ncentery=-20\n", "centery", "-16"},
        {"playercontrol 5", {"1"}, "playercontrol=5\n", "playercontrol", "0"},
        {"playercontrol -1", {"1"}, "playercontrol=-1\n", "playercontrol", "0"},
        {"extdriver keeps incabinet 0 in the file", {"1"}, "extdriver=1\n", "incabinet", "0"},
        {"no SVGA flag with incabinet 1: 640x480 off", {"0"}, "incabinet=1\n", "640x480", "0"},
        {"with the SVGA flag it stays on", {"1"}, "incabinet=1\n", "640x480", "1"},
        {"-help as argument 3 is no help", {"1", "-logging", "-help"}, "", "logging", "0"},
        {"command-line values are saved", {"1", "-logging", "2"}, "", "logging", "2"},
        {"ticks from the file stay", {"1"}, "ticks=45\n", "ticks", "45"},
        {"ticks 0 is measured", {"1"}, "ticks=0\n", "ticks", "91"},
        {"shiftkey 3 becomes 1", {"1"}, "shiftkey=3\n", "shiftkey", "1"},
        // settings that would break the screen: a colour is a palette index
        {"forecolour of the least int", {"1"}, "forecolour=-2147483648\n", "forecolour", "15"},
        {"a negative clonecolour", {"1"}, "clonecolour=-1\n", "clonecolour", "7"},
        {"discolour past the palette", {"1"}, "discolour=256\n", "discolour", "8"},
        {"cursorcolour 255 is one", {"1"}, "cursorcolour=255\n", "cursorcolour", "255"},
        // the list is at least as wide as the title's tab
        {"widthhor 0", {"0"}, "widthhor=0\n640x480=0\n", "widthhor", "23"},
        {"hreswidthhor of the least int",
         {"1"},
         "hreswidthhor=-2147483648\n",
         "hreswidthhor",
         "23"},
        {"hreswidthver -5, 8x16",
         {"1"},
         "hreswidthver=-5\nfontsize=3\norientation=1\n",
         "hreswidthver",
         "17"},
        {"widthver 23 stays", {"0"}, "widthver=23\norientation=1\n640x480=0\n", "widthver", "23"},
        // a scroll offset of the least int, or far below 0, is 0 at once
        {"offset of the least int", {"1"}, "offset=-2147483648\n", "offset", "0"},
        {"offset -2000000000", {"1"}, "offset=-2000000000\n", "offset", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, c.cfg.empty() ? "logging=0\n" : c.cfg), 0) << c.name;
        EXPECT_EQ(saved(c.key), c.value) << c.name;
    }
}

TEST_F(StartupTest, ExtensionDisplayModeWithExternalDriver) {
    run({"1"}, "extdriver=1\n");
    EXPECT_EQ(startup.extensionDisplayMode, 0);
    EXPECT_EQ(settings.incabinet, 0); // written back as loaded
    run({"1"}, "incabinet=2\n");
    EXPECT_EQ(startup.extensionDisplayMode, 2);
}

TEST_F(StartupTest, CalibrationTakesTheClocksRateAtOnce) {
    int64_t before = dos::clockTicks();
    EXPECT_EQ(calibrateTicks(), 91);
    EXPECT_EQ(dos::clockTicks(), before); // no seconds spent watching the time of day
    run({"~Emu:MAME Game:Astro Blaster", "1"}, "ticks=45\nlogging=0\n");
    EXPECT_EQ(saved("ticks"), "91"); // a return start calibrates
}

// What an owner of a new cabinet would wonder about is said at start-up, on
// standard error: no option menu for MAME, and no log.
TEST_F(StartupTest, ANewCabinetSaysWhatItLacks) {
    const std::string noMenu = "No option menu mame.dat in the cabinet directory: MAME gets no "
                               "options\n";
    const std::string noLog = "No activity log: logging is 0 (set logging=1 in talvoren.cfg for "
                              "Talvoren.LOG)\n";
    EXPECT_EQ(run({"1"}), 0); // no talvoren.cfg yet
    EXPECT_EQ(errors, noLog + noMenu);
    EXPECT_EQ(run({"1"}), 0); // the cabinet's own settings now: it chose no log
    EXPECT_EQ(errors, noMenu);
    writeFile("mame.dat", "video,1,0,1,0,Video\n");
    EXPECT_EQ(run({"1"}), 0);
    EXPECT_EQ(errors, "");
}

TEST_F(StartupTest, OptionList) {
    EXPECT_EQ(run({"0", "-HELP"}), 0);
    EXPECT_EQ(console.rfind("Talvoren 2.45\nCommand Line Options:\n", 0), 0u);
    EXPECT_FALSE(exists("talvoren.cfg"));
}

TEST_F(StartupTest, Christmas) {
    dos::useTestClock(2026, 12, 19, 12, 0, 0);
    run({"1"}, "scheme=1\n");
    EXPECT_EQ(readFile("talvoren.cfg").find("Merry Xmas"), std::string::npos);
    dos::useTestClock(2026, 12, 20, 12, 0, 0);
    run({"1"}, "scheme=1\n");
    EXPECT_NE(readFile("talvoren.cfg").find("# Merry Xmas Config File #"), std::string::npos);
    EXPECT_NE(console.find("Merry Xmas\n"), std::string::npos);
    EXPECT_EQ(saved("scheme"), "4"); // and written so
}

// What the player picked while the menu ran is what the file keeps; only a
// jukebox return's 3 seconds not yet given back go back to the saved time.
TEST_F(StartupTest, APickedSchemeAndSaverTimeAreWritten) {
    dos::changeDirectory("c:\\");
    rememberStartDirectory();
    struct Case {
        bool lent;
        const char* savertime;
    } cases[] = {{false, "50"}, {true, "100"}};
    for (const Case& c : cases) {
        setDefaults();
        settings.logging = 0;
        startup = StartupState();
        startup.savedSaverTime = 100; // as loaded
        startup.jukeboxReturn = startup.saverTimeLent = c.lent;
        settings.scheme += 2; // picked in the configuration pages
        settings.savertime = c.lent ? 3 : 50;
        testing::internal::CaptureStdout();
        EXPECT_EQ(fatalStop("stop\n"), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved("savertime"), c.savertime) << c.lent;
        EXPECT_EQ(saved("scheme"), "2") << c.lent;
    }
}

TEST_F(StartupTest, EmulatorChoiceAndReturnStarts) {
    writeFile("a.app", "name=A\npath=c:\\a\n");
    writeFile("b.app", "name=B\npath=c:\\b\n");
    run({"1"}, "curremu=7\n");
    EXPECT_EQ(saved("curremu"), "0");

    // four words and 'k' 0018h: an ordinary return start
    ASSERT_EQ(residentCoinPressed(), 0);
    run({"~Emu:MAME Game:Astro Blaster", "1", "jukebox"}, "savertime=100\nlogging=1\n");
    EXPECT_TRUE(returnStart == false && !startup.jukeboxReturn);
    EXPECT_NE(readFile("Talvoren.LOG").find(">>Stop  Game<< Emu:MAME Game:Astro Blaster ::"),
              std::string::npos);
    // after a 'o' the coin is forgotten: a jukebox return, saver time 3 for the run only
    residentSendBlock('o', "::$$Talvoren Command$$::\n$END$\n");
    run({"~x", "1", "jukebox"}, "savertime=100\n");
    EXPECT_TRUE(startup.jukeboxReturn);
    EXPECT_EQ(saved("savertime"), "100");
}

TEST_F(StartupTest, StartLastGame) {
    run({"1"}, "startlastgame=1\nrunstate=0\n");
    EXPECT_EQ(held(), kNothingToRun);
    EXPECT_EQ(saved("runstate"), "0");
    run({"1"}, "startlastgame=2\nrunstate=0\n");
    EXPECT_EQ(held(), "mame.exe ASTROBL > c:\\m.tmp\n\n$NOSHIFTS$\n");
    EXPECT_EQ(saved("runstate"), "1");
    run({"1"}, "startlastgame=1\nrunstate=1\nlastgame=2\n");
    EXPECT_EQ(held(), "mame.exe TOWERUP > c:\\m.tmp\n\n$NOSHIFTS$\n");
    // a return start never starts the last game again
    run({"~Emu:MAME Game:Tower Up", "1"}, "startlastgame=2\nrunstate=1\n");
    EXPECT_EQ(held(), kNothingToRun);
    EXPECT_EQ(saved("runstate"), "0");
}

// A `ticks` from the file far from the clock's rate is not a second: the
// 3-second command text before a run still lasts 3 seconds.
TEST_F(StartupTest, TheCommandTextEndsWhateverTicksSays) {
    for (const char* ticks : {"2147483647", "1"}) {
        script("wait 30\ntap 1\n");
        int64_t before = dos::clockTicks();
        EXPECT_EQ(run({"1"}, std::string("logging=0\nshowcommand=1\nticks=") + ticks + "\n"), 0);
        EXPECT_EQ(held(), "mame.exe ASTROBL > c:\\m.tmp\n\n$NOSHIFTS$\n") << ticks;
        int64_t counts = dos::clockTicks() - before;
        EXPECT_GE(counts, 3 * 91) << ticks;
        EXPECT_LT(counts, 5 * 91) << ticks;
        EXPECT_EQ(saved("ticks"), ticks); // the file keeps its value
    }
}

TEST_F(StartupTest, BrowseDownAndRun) {
    script("wait 30\ntap Down\nwait 30\npress 1\nwait 200\nrelease 1\n");
    EXPECT_EQ(run({"1"}, "logging=0\n"), 0);
    EXPECT_EQ(held(), "mame.exe ASTROBLJ > c:\\m.tmp\n\n$NOSHIFTS$\n");
    EXPECT_EQ(saved("runstate"), "1");
    EXPECT_EQ(saved("lastgame"), "1"); // the cursor, for the return start
}

TEST_F(StartupTest, HeldDownRepeatsAfterTheDelay) {
    for (const char* g : {"vecwars", "vecrace", "neobash", "neokick", "pinchase", "rallyx9",
                          "duckhunt2", "spindle", "kongclimb", "starfox9", "brickout", "gridrun"})
        writeFile(std::string("mame/roms/") + g + ".zip", "z");
    // The same hold of P passes: once, then on passes autorepeat + 1 .. P, so
    // autorepeat 5 moves 1 + (P - 5) times and autorepeat 8 three times fewer.
    auto movesHeld = [&](int autorepeat) {
        script("wait 30\npress Down\nwait 400\nrelease Down\nwait 30\ntap Esc\n");
        run({"1"}, "logging=0\nlastgame=0\nautorepeat=" + std::to_string(autorepeat) + "\n");
        return std::stoi(saved("lastgame"));
    };
    int five = movesHeld(5);
    EXPECT_GT(five, 1);
    EXPECT_EQ(movesHeld(8), five - 3);
    EXPECT_EQ(movesHeld(100), 1); // held all the time, moved on the first pass only
}

TEST_F(StartupTest, TurningTheMenu) {
    script("wait 30\ntap Down\nwait 30\ntap Space\nwait 30\ntap Esc\n");
    EXPECT_EQ(run({"1"}, "logging=0\n"), 0);
    EXPECT_EQ(saved("orientation"), "1");
    EXPECT_EQ(saved("disprot"), "2");
    EXPECT_EQ(listCursor, 0);
    EXPECT_EQ(held(), kNothingToRun);
}

TEST_F(StartupTest, LockedMenu) {
    script("wait 30\ntap 2\nwait 30\ntap Space\nwait 30\ntap Down\nwait 30\ntap Esc\n");
    EXPECT_EQ(run({"1"}, "menulocked=1\nlogging=0\n"), 0);
    EXPECT_EQ(uiState, kStateMainList);
    EXPECT_EQ(saved("orientation"), "0"); // not turned
    EXPECT_EQ(saved("lastgame"), "1");    // but moved
    script("wait 30\ntap L\nwait 30\ntap Esc\n");
    run({"1"}, "menulocked=1\nlogging=0\n");
    EXPECT_EQ(saved("menulocked"), "0");
}

TEST_F(StartupTest, RandomGameAndNextEmulator) {
    // A runs a game of the random order
    script("wait 30\ntap A\n");
    EXPECT_EQ(run({"1"}, "logging=0\n"), 0);
    EXPECT_EQ(held().rfind("mame.exe ", 0), 0u) << held();
    EXPECT_EQ(saved("runstate"), "1");
    // 6 changes to the next emulator, whose catalogue is built
    makeDir("emu/roms");
    writeFile("emu/emu", "#!/bin/sh\n");
    chmod(path("emu/emu").c_str(), 0755);
    writeFile("emu/roms/duck.zip", "z");
    writeFile("emu.app", "name=Emu\npath=c:\\emu\nexe=emu.exe\nzipfiles=1\n"
                         "rompathid=@c:\\emu\\roms\nrompath=c:\\emu\\roms\\\ndescfile=emu.nms\n");
    writeFile("emu.nms", "Duck Hunt|duck\n");
    script("wait 30\ntap 6\nwait 30\ntap Esc\n");
    EXPECT_EQ(run({"1"}, "logging=0\n"), 0);
    EXPECT_EQ(saved("curremu"), "1");
    EXPECT_EQ(readFile("Emu.rms").size(), 10u + 240);
}

// The menu comes up laid out for the current emulator: turned for its
// turned monitor at a normal start and at the return from one of its games.
TEST_F(StartupTest, TheLayoutFollowsTheCurrentEmulator) {
    makeDir("emu/roms");
    writeFile("emu/emu", "#!/bin/sh\n");
    chmod(path("emu/emu").c_str(), 0755);
    writeFile("emu/roms/duck.zip", "z");
    writeFile("emu.app", "name=Emu\npath=c:\\emu\nexe=emu.exe\nzipfiles=1\nsupportsrot=1\n"
                         "rompathid=@c:\\emu\\roms\nrompath=c:\\emu\\roms\\\ndescfile=emu.nms\n");
    writeFile("emu.nms", "Duck Hunt|duck\n");
    const char* cfg = "logging=0\n640x480=0\ncurremu=1\norientation=0\norientation2=1\n";
    for (std::vector<const char*> args :
         {std::vector<const char*>{"1"}, {"~Emu:Emu Game:Duck Hunt", "1"}}) {
        textGeometry = TextGeometry();
        EXPECT_EQ(run(args, cfg), 0);
        EXPECT_EQ(textGeometry.orientation, 1) << args[0];
        EXPECT_EQ(textGeometry.listRows, 31) << args[0];
        EXPECT_EQ(listRows, 31) << args[0];
        EXPECT_EQ(saved("orientation2"), "1");
    }
}

TEST_F(StartupTest, EscHeldFromTheGame) {
    // the return start: Esc still down from the game, released, then Down and Esc
    script("held Esc\nwait 100\nrelease Esc\nwait 30\ntap Down\nwait 30\ntap Esc\n");
    EXPECT_EQ(run({"~Emu:MAME Game:Astro Blaster", "1"}, "logging=0\n"), 0);
    EXPECT_EQ(saved("lastgame"), "1");
    // a press the menu sees arrive is a press, even on its first pass: a
    // return start whose whole script is one Esc leaves at once
    script("tap Esc\n");
    int64_t before = dos::clockTicks();
    EXPECT_EQ(run({"~Emu:MAME Game:Astro Blaster", "1"}, "logging=0\n"), 0);
    EXPECT_LT(dos::clockTicks() - before, 91);
}

TEST_F(StartupTest, AFailedRunShowsTheMessageBox) {
    writeFile("m.tmp", "astrobl.zip: astrobl.1 NOT FOUND\nERROR: required files are missing\n");
    // Down goes to the message box, Esc closes it, the second one leaves the menu
    script("wait 30\ntap Down\nwait 30\ntap Esc\nwait 30\ntap Esc\n");
    EXPECT_EQ(run({"~Emu:MAME Game:Astro Blaster", "1"}, "logging=0\nrunstate=1\n"), 0);
    EXPECT_EQ(errorWindowText[0], "Missing or incorrect ROMS");
    EXPECT_EQ(errorWindowText[1], "Please Check ROMSET");
    EXPECT_FALSE(exists("m.tmp"));
    EXPECT_EQ(saved("runstate"), "0");
    EXPECT_EQ(saved("lastgame"), "0");
    EXPECT_EQ(held(), kNothingToRun);
}

TEST_F(StartupTest, PowerSwitch) {
    std::filesystem::copy_file(tlvtest::argEcho(), path("mame/echo"));
    writeFile("on.bat", "@echo off\r\nc:\\mame\\echo on >>c:\\power.txt\r\n");
    writeFile("off.bat", "c:\\mame\\echo off >>c:\\power.txt\r\n");
    setenv("TALVOREN_LPT1", path("no-parport").c_str(), 1);
    EXPECT_EQ(run({"1"}, "incabinet=1\nextrahardware=1\nprinthardware=1\nswitchon=c:\\on.bat\n"
                         "switchoff=c:\\off.bat\nlogging=2\n"),
              0);
    std::string power = readFile("power.txt");
    EXPECT_NE(power.find("[on]"), std::string::npos) << power;
    EXPECT_LT(power.find("[on]"), power.find("[off]")) << power;
    EXPECT_FALSE(exists("x.tmp"));
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Power switch: " + path("no-parport") + ": No such file or directory"),
              std::string::npos)
        << log;
}

// Every fatal stop after the video mode was set (here at a normal start, as
// "Failed to initialise display" would) closes the window, logs and prints.
TEST_F(StartupTest, AFatalStopClosesTheWindowFirst) {
    dos::changeDirectory("c:\\");
    rememberStartDirectory();
    setDefaults();
    settings.logging = 1;
    settings.vga640x480 = 1;
    returnStart = false;
    logOpen(startDirectory, false, "");
    setVideoMode();
    ASSERT_EQ(vid::currentMode(), 0x101);
    testing::internal::CaptureStdout();
    EXPECT_EQ(fatalStop("Failed to initialise display\n"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to initialise display\n");
    EXPECT_EQ(vid::currentMode(), 0x03);
    // a step that printed its own message: only the log gets it
    testing::internal::CaptureStdout();
    EXPECT_EQ(fatalStop(kGameListMemoryFailure, true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    logClose();
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Failed to initialise display"), std::string::npos) << log;
    EXPECT_NE(log.find(kGameListMemoryFailure), std::string::npos) << log;
    EXPECT_TRUE(exists("talvoren.cfg")); // an error stop writes the settings
}

// Storage that cannot be had is the start-up's message and its error stop,
// each in its own step, not the end of the process.
TEST_F(StartupTest, StorageThatRunsOut) {
    struct Case {
        size_t size;
        int skip;
        const char* message;
    } cases[] = {
        {320 * 200, 0, "Failed to allocate memory for backdrop\n"},
        {320 * 200, 1, "Failed to Allocate Memory for display\n"},
        {256 * 64, 0, "Failed to initialise display\n"},
    };
    for (const Case& c : cases) {
        script("wait 30\ntap Esc\n");
        writeFile("talvoren.cfg", "logging=0\n640x480=0\n");
        if (server <= 0) startServer();
        writeFile("input.txt", "wait 30\ntap Esc\n");
        std::string error;
        ASSERT_EQ(inp::loadScript(path("input.txt").c_str(), 1, keyNames, kKeyNames, error), 0);
        dos::changeDirectory("c:\\");
        const char* argv[] = {"talvoren", "1"};
        freeSurfaces(); // an earlier test's storage would be used again
        testing::internal::CaptureStdout();
        failSize = c.size;
        failSkip = c.skip;
        int code = -1;
        try {
            code = frontendMain(2, argv);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the failed allocation ended the start-up";
        }
        failSize = 0;
        console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1) << c.message;
        EXPECT_NE(console.find(c.message), std::string::npos) << console;
        EXPECT_EQ(saved("logging"), "0"); // the error stop wrote the settings
        unlink(path("talvoren.cfg").c_str());
    }
}

TEST_F(StartupTest, Failures) {
    stopServer();
    // no resident extension: nothing saved, exit 1
    dos::changeDirectory("c:\\");
    const char* argv[] = {"talvoren", "1"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(frontendMain(2, argv), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Talvoren BIOS Extensions not present\nPlease run Talvoren\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Start the cabinet with `tlvbios run` in its directory\n");
    EXPECT_FALSE(exists("talvoren.cfg"));

    EXPECT_EQ(run({"1", "-mamepath", "c:\\nowhere", "-logging", "2"}), 1);
    EXPECT_EQ(console, "-------------------------------------------------------------\n"
                       "Talvoren was unable to find MAME in the directory c:\\nowhere\\\n"
                       "-------------------------------------------------------------\n\n"
                       "If MAME is in another directory\nuse the command line option \n\n talvoren "
                       "-mamepath <mame directory>\n"
                       "\ni.e.\n\n talvoren -mamepath c:\\games\\mame\n\n"
                       "\nto setup Talvoren\nor edit the 'mamepath' entry talvoren.cfg\n");
    EXPECT_EQ(saved("logging"), "2");
    EXPECT_EQ(saved("mamepath"), "c:\\nowhere\\");

    // at a return start the window is closed and the log keeps the message too
    EXPECT_EQ(run({"~Emu:MAME Game:Astro Blaster", "1"}, "mamepath=c:\\nowhere\nlogging=1\n"), 1);
    EXPECT_NE(console.find("Talvoren was unable to find MAME"), std::string::npos);
    EXPECT_NE(readFile("Talvoren.LOG").find("Talvoren was unable to find MAME in the directory"),
              std::string::npos);

    // the start-up forgets a window of an earlier run (step 17, before the
    // stop at the MAME check)
    PopupWindow stale;
    registerWindow(stale);
    EXPECT_EQ(run({"1", "-mamepath", "c:\\nowhere"}, "logging=0\n"), 1);
    EXPECT_EQ(currentWindow.window, nullptr);

    EXPECT_EQ(run({"1", "-infoexe", "info.exe"}, "logging=0\n"), 1);
    EXPECT_EQ(console,
              "The supplied 'info' exe - c:\\mame\\info.exe\nDoes not exist or is corrupt\n");

    // an info exe that lists nothing
    writeFile("mame/info", "#!/bin/sh\nexit 0\n");
    chmod(path("mame/info").c_str(), 0755);
    EXPECT_EQ(run({"1", "-infoexe", "info.exe"}, "logging=0\n"), 1);
    EXPECT_NE(console.find("Unable to find or generate MAME information lists\n"),
              std::string::npos)
        << console;
}

} // namespace
