// Whole programs: talvoren driven headless by scripted input against a
// running tlvbios, and the whole cycle of `tlvbios run` with the demo
// emulator.
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class ProgramTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        mkdir(path("run").c_str(), 0700);
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        setenv("TALVOREN_VIDEO", "headless", 1);
        setenv("TALVOREN_AUDIO", "null", 1);
        setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
        unsetenv("TALVOREN_DRIVES");
        unsetenv("TALVOREN_FRONTEND");
        unsetenv("TALVOREN_LAUNCHER");
        unsetenv("TALVOREN_INPUT_RUN");
        setenv("TALVOREN_CLOCK", "2026-06-01 12:00:00", 1); // no Christmas snow
        tlvtest::installFont();
        makeDir("mame/roms");
        std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/mame"));
        for (const char* g : {"astrobl", "towerup", "vecwars", "pinchase"})
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        unsetenv("TALVOREN_INPUT");
        unsetenv("TALVOREN_VIDEO");
        unsetenv("TALVOREN_AUDIO");
        unsetenv("TALVOREN_CLOCK");
        TempDirTest::TearDown();
    }
    // Runs a program of the build to its end, standard output into a file.
    int runProgram(const char* name, const std::vector<std::string>& args,
                   std::string* out = nullptr) {
        return runFile(tlvtest::program(name), args, out);
    }
    // The same for a program file anywhere; standard error is kept in err.
    int runFile(std::string prog, const std::vector<std::string>& args, std::string* out,
                std::string* err = nullptr) {
        int code = tlvtest::runToEnd(prog, args, path("stdout.txt"), err ? path("stderr.txt") : "");
        if (out) *out = readFile("stdout.txt");
        if (err) *err = readFile("stderr.txt");
        return code;
    }
    void startServer() { server = tlvtest::startBiosServer(path("run")); }
    // A value of the settings file as written.
    std::string saved(const char* key) {
        return tlvtest::settingInFile(readFile("talvoren.cfg"), key);
    }
    pid_t server = -1;
};

TEST_F(ProgramTest, BrowseDownAndRunHandsOverTheGame) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\n");
    writeFile("input.txt", "# the menu, one step down, the game\n"
                           "wait 50\ntap Down\nwait 50\npress 1\nwait 300\nrelease 1\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    std::string dump;
    ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
    EXPECT_EQ(dump.rfind("command block:\n::$$Talvoren Command$$::\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("$name$Emu:MAME Game:Astro Blaster (Japan)\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("mame.exe ASTROBLJ > c:\\m.tmp\n"), std::string::npos) << dump;
    EXPECT_EQ(saved("lastgame"), "1");
    EXPECT_EQ(saved("runstate"), "1");
}

// Two steps down and Esc: a final exit, nothing to run, the cursor kept.
TEST_F(ProgramTest, DownDownEscEndsTheMenuOnTheThirdGame) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\n");
    writeFile("input.txt", "wait 50\ntap Down\nwait 50\ntap Down\nwait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    std::string dump;
    ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
    EXPECT_EQ(dump.find("$name$"), std::string::npos) << dump;
    EXPECT_EQ(saved("lastgame"), "2");
    EXPECT_EQ(saved("runstate"), "0");
}

// A catalogue or settings file that cannot be written is logged with the
// reason and told: in the message box while the menu runs (the first Esc
// closes it, so Down then moves the cursor), on the console at the final
// exit; the exit code stays 0 and the old catalogue stands.
TEST_F(ProgramTest, AFailedWriteIsLoggedAndTold) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\n");
    writeFile("input.txt", "wait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    std::string catalogue;
    for (const auto& e : std::filesystem::directory_iterator(root))
        if (e.path().extension() == ".rms") catalogue = e.path().filename().string();
    ASSERT_FALSE(catalogue.empty());
    std::string before = readFile(catalogue);
    // the temporary file cannot be made where a directory of its name stands,
    // and the catalogue is to change (one that would stand as it is is not
    // written again)
    makeDir("r$.tmp");
    std::filesystem::remove(path("mame/roms/pinchase.zip"));
    writeFile("input.txt", "wait 50\ntap Esc\nwait 50\ntap Down\nwait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    EXPECT_EQ(readFile(catalogue), before);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Cannot write C:\\" + catalogue + ": Is a directory"), std::string::npos)
        << log;
    EXPECT_EQ(saved("lastgame"), "1") << "the box took the first Esc";
    std::filesystem::remove(path("r$.tmp"));
    makeDir("talvoren.$$$");
    writeFile("input.txt", "wait 50\ntap Esc\n");
    std::string out;
    ASSERT_EQ(runProgram("talvoren", {"1"}, &out), 0);
    log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Cannot write C:\\talvoren.cfg: Is a directory"), std::string::npos) << log;
    EXPECT_NE(out.find("Cannot write C:\\talvoren.cfg: Is a directory\n"), std::string::npos)
        << out;
}

