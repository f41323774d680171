// The ROM check's report and the File Menu's adding of ROM archives, with a
// stand-in emulator that answers as recorded from Debian's MAME 0.251:
//   mame -rompath R -samplepath S -verifyroms GAME   (and -verifysamples,
//   -listroms) for "pacman" without ROM files and for "pong" with an empty
//   pong.zip in R, into fixtures/mame0251-OPTION-GAME.txt (-stderr: what it
//   printed on its standard error: "romset ... not found!" goes there);
//   -listsamples printed nothing for either; "-damaged": pacman.zip an empty
//   file, so MAME's unzip complains first.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/launch/filemenu.h"
#include "frontend/launch/romcheck.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TLV_SOURCE_DIR) + "/tests/frontend/launch/fixtures/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(RomReport, LinesAreCutAndMarked) {
    struct Case {
        const char* what;
        std::string report;
        size_t capacity;
        std::string text;
    } cases[] = {
        {"lines end with ^", "a\nb\n", 100, "a^b^"},
        {"CR LF", "a\r\nb\r\n", 100, "a^b^"},
        {"cut at a control character", "ab\tcd\nx\x01y\n", 100, "ab^x^"},
        {"cut at a byte above 126", "caf\xe9s\n", 100, "caf^"},
        {"a line that does not fit ends it", "aaaa\nbb\ncc\n", 8, "aaaa^bb^"},
        {"no room at all", "abc\n", 3, ""},
        {"no line end at the end", "last", 100, "last^"},
        {"a line is read 255 characters at most", std::string(300, 'x') + "\n", 1000,
         std::string(255, 'x') + "^"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(romReportText(c.report, c.capacity), c.text) << c.what;
    // a long report stops at 65,535 bytes: the first line that would not fit ends it
    std::string longReport;
    for (int i = 0; i < 10000; ++i)
        longReport += "abcdefghi\n";
    std::string text = romReportText(longReport, kRomReportCapacity);
    EXPECT_EQ(text.size(), 6553u * 10);
    EXPECT_LE(text.size(), kRomReportCapacity);
}

class RomCheckTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        registerRomCheckScreen();
        registerFileMenuScreens();
        makeDir("mame");
        uiState = kStateControlMenu;
        textGeometry = TextGeometry(); // the window's rows, whatever ran before
    }
    void TearDown() override {
        uiState = kStateMainList;
        TempDirTest::TearDown();
    }
    // The emulator answers each check option with the text given (on
    // standard error where asked, as today's MAME does for a missing set).
    void answers(const std::string& verify, const std::string& samples, const std::string& romList,
                 const std::string& sampleList, bool verifyOnStderr = false) {
        writeFile("mame/verify.txt", verify);
        writeFile("mame/samples.txt", samples);
        writeFile("mame/roms.txt", romList);
        writeFile("mame/samplelist.txt", sampleList);
        writeFile("mame/mame", std::string("#!/bin/sh\nd=${0%/*}\necho \"$@\" >> \"$d/calls\"\n"
                                           "case \"$1\" in\n") +
                                   "-verifyroms) cat \"$d/verify.txt\"" +
                                   (verifyOnStderr ? " >&2" : "") +
                                   ";;\n"
                                   "-verifysamples) cat \"$d/samples.txt\";;\n"
                                   "-listroms) cat \"$d/roms.txt\";;\n"
                                   "-listsamples) cat \"$d/samplelist.txt\";;\nesac\n");
        chmod(path("mame/mame").c_str(), 0755);
    }
    std::string check(const char* name) {
        GameEntry g;
        std::memset(&g, 0, sizeof g);
        std::strcpy(g.name, name);
        dos::changeDirectory("c:\\");
        EXPECT_TRUE(checkGameRoms(g));
        EXPECT_EQ(uiState, kStateRomCheck);
        EXPECT_FALSE(exists("x.tmp"));
        EXPECT_FALSE(exists("y.tmp"));
        EXPECT_EQ(dos::currentDirectory(), "C:\\");
        return romCheck.text;
    }
};

