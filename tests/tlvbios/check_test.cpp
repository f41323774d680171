// `tlvbios check [DIR]`: a line for each thing a cabinet needs, "ok",
// "missing" or "warning" with the fix; the exit code says whether something
// is missing, and bad input gets 2.
#include "tests/support/pty.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class CheckTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // a cabinet as the demo's: its MAME (the demo emulator) and ROM folder
        makeDir("cab/mame/roms");
        fs::copy_file(tlvtest::program("tlvdemoemu"), path("cab/mame/mame"));
        writeZip("cab/mame/roms/astrobl.zip", {"astrobl.1"});
        writeZip("cab/mame/roms/towerup.zip", {"towerup.1"});
        fs::copy_file(TLV_FONT_FILE, path("cab/talvoren.fnt"));
    }
    // `tlvbios check` with extra environment words; its exit code, its lines.
    int check(const std::string& dir, const std::string& env, std::string* said) {
        std::string cmd = "env -u TALVOREN_COM1 -u TALVOREN_LPT1 " + env + " '" +
                          tlvtest::program("tlvbios") + "' check " + dir + " >'" +
                          path("said.txt") + "' 2>&1";
        int status = std::system(cmd.c_str());
        *said = readFile("said.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static bool has(const std::string& said, const std::string& line) {
        return said.find("\n" + line) != std::string::npos;
    }
};

TEST_F(CheckTest, ACabinetsEmulatorFoldersAndFiles) {
    writeFile("cab/talvoren.cfg", "mamepath=c:\\mame\nmameexe=mame.exe\nsoundcard=0\n");
    writeFile("uinput", ""); // a virtual keyboard's device that can be written
    std::string said;
    EXPECT_EQ(check(path("cab"), "TALVOREN_UINPUT=" + path("uinput"), &said), 1) << said;
    EXPECT_EQ(said.rfind("Talvoren cabinet " + path("cab") + "\n", 0), 0u) << said;
    // MAME through drive C, its folders (".;roms" for one without -showconfig)
    EXPECT_TRUE(
        has(said, "ok      MAME: " + path("cab/mame/mame") + " (it does not tell its version)"))
        << said;
    EXPECT_TRUE(has(said, "ok      ROM folder " + path("cab/mame") + ": 0 sets")) << said;
    EXPECT_TRUE(has(said, "ok      ROM folder " + path("cab/mame/roms") + ": 2 sets")) << said;
    EXPECT_TRUE(has(said, "ok      cabinet directory: " + path("cab") + " can be written")) << said;
    EXPECT_TRUE(has(said, "ok      font: " + path("cab/talvoren.fnt"))) << said;
    EXPECT_TRUE(has(said, "ok      audio: off (soundcard=0)")) << said;
    EXPECT_TRUE(has(said, "ok      remapping: " + path("uinput") + " can be written")) << said;
    EXPECT_EQ(said.find("LCD panel"), std::string::npos) << said; // lcdscreen is off
    EXPECT_EQ(said.find("power switch"), std::string::npos) << said;
    EXPECT_TRUE(has(said, "ok      monitor: a PC (VGA) monitor (incabinet=0), no modelines"))
        << said;
}

// What is missing says so, with what to do; the devices the settings ask
// for are looked at, the others are not.
TEST_F(CheckTest, WhatIsMissingAndItsFix) {
    tlvtest::Pty panel;
    ASSERT_GE(panel.master, 0);
    const struct {
        const char* settings;
        std::string env;
        std::string line;
    } cases[] = {
        {"mamepath=c:\\nomame\n", "",
         "missing MAME: c:\\nomame\\mame.exe is not there - sudo apt-get install mame"},
        {"mamepath=c:\\mame\n", "TALVOREN_UINPUT=/nonexistent/uinput",
         "missing remapping: /nonexistent/uinput: No such file or directory: Start 1 + Start 2 "
         "cannot end a game - sudo modprobe uinput"},
        {"mamepath=c:\\mame\nlcdscreen=1\nlcdserialport=2\n", "TALVOREN_COM2=/nonexistent/tty",
         "missing LCD panel (COM2): /nonexistent/tty: No such file or directory - set "
         "TALVOREN_COM2 to the panel's tty"},
        {"mamepath=c:\\mame\nlcdscreen=1\n", "TALVOREN_COM1=" + panel.name,
         "ok      LCD panel (COM1): " + panel.name + " opens"},
        {"mamepath=c:\\mame\nprinthardware=1\n", "",
         "missing power switch: printhardware=1, but TALVOREN_LPT1 is not set - "
         "TALVOREN_LPT1=/dev/parport0 in ~/.config/talvoren/cabinet.env"},
        {"mamepath=c:\\mame\nprinthardware=1\n", "TALVOREN_LPT1=/nonexistent/parport0",
         "missing power switch: /nonexistent/parport0: No such file or directory - sudo modprobe "
         "ppdev"},
        {"mamepath=c:\\mame\njoytype=5\n", "", "missing pads: none found, joytype=5"},
        {"mamepath=c:\\mame\nincabinet=2\n640x480=0\n", "",
         "ok      menu modeline: Modeline \"tlv-320x200\" 6.875 320 380 412 440 200 255 258 312 "
         "-hsync -vsync (15.62 kHz, 50.08 Hz)"},
        {"mamepath=c:\\mame\nsoundcard=1\n", "",
         "warning samples: 0 of 6 in the cabinet - the menu plays no startup.wav shutdown.wav "
         "window.wav error.wav saver.wav game.wav: put the WAV files in " +
             path("cab")},
    };
    for (const auto& c : cases) {
        writeFile("cab/talvoren.cfg", c.settings);
        std::string said;
        check(path("cab"), c.env, &said);
        EXPECT_TRUE(has(said, c.line)) << c.settings << "\n" << said;
    }
}

// An older MAME's own mame.cfg names its ROM folders; it is read up to a
// bound (1 MB, as the settings file), never whole whatever its size.
TEST_F(CheckTest, AnOlderMamesConfigIsReadUpToItsBound) {
    writeFile("cab/talvoren.cfg", "mamepath=c:\\mame\nmameexe=mame.exe\nsoundcard=0\n");
    std::string said;
    writeFile("cab/mame/mame.cfg", "rompath=near\n");
    check(path("cab"), "", &said);
    EXPECT_TRUE(has(said, "warning ROM folder " + path("cab/mame/near") + ": not there")) << said;
    writeFile("cab/mame/mame.cfg", std::string(1 << 20, '#') + "\nrompath=far\n");
    check(path("cab"), "", &said);
    EXPECT_EQ(said.find(path("cab/mame/far")), std::string::npos) << said;
    EXPECT_TRUE(has(said, "ok      ROM folder " + path("cab/mame/roms") + ": 2 sets")) << said;
}

// Only a cabinet is checked: a file, a directory without talvoren.cfg and
// a missing one get exit code 2 and what to do.
TEST_F(CheckTest, BadInputGetsExitCodeTwo) {
    writeFile("plain", "x");
    makeDir("empty");
    const struct {
        std::string dir, says;
    } cases[] = {
        {path("plain"), path("plain") + " is a file, not a cabinet directory"},
        {path("empty"), path("empty") +
                            " is not a cabinet: it has no talvoren.cfg (make one "
                            "with: tlvbios setup " +
                            path("empty") + ")"},
        {path("none"), "no cabinet directory " + path("none")},
        {"one two", "usage"},
    };
    for (const auto& c : cases) {
        std::string said;
        EXPECT_EQ(check(c.dir, "", &said), 2) << c.dir;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

} // namespace