// A PAL television: the extension is told the output, the PAL timings and
// the picture's place, and a game run would get them (tlvbios dump). The
// file keeps its place, clamped.
TEST_F(ProgramTest, APalTelevisionTellsTheExtensionItsTimings) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\nincabinet=2\npal_h=101\npal_v=25\n"
                              "centerx=3\ncentery=-30\n");
    writeFile("input.txt", "wait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"0"}), 0);
    std::string dump;
    ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
    EXPECT_NE(dump.find("game run: output=PAL TV timing=101,25 scan=95,11 position=3,-16 "),
              std::string::npos)
        << dump;
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Setting PAL TV Mode timings"), std::string::npos) << log;
    EXPECT_NE(log.find("Setting mode 13"), std::string::npos) << log; // no SVGA: 320x200
    EXPECT_EQ(saved("centery"), "-16");
    EXPECT_EQ(saved("640x480"), "0");
}

// A frame shot of the program, as 8-bit RGB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Shot readShot(const std::string& file) {
    Shot s;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return s;
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) {
        s.width = int(image.width);
        s.height = int(image.height);
    }
    png_image_free(&image);
    return s;
}

// The points where `after` is not `before` moved 16 pixels left and a line
// up (two centring steps left, one up, 8 pixels and a line each).
int notMoved(const Shot& before, const Shot& after) {
    int wrong = 0;
    for (int y = 0; y + 1 < after.height; ++y)
        for (int x = 0; x + 16 < after.width; ++x)
            wrong += std::memcmp(&after.rgb[(size_t(y) * after.width + x) * 3],
                                 &before.rgb[(size_t(y + 1) * before.width + x + 16) * 3], 3) != 0;
    return wrong;
}

// The Center Screen from the control menu (Start 2, its tenth entry for
// MAME, Start 1): two steps left and one up move the picture; Start 2 goes
// back to the control menu and Esc to the main list, which shows at the new
// place; the settings file keeps it.
TEST_F(ProgramTest, CenterScreenFromTheControlMenu) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\nexplodewin=0\n");
    std::string script = "wait 100\nshot " + path("list.png") + "\ntap 2\nwait 100\n";
    for (int i = 0; i < 9; ++i)
        script += "tap Down\nwait 30\n";
    script += "tap 1\nwait 200\nshot " + path("centre.png") + "\n";
    script +=
        "tap Left\nwait 60\ntap Left\nwait 60\ntap Up\nwait 200\nshot " + path("moved.png") + "\n";
    script += "tap 2\nwait 100\ntap Esc\nwait 200\nshot " + path("list-moved.png") + "\ntap Esc\n";
    writeFile("input.txt", script);
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    EXPECT_EQ(saved("centerx"), "2");
    EXPECT_EQ(saved("centery"), "1");
    Shot list = readShot(path("list.png")), centre = readShot(path("centre.png")),
         moved = readShot(path("moved.png")), listMoved = readShot(path("list-moved.png"));
    ASSERT_EQ(centre.width, 640);
    ASSERT_EQ(moved.width, 640);
    ASSERT_EQ(listMoved.width, 640);
    EXPECT_NE(centre.rgb, list.rgb); // the centring screen, not the list
    EXPECT_EQ(notMoved(centre, moved), 0);
    EXPECT_EQ(notMoved(list, listMoved), 0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("moved.png"),
                                          "frontend/startup/golden/centre-screen-moved.png"));
    // the extension has the place too, for the games
    std::string dump;
    ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
    EXPECT_NE(dump.find("position=2,1 "), std::string::npos) << dump;
}