// The report's sections by the first lines of the answers.
TEST_F(RomCheckTest, TheReportFollowsTheAnswers) {
    // "not found": the report line, the samples, then the ROM list
    answers("romset mygame not found!\n", "mygame: OK\n", "mygame.1 16384\n", "");
    EXPECT_EQ(check("MYGAME"),
              "ROMS for MYGAME not found!^-----^Samples:^mygame: OK^-----^mygame.1 16384^");
    // "not supported": no sample sections
    answers("mygame not supported\n", "", "", "");
    EXPECT_EQ(check("MYGAME"), "MYGAME not supported!^-----^");
    EXPECT_EQ(readFile("mame/calls"), "-verifyroms MYGAME\n-verifysamples MYGAME\n"
                                      "-listroms MYGAME\n-verifyroms MYGAME\n");
    // a missing file of a set: the set's answer stays, the ROM list follows
    answers("mygame  : mygame.1 (16384 bytes) - NOT FOUND\nromset mygame is bad\n",
            "sampleset mygame is bad\n", "mygame.1 16384\n", "boom.wav\n");
    EXPECT_EQ(check("MYGAME"), "mygame  : mygame.1 (16384 bytes) - NOT FOUND^romset mygame is "
                               "bad^-----^Samples:^sampleset mygame is bad^-----^mygame.1 "
                               "16384^-----^Sample List:^boom.wav^-----^");
}

// A set of a long name is checked under its whole name, not the alias its
// record holds.
TEST_F(RomCheckTest, ASetOfALongNameIsCheckedUnderItsWholeName) {
    answers("romset ddragon6809a is good\n", "", "", "");
    GameEntry g;
    std::memset(&g, 0, sizeof g);
    std::strcpy(g.name, "DDRAGO~1");
    g.position = kHeaderSize;
    std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
    unsigned char rec[kRecordSize];
    encodeEntry(g, rec);
    file.append(reinterpret_cast<const char*>(rec), kRecordSize);
    writeFile("MAME.rms", file);
    writeFile("MAME.rmn", wholeNamesOf(file, {{0, "DDRAGO~1", "DDRAGON6809A", "DDRAGON6809"}}));
    loadWholeNames(1);
    dos::changeDirectory("c:\\");
    EXPECT_TRUE(checkGameRoms(g));
    EXPECT_EQ(readFile("mame/calls").substr(0, 25), "-verifyroms DDRAGON6809A\n");
    EXPECT_EQ(romCheck.gameName, "DDRAGON6809A");
    loadWholeNames(0);
}

// Today's MAME, as recorded.
TEST_F(RomCheckTest, TodaysMameAnswers) {
    answers(fixture("mame0251-verifyroms-pacman-stderr.txt"),
            fixture("mame0251-verifysamples-pacman-stderr.txt"),
            fixture("mame0251-listroms-pacman.txt"), "", true);
    std::string text = check("PACMAN");
    EXPECT_EQ(text.rfind("ROMS for PACMAN not found!^-----^Samples:^PACMAN Doesn't use "
                         "Samples^-----^ROMs required for driver \"pacman\".^",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("^pacman.6e "), std::string::npos);
    EXPECT_EQ(romCheck.gameName, "PACMAN");

    answers(fixture("mame0251-verifyroms-pong.txt"),
            fixture("mame0251-verifysamples-pong-stderr.txt"),
            fixture("mame0251-listroms-pong.txt"), "");
    EXPECT_EQ(check("PONG"), "romset pong is best available^1 romsets found, 1 were OK.^-----^"
                             "Samples:^PONG Doesn't use Samples^");

    answers(fixture("mame0251-verifyroms-nosuchgame.txt"), "", "", "");
    EXPECT_EQ(check("NOSUCHGAME"), "NOSUCHGAME not supported!^-----^");

    // a damaged archive: MAME's unzip messages come before its answer
    answers(fixture("mame0251-verifyroms-pacman-damaged-stderr.txt"),
            fixture("mame0251-verifysamples-pacman-stderr.txt"),
            fixture("mame0251-listroms-pacman.txt"), "", true);
    EXPECT_EQ(check("PACMAN").rfind("ROMS for PACMAN not found!^-----^Samples:^PACMAN Doesn't use "
                                    "Samples^-----^ROMs required for driver \"pacman\".^",
                                    0),
              0u);
}

// The window scrolls a line or a page and stops at the report's ends.
TEST_F(RomCheckTest, TheWindowScrollsWithinTheReport) {
    std::string list;
    for (int i = 0; i < 60; ++i)
        list += "rom" + std::to_string(i) + "\n";
    answers("romset big not found!\n", "big: OK\n", list, "");
    check("BIG");
    ASSERT_GT(romCheck.lines, 60);
    auto press = [](int action) {
        std::memset(browse.actions, 0, sizeof browse.actions);
        browse.actions[action] = 1;
        uiStates[kStateRomCheck].handle();
    };
    press(kup);
    EXPECT_EQ(romCheck.firstLine, 0);
    press(kdown);
    EXPECT_EQ(romCheck.firstLine, 1);
    for (int i = 0; i < 20; ++i)
        press(kright);
    EXPECT_EQ(romCheck.firstLine, romCheck.lines - 18); // the last page: 22 rows less 4
    press(k2left);
    EXPECT_EQ(romCheck.firstLine, romCheck.lines - 36);
    registerUiState(kStateControlMenu, {[] {}, nullptr, nullptr});
    uiStates[kStateRomCheck].close();
    EXPECT_EQ(uiState, kStateControlMenu);
    registerUiState(kStateControlMenu, {});
}

} // namespace

namespace {

// The File Menu on a mapped drive A (a USB stick), adding to an emulator of
// the cabinet whose archives live in c:\snes\roms.
class FileMenuTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        returnStart = false;
        registerRomCheckScreen();
        registerFileMenuScreens();
        makeDir("usb");
        makeDir("snes/roms");
        writeFile("snes.nms", "Super Mario|mario\r\nZelda|zelda\r\nMario Kart|mkart\r\n");
        applySettingsLine("unknowns=1");
    }
    void TearDown() override {
        uiState = kStateMainList;
        freeRomAddingList();
        dos::initDrives("", root);
        TempDirTest::TearDown();
    }
    void emulator(int zipfiles, int lowercase = 0) {
        writeFile("snes.app", "name=Snes\npath=c:\\snes\nzipfiles=" + std::to_string(zipfiles) +
                                  "\nzippath=roms\nrompathid=@c:\\snes\\roms\n"
                                  "rompath=c:\\snes\\roms\\\ndescfile=snes.nms\nlowercase=" +
                                  std::to_string(lowercase) + "\n");
        dos::changeDirectory("c:\\");
        ASSERT_EQ(loadEmulatorDefs(), 2);
        settings.curremu = 1;
        int count = 0;
        buildCatalogue(count, 0, 0, true);
    }
    void mapStick(bool mapped) {
        std::string table = "C=" + root + (mapped ? ";A=" + root + "/usb" : "");
        dos::initDrives(table.c_str(), root);
    }
    // Runs the adding passes of state 2 until it returns to the File Menu (or
    // to the message box over it).
    void addAll(int passes = 10) {
        for (int i = 0; i < passes && uiState == kStateAddingRoms; ++i)
            uiStates[kStateAddingRoms].handle();
        EXPECT_TRUE(uiState == kStateFileMenu || uiState == kStateMessage) << uiState;
    }
    // Every file below a directory of the cabinet, as paths relative to it.
    std::vector<std::string> filesBelow(const std::string& rel) {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path(rel)))
            if (!e.is_directory()) v.push_back(e.path().string().substr(path(rel).size() + 1));
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int i = 0; i < catalogueCount; ++i)
            v.push_back(gameCatalogue[i].name);
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(FileMenuTest, AddingCopiesEveryArchiveAndRebuildsTheList) {
    emulator(1);
    mapStick(true);
    for (const char* g : {"mario", "zelda", "mkart"})
        writeZip(std::string("usb/") + g + ".zip", {std::string(g) + ".smc"});
    EXPECT_EQ(catalogueCount, 0);
    uiState = kStateFileMenu;
    fileMenuAction(0);
    EXPECT_EQ(uiState, kStateAddingRoms);
    EXPECT_EQ(romAdding.count, 3);
    addAll();
    for (const char* g : {"mario", "zelda", "mkart"})
        EXPECT_TRUE(exists(std::string("snes/roms/") + g + ".zip")) << g;
    EXPECT_FALSE(exists("mx$.tmp"));
    EXPECT_EQ(names(), (std::vector<std::string>{"MARIO", "MKART", "ZELDA"}));
    EXPECT_EQ(listCursor, 0);
    EXPECT_EQ(settings.offset[1], 0);
    EXPECT_EQ(romAdding.count, 0); // the list is freed
}