// The test patterns from the control menu (its eleventh entry): the grid
// first, then red, green and blue with button 1.
TEST_F(ProgramTest, TestPatternsFromTheControlMenu) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\nexplodewin=0\n640x480=0\n");
    std::string script = "wait 100\ntap 2\nwait 100\n";
    for (int i = 0; i < 10; ++i)
        script += "tap Down\nwait 30\n";
    script += "tap 1\nwait 100\n";
    const char* names[] = {"grid", "red", "green", "blue"};
    for (const char* n : names)
        script += "shot " + path(std::string(n) + ".png") + "\ntap Ctrl\nwait 100\n";
    script += "tap 2\nwait 100\ntap Esc\nwait 100\ntap Esc\n";
    writeFile("input.txt", script);
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    for (const char* n : names)
        EXPECT_TRUE(tlvtest::matchesGoldenPng(path(std::string(n) + ".png"),
                                              std::string("frontend/display/golden/test-pattern-") +
                                                  n + ".png"))
            << n;
}

TEST_F(ProgramTest, BadScriptStopsBeforeAnything) {
    writeFile("input.txt", "tap Nowhere\n");
    EXPECT_EQ(runProgram("talvoren", {"1"}), 1);
    EXPECT_FALSE(exists("talvoren.cfg"));
}

// The cycle a cabinet runs: menu, game, back on the same game, exit.
TEST_F(ProgramTest, WholeCycleThroughTlvbiosRun) {
    writeFile("talvoren.cfg", "logging=2\nticks=91\n");
    writeFile("input.txt", "wait 50\ntap Down\nwait 50\ntap 1\n"
                           "next\n"
                           "# back from the game, Run still held: no second start\n"
                           "held 1\nwait 200\nrelease 1\n"
                           "# Esc leaves the menu\n"
                           "wait 100\nshot " +
                               path("back.png") + "\ntap Esc\n");
    ASSERT_EQ(runProgram("tlvbios", {"run"}), 0);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find(">>Stop  Game<< Emu:MAME Game:Astro Blaster (Japan)"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(">>Start Game<<", log.find(">>Start Game<<") + 1), std::string::npos) << log;
    EXPECT_EQ(saved("lastgame"), "1"); // back on the game that was run
    EXPECT_EQ(saved("runstate"), "0");
    EXPECT_FALSE(exists("m.tmp")); // its result was read
    // the status line shows its frame rate
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("back.png"), "frontend/startup/golden/cycle-back.png"));
}

// A game whose ROM is not found: back in the menu, the message box says so;
// Esc closes it, and the menu goes on on the same game.
TEST_F(ProgramTest, AFailedRunShowsItsMessageAtTheReturn) {
    std::filesystem::remove(path("mame/mame"));
    std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/demoemu"));
    writeFile("mame/mame", "#!/bin/sh\ncase \"$1\" in -*) exec \"${0%/*}/demoemu\" \"$@\";; esac\n"
                           "echo \"$1.zip NOT FOUND\"\necho \"$1: 1 required file NOT FOUND\"\n");
    chmod(path("mame/mame").c_str(), 0755);
    writeFile("talvoren.cfg", "logging=1\nticks=91\n");
    writeFile("input.txt", "wait 50\ntap Down\nwait 50\ntap 1\n"
                           "next\n"
                           "wait 300\nshot " +
                               path("failed.png") +
                               "\ntap Esc\n"
                               "wait 100\nshot " +
                               path("back.png") + "\ntap Esc\n");
    ASSERT_EQ(runProgram("tlvbios", {"run"}), 0);
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("failed.png"), "frontend/startup/golden/failed-run.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("back.png"),
                                          "frontend/startup/golden/back-on-the-game.png"));
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("ERROR Running Game - Please Check ROMSET"), std::string::npos) << log;
    EXPECT_EQ(saved("lastgame"), "1");
    EXPECT_EQ(saved("runstate"), "0");
}

// A launcher that cannot make its virtual keyboard runs the game without the
// cabinet's keys (a keyboard is there: a FIFO stands in for it); back in the
// menu, the log and the message box say why, and the next start says
// nothing more.
TEST_F(ProgramTest, AGameRunWithoutRemappingSaysWhyAtTheReturn) {
    ASSERT_EQ(mkfifo(path("keyboard").c_str(), 0600), 0);
    setenv("TALVOREN_KEYBOARD_FAKE", path("keyboard").c_str(), 1);
    setenv("TALVOREN_UINPUT", "/nonexistent/uinput", 1);
    writeFile("talvoren.cfg", "logging=1\nticks=91\n");
    writeFile("input.txt", "wait 50\ntap Down\nwait 50\ntap 1\n"
                           "next\n"
                           "wait 300\nshot " +
                               path("said.png") + "\ntap Esc\nwait 100\ntap Esc\n");
    int code = runProgram("tlvbios", {"run"});
    unsetenv("TALVOREN_UINPUT");
    unsetenv("TALVOREN_KEYBOARD_FAKE");
    ASSERT_EQ(code, 0);
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("Keys not remapped: /nonexistent/uinput"
                       ": No such file or directory - Start 1 + Start 2 cannot end a game"),
              std::string::npos)
        << log;
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("said.png"),
                                          "frontend/startup/golden/keys-not-remapped.png"));
    // taken once: a start after it hears nothing
    writeFile("input.txt", "wait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("tlvbios", {"run"}), 0);
    EXPECT_EQ(readFile("Talvoren.LOG").find("Keys not remapped"), std::string::npos);
}

// The first start of a cabinet without games: the message box says where the
// emulator looks for them (its directories as the settings name them) and
// that the File Menu adds them.
TEST_F(ProgramTest, AnEmptyViewAtStartSaysWhereTheGamesGo) {
    std::filesystem::remove_all(path("mame/roms"));
    makeDir("mame/roms");
    writeFile("talvoren.cfg", "logging=2\nticks=91\n");
    writeFile("input.txt",
              "wait 300\nshot " + path("empty.png") + "\ntap Esc\nwait 100\ntap Esc\n");
    ASSERT_EQ(runProgram("tlvbios", {"run"}), 0);
    std::string log = readFile("Talvoren.LOG");
    // MAME's ROM directories, ".;roms" when it names none
    EXPECT_NE(log.find("No games: MAME looks for them in c:\\mame;c:\\mame\\roms; the File Menu "
                       "adds them from a stick"),
              std::string::npos)
        << log;
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("empty.png"), "frontend/startup/golden/no-games.png"));
}

// An empty view of a cabinet that has games is no cabinet without games: the
// Most Played view before anything was played, a custom list holding none.
TEST_F(ProgramTest, AnEmptyViewOfACabinetWithGamesSaysNothingOfWhereGamesGo) {
    for (const char* view : {"playview=1\n", "lastcustom=3\n"}) {
        writeFile("talvoren.cfg", std::string("logging=2\nticks=91\n") + view);
        std::filesystem::remove("Talvoren.LOG");
        writeFile("input.txt", "wait 300\ntap Esc\n");
        ASSERT_EQ(runProgram("tlvbios", {"run"}), 0) << view;
        std::string log = readFile("Talvoren.LOG");
        EXPECT_EQ(log.find("No games:"), std::string::npos) << view << log;
        // the one Esc left the menu: no message box stood in its way
        EXPECT_NE(log.find("Log File End"), std::string::npos) << view << log;
    }
}

// A cabinet without talvoren.fnt beside it takes the font installed with the
// programs (the build tree's for build/bin, the install's share/talvoren/):
// the same menu with its frame and text. Without either the menu still runs
// and says why it shows nothing; a FIFO of the name holds nothing up.
TEST_F(ProgramTest, TheFontInstalledWithThePrograms) {
    startServer();
    const std::string installed = path("programs/bin/talvoren");
    makeDir("programs/bin");
    std::filesystem::copy_file(tlvtest::program("talvoren"), installed);
    chmod(installed.c_str(), 0755);
    const std::string script = "wait 100\nshot " + path("menu.png") + "\ntap Esc\n";
    writeFile("input.txt", script);
    writeFile("talvoren.cfg", "logging=1\nticks=91\n");
    writeFile("mame.dat", "video,1,0,1,0,Video\n"); // nothing else to say on standard error
    std::string out, err;
    // the cabinet's own font, then the build tree's, for build/bin/talvoren
    ASSERT_EQ(runFile(tlvtest::program("talvoren"), {"1"}, &out, &err), 0);
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("menu.png"), "frontend/startup/golden/installed-font.png"));
    std::filesystem::remove(path("talvoren.fnt"));
    ASSERT_EQ(runFile(tlvtest::program("talvoren"), {"1"}, &out, &err), 0);
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("menu.png"), "frontend/startup/golden/installed-font.png"));
    EXPECT_EQ(err.find("talvoren.fnt"), std::string::npos) << err;
    // none: it says so once, on the console and in the log
    unlink(path("menu.png").c_str());
    ASSERT_EQ(runFile(installed, {"1"}, &out, &err), 0);
    EXPECT_EQ(err, "No font file talvoren.fnt in the cabinet directory nor installed with the "
                   "programs: the menu shows no text and no frames\n");
    EXPECT_NE(readFile("Talvoren.LOG").find("No font file talvoren.fnt"), std::string::npos);
    EXPECT_TRUE(exists("menu.png"));
    // the install's share/talvoren/, with a FIFO of the name in the cabinet
    makeDir("programs/share/talvoren");
    std::filesystem::copy_file(TLV_FONT_FILE, path("programs/share/talvoren/talvoren.fnt"));
    ASSERT_EQ(mkfifo(path("talvoren.fnt").c_str(), 0600), 0);
    ASSERT_EQ(runFile(installed, {"1"}, &out, &err), 0);
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("menu.png"), "frontend/startup/golden/installed-font.png"));
    EXPECT_EQ(err, "");
}