TEST_F(FileMenuTest, WithoutZipFilesEachArchiveIsUnpackedIntoItsOwnDirectory) {
    emulator(0);
    mapStick(true);
    writeZip("usb/mario.zip", {"mario.smc"});
    writeZip("usb/zelda.zip", {"zelda.smc", "zelda.txt"});
    uiState = kStateFileMenu;
    fileMenuAction(0);
    addAll();
    EXPECT_TRUE(exists("snes/roms/mario/mario.smc"));
    EXPECT_TRUE(exists("snes/roms/zelda/zelda.smc"));
    EXPECT_TRUE(exists("snes/roms/zelda/zelda.txt"));
    EXPECT_EQ(dos::currentDirectory(), "C:\\");
}

// A name with blanks or ";" is one word of the copy: only that file is copied.
TEST_F(FileMenuTest, AnArchiveNameIsOneWord) {
    emulator(1);
    mapStick(true);
    writeZip("usb/a b;c.zip", {"x.smc"});
    writeZip("usb/b.zip", {"b.smc"});
    uiState = kStateFileMenu;
    fileMenuAction(0);
    addAll();
    EXPECT_TRUE(exists("snes/roms/b.zip")); // the name it has on the stick
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(path("snes/roms"))) {
        (void)f;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// Each stick name either lands as one file (or directory) of the ROM folder,
// under the name the emulator opens, or is refused with its reason in the
// log; nothing lands anywhere else, and the counts say how many failed.
TEST_F(FileMenuTest, StickNamesLandInTheRomFolderOrAreRefused) {
    const std::string long63 = std::string(59, 'l') + ".zip",
                      long100 = std::string(96, 'm') + ".zip";
    struct Case {
        std::string name;
        const char* landsAs;   // zipfiles 1; zipfiles 0 unpacks into its stem
        const char* refusedBy; // the log's reason
    } cases[] = {
        {"back\\..\\..\\..\\escaped.zip", nullptr, "a \\, / or : in the name"},
        {"a:b.zip", nullptr, "a \\, / or : in the name"},
        {"passwd.zip", nullptr, "a symbolic link, not a file"},
        {"PACMAN.ZIP", "pacman.zip", nullptr},
        {"mario.zip", "mario.zip", nullptr},
        {long63, nullptr, "a name longer than the 11 characters of a game name"},
        {long100, nullptr, "a name longer than the 11 characters of a game name"},
        {"a\"b.zip", nullptr, "a \" in the name, which no command line can hold"},
        {"-showusage.zip", nullptr,
         "a name beginning with -, which the emulator takes for an option"},
        {"-cc.zip", nullptr, "a name beginning with -, which the emulator takes for an option"},
        {".hidden.zip", nullptr, "a name beginning with ."},
        {"..x.zip", nullptr, "a name beginning with ."},
        {"x..y.zip", "x..y.zip", nullptr},
        {"bad\x01.zip", nullptr, "a control character in the name"},
    };
    for (int zipfiles : {1, 0}) {
        std::filesystem::remove_all(path("usb"));
        std::filesystem::remove_all(path("snes/roms"));
        makeDir("usb");
        makeDir("snes/roms");
        writeFile("snes/roms/PACMAN.ZIP", "old"); // the other letter case is replaced
        emulator(zipfiles, 1);
        mapStick(true);
        for (const Case& c : cases)
            if (c.name != "passwd.zip") writeZip("usb/" + c.name, {"game.rom"});
        ASSERT_EQ(symlink("/etc/passwd", path("usb/passwd.zip").c_str()), 0);
        std::filesystem::remove(path("Talvoren.LOG"));
        settings.logging = 1;
        logOpen(dos::currentDirectory() + "\\", false, "");
        uiState = kStateFileMenu;
        fileMenuAction(0);
        EXPECT_EQ(romAdding.count, 14);
        addAll(20);
        logClose();
        std::string log = readFile("Talvoren.LOG");
        std::vector<std::string> landed;
        for (const Case& c : cases) {
            std::string what = c.name + ", zipfiles " + std::to_string(zipfiles);
            if (c.landsAs) {
                std::string stem = std::string(c.landsAs).substr(0, std::strlen(c.landsAs) - 4);
                landed.push_back(zipfiles == 1 ? std::string(c.landsAs) : stem + "/game.rom");
                continue;
            }
            std::string shown = c.name;
            for (char& ch : shown)
                if (static_cast<unsigned char>(ch) < 32) ch = '?';
            EXPECT_NE(log.find("Not added: " + shown + ": " + c.refusedBy), std::string::npos)
                << what << "\n"
                << log;
        }
        if (zipfiles == 0) landed.push_back("PACMAN.ZIP"); // an unpacked set leaves the file
        std::sort(landed.begin(), landed.end());
        EXPECT_EQ(filesBelow("snes/roms"), landed) << "zipfiles " << zipfiles;
        EXPECT_FALSE(exists("escaped")) << zipfiles;
        EXPECT_FALSE(exists("escaped.zip")) << zipfiles;
        EXPECT_FALSE(exists("mx$.tmp")) << zipfiles;
        EXPECT_EQ(uiState, kStateMessage) << zipfiles;
        EXPECT_EQ(errorWindowText[0], "3 added, 11 not added") << zipfiles;
        closeMessageBox();
        settings.logging = 0;
    }
}

// Today's MAME on Linux opens "pacman.zip" only: the stick's "PACMAN.ZIP"
// is copied in lower case, without the emulator's definition saying so.
TEST_F(FileMenuTest, TodaysMameGetsLowerCaseNames) {
    mapStick(true);
    makeDir("mame/roms");
    writeFile("mame/mame", "the program");
    ASSERT_EQ(keepRomPathList(listStamp(), true, "roms"), 1);
    ASSERT_TRUE(applyTodaysMame());
    settings.curremu = 0;
    ASSERT_EQ(emulators[0].lowercase, 0);
    writeZip("usb/PACMAN.ZIP", {"pacman.6e"});
    uiState = kStateFileMenu;
    fileMenuAction(0);
    addAll();
    EXPECT_EQ(filesBelow("mame/roms"), std::vector<std::string>{"pacman.zip"});
}

// More than a hundred archives: a pass holds a hundred, the next follow
// until the stick is done, and the count is of them all.
TEST_F(FileMenuTest, EveryHundredOfALargeStickIsAdded) {
    emulator(1);
    mapStick(true);
    for (int i = 0; i < 250; ++i)
        writeFile("usb/g" + std::to_string(1000 + i) + ".zip", "zip");
    uiState = kStateFileMenu;
    fileMenuAction(0);
    EXPECT_EQ(romAdding.count, 250);
    addAll(300);
    EXPECT_EQ(uiState, kStateFileMenu);
    EXPECT_EQ(filesBelow("snes/roms").size(), 250u);
    EXPECT_TRUE(exists("snes/roms/g1249.zip"));
}

// A full disk while adding: the archive that was there stays, the reason is
// logged, the window counts the failure and the list is not rebuilt.
TEST_F(FileMenuTest, AFullDiskKeepsTheOldArchiveAndSaysSo) {
    emulator(1);
    mapStick(true);
    writeFile("usb/newgame.zip", std::string(1 << 20, 'z'));
    writeFile("snes/roms/newgame.zip", "good old archive");
    std::filesystem::remove(path("Talvoren.LOG"));
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {256 << 10, 256 << 10};
        setrlimit(RLIMIT_FSIZE, &small);
        settings.logging = 1;
        logOpen(dos::currentDirectory() + "\\", false, "");
        uiState = kStateFileMenu;
        int before = catalogueCount;
        fileMenuAction(0);
        for (int i = 0; i < 10 && uiState == kStateAddingRoms; ++i)
            uiStates[kStateAddingRoms].handle();
        logClose();
        int bad = 0;
        if (uiState != kStateMessage) bad |= 1;
        if (errorWindowText[0] != "0 added, 1 not added") bad |= 2;
        if (catalogueCount != before) bad |= 4;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no message box, 2: wrong counts, 4: list rebuilt";
    EXPECT_EQ(readFile("snes/roms/newgame.zip"), "good old archive");
    EXPECT_EQ(filesBelow("snes/roms"), std::vector<std::string>{"newgame.zip"});
    EXPECT_NE(readFile("Talvoren.LOG")
                  .find("Cannot copy A:\\newgame.zip to c:\\snes\\roms\\: File too large"),
              std::string::npos)
        << readFile("Talvoren.LOG");
}

TEST_F(FileMenuTest, AMissingDriveOrFileShowsTheDiskError) {
    emulator(1);
    mapStick(false);
    for (int item : {0, 1, 2}) {
        uiState = kStateFileMenu;
        errorWindowText[0] = errorWindowText[1] = "";
        fileMenuAction(item);
        EXPECT_EQ(uiState, kStateMessage) << item;
        EXPECT_EQ(errorWindowText[0], "Error Reading A:") << item;
        EXPECT_EQ(errorWindowText[1], "Or File Not Found") << item;
        closeMessageBox();
    }
    // a stick without archives: nothing happens
    mapStick(true);
    uiState = kStateFileMenu;
    fileMenuAction(0);
    EXPECT_EQ(uiState, kStateFileMenu);
}

// UPDATE.BAT runs through the command interpreter, no shell: its ";" is text.
TEST_F(FileMenuTest, UpdateBatRunsThroughTheInterpreter) {
    emulator(1);
    mapStick(true);
    writeFile("usb/new.txt", "new\n");
    writeFile("usb/UPDATE.BAT", "copy A:new.txt c:\\updated.txt;touch c:\\shell.txt\r\n"
                                "copy A:new.txt c:\\updated.txt\r\n");
    uiState = kStateFileMenu;
    fileMenuAction(2);
    EXPECT_EQ(uiState, kStateMainList);
    EXPECT_EQ(readFile("updated.txt"), "new\n");
    EXPECT_FALSE(exists("shell.txt"));
}

TEST_F(FileMenuTest, TheTitleNamesTheDrive) {
    struct Case {
        int filedrive;
        char drive;
    } cases[] = {{0, 'A'}, {1, 'B'}, {2, 'C'}, {3, 'D'}};
    for (const Case& c : cases) {
        applySettingsLine(("filedrive=" + std::to_string(c.filedrive)).c_str());
        EXPECT_EQ(fileMenuDrive(), c.drive);
    }
    applySettingsLine("filedrive=0");
}

} // namespace

namespace {

// With Debian's MAME: an empty pong.zip in ~/mame/roms is a good set (pong
// needs no ROM files), and pacman's check lists the files it lacks.
TEST_F(RomCheckTest, DebiansMame) {
    if (!std::filesystem::exists("/usr/games/mame"))
        GTEST_SKIP() << "Debian's mame is not installed (apt-get install mame)";
    const char* home = std::getenv("HOME");
    std::string savedHome = home ? home : "";
    setenv("HOME", path("home").c_str(), 1);
    writeFile("home/mame/roms/pong.zip", "");
    std::strcpy(emulators[0].path, "\\usr\\games\\");
    std::strcpy(emulators[0].exe, "mame.exe");
    std::string pong = check("PONG");
    EXPECT_EQ(pong.rfind("romset pong is best available^", 0), 0u) << pong;
    std::string pacman = check("PACMAN");
    EXPECT_EQ(pacman.rfind("ROMS for PACMAN not found!^-----^Samples:^", 0), 0u) << pacman;
    EXPECT_NE(pacman.find("^pacman.6e "), std::string::npos) << pacman;
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