// The cabinet's stick and buttons drive the menu without a keyboard: a
// scripted SDL joystick, read as a game-port stick (joytype 1) or as a game
// controller (joytype 5), the game it starts handed over as from the keys.
std::string handedOverGame(const std::string& dump) {
    size_t at = dump.find("$name$");
    if (at == std::string::npos) return "";
    return dump.substr(at, dump.find('\n', at) - at);
}

TEST_F(ProgramTest, AStickAndItsButtonStartTheThirdGame) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\njoytype=1\nj1but1=kp1start\n");
    writeFile("input.txt", "wait 50\n"
                           "joy 1 axis 2 32767\nwait 50\njoy 1 axis 2 0\nwait 50\n"
                           "joy 1 hat 1 down\nwait 50\njoy 1 hat 1 centre\nwait 50\n"
                           "joy 1 button 1 down\nwait 300\njoy 1 button 1 up\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    std::string dump;
    ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
    EXPECT_EQ(handedOverGame(dump), "$name$Emu:MAME Game:Pin Chase") << dump;
    EXPECT_EQ(saved("lastgame"), "2");
    EXPECT_EQ(saved("joytype"), "1");
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("2 Button PC Joystick/pad selected\r\n1 PC Joystick/pad found\r\n"
                       "Joystick 1: Talvoren scripted pad\r\n"),
              std::string::npos)
        << log;
}

// A game controller, and a plain joystick (no controller layout) the same
// way: by its hat, its stick and its tenth button.
TEST_F(ProgramTest, AGameControllersStartRunsTheGame) {
    startServer();
    for (const char* kind : {"pad", "joystick"}) {
        SCOPED_TRACE(kind);
        bool plain = std::string(kind) == "joystick";
        writeFile("talvoren.cfg", "logging=2\nticks=91\njoytype=5\n");
        writeFile("input.txt", std::string(plain ? "joy 1 plain\n" : "") +
                                   "wait 50\n"
                                   "joy 1 hat 1 down\nwait 50\njoy 1 hat 1 centre\nwait 50\n"
                                   "joy 1 axis y 32767\nwait 50\njoy 1 axis y 0\nwait 50\n"
                                   "joy 1 button 10 down\nwait 300\njoy 1 button 10 up\n");
        ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
        std::string dump;
        ASSERT_EQ(runProgram("tlvbios", {"dump"}, &dump), 0);
        EXPECT_EQ(handedOverGame(dump), "$name$Emu:MAME Game:Pin Chase") << dump;
        EXPECT_EQ(saved("joytype"), "5");
        std::string log = readFile("Talvoren.LOG");
        EXPECT_NE(log.find(std::string("Joystick 1: Talvoren scripted ") + kind + "\r\n"),
                  std::string::npos)
            << log;
    }
}

// Held down, the stick repeats like a held key after `autorepeat` passes.
TEST_F(ProgramTest, AStickHeldDownRepeats) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\njoytype=1\n");
    writeFile("input.txt", "wait 50\njoy 1 axis 2 32767\nwait 500\njoy 1 axis 2 0\n"
                           "wait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    EXPECT_GE(std::stoi(saved("lastgame")), 3);
}

// No stick where one is configured: logged, the run goes on without it, and
// the owner's joytype is written, so the next start looks for it again.
TEST_F(ProgramTest, AMissingJoystickIsLookedForAgainAtTheNextStart) {
    startServer();
    writeFile("talvoren.cfg", "logging=2\nticks=91\njoytype=2\n");
    writeFile("input.txt", "wait 50\ntap Esc\n");
    ASSERT_EQ(runProgram("talvoren", {"1"}), 0);
    EXPECT_EQ(saved("joytype"), "2");
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("4 Button PC Joystick/pad selected\r\nNO PC Joystick/pad found\r\n"),
              std::string::npos)
        << log;
}

} // namespace
