// Whole cabinets with today's MAME, run by `tlvbios run` as a normal user:
// MAME's directory and everything else outside the cabinet stay as they were.
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using tlvtest::dosForm;

const char* kRealMame = "/usr/games/mame";

class CabinetTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        chmod(root.c_str(), 0755); // the test user must reach its directories
        makeDir("bin");
        for (const char* p : {"talvoren", "tlvbios", "tlvlaunch"})
            fs::copy_file(tlvtest::program(p), path(std::string("bin/") + p));
        makeDir("cab");
        makeDir("home/.local"); // as most homes have; the cycle's state goes in there
    }
    void TearDown() override {
        chmod(path("mame").c_str(), 0755); // a user's own read-only directory must go too
        TempDirTest::TearDown();
    }
    // The settings of a cabinet made as the README says.
    void cabinet(const std::string& mamepath, const std::string& extra) {
        writeFile("cab/talvoren.cfg", "mamepath=" + mamepath +
                                          "\nmameexe=mame.exe\ninfoexe=mame.exe\nlogging=2\n"
                                          "clearlog=1\nstartlastgame=2\n" +
                                          extra);
        writeFile("cab/mame.dat", tlvtest::sourceFile("demo/template/mame.dat"));
        fs::copy_file(TLV_FONT_FILE, path("cab/talvoren.fnt"),
                      fs::copy_options::overwrite_existing);
    }
    // `tlvbios run` in the cabinet as the test user, as the README says: no
    // drive table and no runtime directory given, so drive C and the
    // cabinet's directory under ~/.local/state come from `tlvbios run`.
    tlvtest::UserRun run(int seconds,
                         const std::string& script = "next\nwait 50\ntap Esc\nwait 50\ntap Esc\n") {
        // the first start runs the last game by itself; back from it, Esc
        // leaves (after a failed run the first Esc closes the message box)
        writeFile("cab/input.txt", script);
        tlvtest::giveToTestUser(path("cab"));
        tlvtest::giveToTestUser(path("home"));
        return tlvtest::runAsTestUser(
            {path("bin/tlvbios"), "run"},
            {"HOME=" + path("home"), "PATH=/usr/local/bin:/usr/bin:/bin:/usr/games",
             "TALVOREN_VIDEO=headless", "TALVOREN_AUDIO=null", "TALVOREN_CLOCK=test",
             "TALVOREN_INPUT=" + path("cab/input.txt")},
            path("cab"), seconds);
    }
    // The user's state: one private directory for this cabinet's cycle.
    void expectOneCycleDirectory() {
        std::string users = path("home/.local/state/talvoren");
        struct stat st;
        ASSERT_EQ(lstat(users.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, tlvtest::testUser());
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(users))
            names.push_back(e.path().filename().string());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("cab-", 0), 0u) << names[0];
    }
    std::string log() { return readFile("cab/Talvoren.LOG"); }
    // A cycle of the cabinet as it stands, its input kept in the home (the
    // cabinet may take no new files).
    tlvtest::UserRun cycle(const std::string& input) {
        writeFile("home/input.txt", input);
        tlvtest::giveToTestUser(path("home"));
        return tlvtest::runAsTestUser({path("bin/tlvbios"), "run"},
                                      {"HOME=" + path("home"), "PATH=/usr/bin:/bin",
                                       "TALVOREN_VIDEO=headless", "TALVOREN_AUDIO=null",
                                       "TALVOREN_CLOCK=test",
                                       "TALVOREN_INPUT=" + path("home/input.txt")},
                                      path("cab"), 60);
    }
    // The cabinet's files were made by the test user, not by root.
    void expectMadeByTestUser(const char* rel) {
        struct stat st;
        ASSERT_EQ(stat(path(rel).c_str(), &st), 0) << rel;
        EXPECT_EQ(st.st_uid, tlvtest::testUser()) << rel;
    }
};

TEST(TestUser, IsNoAccountOfThisSystem) {
    // files a test leaves behind must belong to no one's account or service
    if (geteuid() != 0) GTEST_SKIP() << "not root: programs run as this user";
    if (!tlvtest::testUserFree())
        GTEST_SKIP() << "uid " << tlvtest::kTestUid << " is taken here; the tests as it skip";
    EXPECT_EQ(getpwuid(tlvtest::testUser()), nullptr);
    EXPECT_EQ(getgrgid(tlvtest::testUser()), nullptr);
}

#define SKIP_WITHOUT_USER(r)                                                                       \
    if ((r).noUser) GTEST_SKIP() << "cannot run as uid " << tlvtest::kTestUid << " here"

TEST_F(CabinetTest, FakeTodaysMameAsANormalUser) {
    tlvtest::layOutTodaysMame(path("mame"),
                              "$HOME/mame/roms;" + path("romsA") + ";" + path("romsB"));
    writeFile("mame/expect.txt", "-video soft -volume -12 -nowaitvsync -window");
    tlvtest::makeReadOnlyForTestUser(path("mame"));
    writeFile("home/mame/roms/puckman.zip", "z");
    writeFile("romsA/mslug.zip", "z");
    writeFile("romsB/asteroid.zip", "z");
    cabinet(dosForm(path("mame")), "");
    writeFile("cab/mame.lfg", "video=3\nwindow=0\nvolume=-12\n");
    std::string mameBefore = tlvtest::treeListing(path("mame"));
    std::string outsideBefore = tlvtest::treeListing(root, {"cab", "home/.local"});

    tlvtest::UserRun r = run(60);
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Generating MAME information lists"), std::string::npos);
    std::string l = log();
    // MAME's rompath, searched in its order
    size_t home =
        l.find("Searching for files, pat. :" + dosForm(path("home/mame/roms")) + "\\*.zip");
    size_t a = l.find("Searching for files, pat. :" + dosForm(path("romsA")) + "\\*.zip");
    size_t b = l.find("Searching for files, pat. :" + dosForm(path("romsB")) + "\\*.zip");
    ASSERT_NE(home, std::string::npos) << l;
    EXPECT_LT(home, a);
    EXPECT_LT(a, b);
    EXPECT_EQ(readFile("cab/MAME.rms").size(), 10u + 3 * 240);
    // the game ran with the menu's values and its result was read
    EXPECT_NE(l.find("Running - " + dosForm(path("mame")) + "\\mame.exe ASTEROID "),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("-video soft -volume -12 -nowaitvsync -window"), std::string::npos) << l;
    EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
    EXPECT_EQ(l.find("Cannot write"), std::string::npos) << l;
    expectMadeByTestUser("cab/rompath.lst");
    expectMadeByTestUser("cab/Talvoren.LOG");
    EXPECT_FALSE(exists("cab/m.tmp"));
    EXPECT_FALSE(exists("cab/xl$.tmp"));
    // nothing written outside the cabinet
    EXPECT_EQ(tlvtest::treeListing(path("mame")), mameBefore);
    EXPECT_EQ(tlvtest::treeListing(root, {"cab", "home/.local"}), outsideBefore);
    expectOneCycleDirectory();

    // the next start has its lists: MAME is not asked again
    r = run(60);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Generating MAME information lists"), std::string::npos) << r.output;
    EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
    EXPECT_EQ(tlvtest::treeListing(root, {"cab", "home/.local"}), outsideBefore);
}

TEST_F(CabinetTest, OptionValuesMissingAreReportedAsAFailedRun) {
    // the stand-in fails when the values do not reach it: the check above means something
    tlvtest::layOutTodaysMame(path("mame"), "$HOME/mame/roms");
    writeFile("mame/expect.txt", "-video bgfx");
    tlvtest::makeReadOnlyForTestUser(path("mame"));
    writeFile("home/mame/roms/asteroid.zip", "z");
    cabinet(dosForm(path("mame")), "");
    tlvtest::UserRun r = run(60);
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(log().find("ERROR Running Game - The option menu's values are missing"),
              std::string::npos)
        << log();
}

// A MAME with "mame.cfg" beside it keeps the old way, but its directory is
// not the user's: the file stays as it is and the log says why.
TEST_F(CabinetTest, ConfigFileInADirectoryTheUserCannotWrite) {
    makeDir("mame/roms");
    fs::copy_file(tlvtest::program("tlvdemoemu"), path("mame/mame"));
    writeZip("mame/roms/astrobl.zip", {"astrobl.1"});
    writeFile("mame/mame.cfg", "[config]\nvideo = soft\nwindow = 1\n");
    tlvtest::makeReadOnlyForTestUser(path("mame"));
    cabinet(dosForm(path("mame")), "");
    std::string before = tlvtest::treeListing(path("mame"));
    tlvtest::UserRun r = run(60);
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string l = log();
    EXPECT_NE(l.find("Cannot write " + dosForm(path("mame")) + "\\mame.cfg: Permission denied"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("Running - " + dosForm(path("mame")) + "\\mame.exe ASTROBL"),
              std::string::npos)
        << l;
    EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
    EXPECT_EQ(tlvtest::treeListing(path("mame")), before);
    EXPECT_FALSE(exists("cab/rompath.lst")); // it knows "-listinfo" and has its "mame.cfg"
}

// Debian's mame 0.251, as the README says: a game in $HOME/mame/roms is
// found, launched, and its result read.
TEST_F(CabinetTest, DebiansMame) {
    if (!fs::exists(kRealMame))
        GTEST_SKIP() << "Debian's mame is not installed (apt-get install mame)";
    // an empty archive is enough for the catalogue; pong needs no ROM files
    // and has none (romless lists it), pacman does, so its run fails with
    // MAME's own words
    writeFile("home/mame/roms/pacman.zip", "");
    writeFile("home/.mame/pong.ini", "seconds_to_run 2\n");
    std::string gamesBefore = tlvtest::treeListing("/usr/games");
    // no window and no sound here: video none, sound none
    cabinet("\\usr\\games", "lastgame=0\nromless=0\n");
    writeFile("cab/mame.lfg", "video=6\nsound=11\n");

    // pong's snap where MAME keeps it: its snapshot_directory, NAME/0000.png
    fs::create_directories(path("home/.mame/snap/pong"));
    fs::copy_file(std::string(TLV_SOURCE_DIR) + "/tests/frontend/display/golden/320x200.png",
                  path("home/.mame/snap/pong/0000.png"));
    // MAME's own directories and the cycle's state aside, the home stays as it is
    const std::vector<std::string> ours = {".mame", ".local"};
    std::string homeBefore = tlvtest::treeListing(path("home"), ours);

    // back from pacman: Esc closes the message box, then the control menu's
    // "Check ROMS" (its third entry) checks pacman, and Esc three times leaves
    tlvtest::UserRun r = run(600, "next\nwait 50\ntap Esc\nwait 50\ntap 2\nwait 50\ntap Down\n"
                                  "tap Down\nwait 50\ntap 1\nwait 500\ntap Esc\nwait 50\n"
                                  "tap Esc\nwait 50\ntap Esc\n");
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string l = log();
    EXPECT_NE(l.find("Running - \\usr\\games\\mame.exe PACMAN "), std::string::npos) << l;
    EXPECT_NE(l.find("ERROR Running Game - Please Check ROMSET"), std::string::npos) << l;
    EXPECT_NE(l.find(dosForm(path("home/mame/roms"))), std::string::npos) << l;
    // the ROM check names the missing set; its files are listed after it
    EXPECT_NE(l.find("ROM check of PACMAN: ROMS for PACMAN not found!"), std::string::npos) << l;

    // romless 0: the archive's game alone
    EXPECT_EQ(readFile("cab/MAME.rms").size(), 10u + 240u);
    EXPECT_TRUE(exists("cab/romless.lst"));

    // romless 1: pong without an archive, among MAME's other games that need
    // no ROM files; its place in the list is the last game of the next run
    std::string cfg = readFile("cab/talvoren.cfg");
    writeFile("cab/talvoren.cfg",
              cfg + "\nromless=1\nstartlastgame=0\nfiltersactive=0\ndisprot1=0\n");
    r = run(120, "wait 50\ntap Esc\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string rms = readFile("cab/MAME.rms");
    int pong = -1, shown = 0;
    for (size_t at = 10; at + 240 <= rms.size() && pong < 0; at += 240, ++shown) {
        if (((rms[at + 96] >> 4) & 7) != 0) --shown; // in another custom list
        if (rms.compare(at, 5, std::string("PONG\0", 5)) == 0) pong = shown;
    }
    ASSERT_GE(pong, 0);
    EXPECT_GT(rms.size(), 10u + 240u * 100); // 177 in MAME 0.251
    cfg = readFile("cab/talvoren.cfg");
    writeFile("cab/talvoren.cfg",
              cfg + "\nlastgame=" + std::to_string(pong) + "\nstartlastgame=2\n");
    r = run(120);
    ASSERT_EQ(r.status, 0) << r.output;
    l = log();
    EXPECT_NE(l.find("Running - \\usr\\games\\mame.exe PONG "), std::string::npos) << l;
    EXPECT_NE(l.find("-video none"), std::string::npos) << l;
    EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
    // back on pong: its speed for the status line ("Speed: ...%"), its snap behind the list
    EXPECT_NE(l.find("Result of the run: Average speed: "), std::string::npos) << l;
    EXPECT_NE(
        l.find("Loading PNG screen shot " + dosForm(path("home/.mame/snap")) + "\\PONG\\0000.png"),
        std::string::npos)
        << l;
    EXPECT_FALSE(exists("cab/m.tmp"));
    EXPECT_EQ(tlvtest::treeListing("/usr/games"), gamesBefore);
    // nothing written outside the cabinet but MAME's own directories and the
    // cycle's state
    EXPECT_EQ(tlvtest::treeListing(path("home"), ours), homeBefore);
    expectOneCycleDirectory();
}

// Every value the shipped option menu can put on the command line is one
// that MAME 0.251 takes, and gives the setting it says.
TEST_F(CabinetTest, ShippedOptionsAgainstDebiansMame) {
    if (!fs::exists(kRealMame))
        GTEST_SKIP() << "Debian's mame is not installed (apt-get install mame)";
    tlvtest::useBuiltInMame();
    writeFile("mame.dat", tlvtest::sourceFile("demo/template/mame.dat"));
    loadOptionDefs();
    ASSERT_GT(optionCount, 20);
    tlvtest::giveToTestUser(path("home"));
    auto mame = [&](std::vector<std::string> args) {
        args.insert(args.begin(), kRealMame);
        return tlvtest::runAsTestUser(args, {"HOME=" + path("home"), "PATH=/usr/bin:/bin"},
                                      path("home"), 60);
    };
    tlvtest::UserRun usage = mame({"-showusage"});
    SKIP_WITHOUT_USER(usage);
    for (int i = 0; i < optionCount; ++i)
        EXPECT_NE(usage.output.find("\n-" + std::string(options[i].key) + " "), std::string::npos)
            << options[i].key << " is no option of this MAME";
    // run n sets every entry to its n-th value (its last once it has no more)
    for (int n = 0; n < 5; ++n) {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> expected;
        for (int i = 0; i < optionCount; ++i) {
            OptionEntry& o = options[i];
            if (o.type == 6) continue; // a switch with the game's name: record, playback
            int span = o.type == 0 ? 1 : o.max - o.min; // numbers: the ends of their range
            o.value =
                static_cast<int16_t>(o.min + std::min(n, span) * (o.type == 0 ? o.max - o.min : 1));
            std::string a = optionArgument(o);
            ASSERT_FALSE(a.empty()) << o.key;
            std::vector<std::string> words = dos::splitWords(a.c_str());
            args.insert(args.end(), words.begin(), words.end());
            std::string value = words.size() == 2               ? words[1]
                                : words[0].rfind("-no", 0) == 0 ? "0"
                                                                : "1";
            expected.emplace_back(o.key, value);
        }
        args.push_back("-showconfig");
        tlvtest::UserRun r = mame(args);
        ASSERT_EQ(r.status, 0) << r.output;
        for (const auto& [key, value] : expected) {
            std::string line = "\n" + key + " ";
            size_t at = r.output.find(line);
            ASSERT_NE(at, std::string::npos) << key;
            std::string shown = r.output.substr(at + line.size());
            shown = shown.substr(0, shown.find('\n'));
            shown = shown.substr(shown.find_first_not_of(' '));
            EXPECT_EQ(shown, value) << key << " in run " << n;
        }
    }
}

// A cabinet the user cannot write: the menu says so at once, and a game
// whose run could not leave its output there is not handed over (before,
// the log said it started, nothing ran and the menu came back without a
// word).
TEST_F(CabinetTest, ACabinetThatCannotBeWritten) {
    makeDir("cab/mame/roms");
    fs::copy_file(tlvtest::program("tlvdemoemu"), path("cab/mame/mame"));
    writeFile("cab/mame/roms/astrobl.zip", "z");
    writeFile("cab/talvoren.cfg", "logging=2\nticks=91\n");
    fs::copy_file(TLV_FONT_FILE, path("cab/talvoren.fnt"));
    // a first start as the owner had it: the lists and the catalogue made
    tlvtest::giveToTestUser(path("cab"));
    tlvtest::UserRun r = cycle("wait 50\ntap Esc\n");
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(exists("cab/MAME.rms"));
    // its directory cannot take new files; those it has can still be written
    chmod(path("cab").c_str(), 0555);
    std::string settingsBefore = readFile("cab/talvoren.cfg");
    // the message, closed; Start 1: the run's error instead of a start; Esc
    r = cycle("wait 100\nshot " + path("home/box.png") +
              "\ntap Esc\nwait 50\ntap 1\nwait 100\nshot " + path("home/run.png") +
              "\ntap Esc\nwait 50\ntap Esc\n");
    chmod(path("cab").c_str(), 0755);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("home/box.png"),
                                          "tlvbios/golden/cabinet-cannot-be-written.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("home/run.png"),
                                          "tlvbios/golden/run-output-cannot-be-written.png"));
    EXPECT_EQ(readFile("cab/talvoren.cfg"), settingsBefore);
    std::string l = log();
    EXPECT_NE(l.find("Cannot write the cabinet directory C:\\: Permission denied"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("Cannot write c:\\m.tmp: Permission denied"), std::string::npos) << l;
    EXPECT_EQ(l.find(">>Start Game<<"), std::string::npos) << l;
}

// A cabinet without games that cannot be written: both messages of the
// start are shown, one after the other (each Esc closes one), not the last
// alone.
TEST_F(CabinetTest, TheStartsMessagesAreShownInTurn) {
    makeDir("cab/mame/roms");
    fs::copy_file(tlvtest::program("tlvdemoemu"), path("cab/mame/mame"));
    writeFile("cab/talvoren.cfg", "logging=2\nticks=91\n");
    fs::copy_file(TLV_FONT_FILE, path("cab/talvoren.fnt"));
    // a first start as the owner had it (its no-games box closed)
    tlvtest::giveToTestUser(path("cab"));
    tlvtest::UserRun r = cycle("wait 50\ntap Esc\nwait 50\ntap Esc\n");
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    chmod(path("cab").c_str(), 0555);
    r = cycle("wait 100\nshot " + path("home/first.png") + "\ntap Esc\nwait 50\nshot " +
              path("home/second.png") + "\ntap Esc\nwait 50\nshot " + path("home/none.png") +
              "\ntap Esc\n");
    chmod(path("cab").c_str(), 0755);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("home/first.png"),
                                          "tlvbios/golden/start-no-games-first.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("home/second.png"),
                                          "tlvbios/golden/start-cannot-write-second.png"));
    EXPECT_NE(readFile("home/second.png"), readFile("home/none.png")) << "no second box";
    std::string l = log();
    EXPECT_NE(l.find("No games: MAME looks for them"), std::string::npos) << l;
    EXPECT_NE(l.find("Cannot write the cabinet directory C:\\: Permission denied"),
              std::string::npos)
        << l;
}

// "Make Screen Shots" with Debian's MAME: pong (no ROM files needed) has no
// screen shot; the File Menu's entry runs it headless and MAME's snapshot
// lands in its snapshot_directory, where the menu finds it behind the list.
// Nothing else of the home changes: the run's cfg and nvram stay apart.
TEST_F(CabinetTest, MakeScreenShotsWithDebiansMame) {
    if (!fs::exists(kRealMame))
        GTEST_SKIP() << "Debian's mame is not installed (apt-get install mame)";
    writeFile("home/mame/roms/pong.zip", "");
    cabinet("\\usr\\games", "startlastgame=0\nsnapseconds=5\n");
    writeFile("cab/mame.lfg", "video=6\nsound=11\n");
    fs::create_directories(path("home/.mame"));
    // an owner who keeps autosave on: the runs must not write (or replace)
    // the games' saved states
    writeFile("home/.mame/mame.ini", "autosave 1\n");
    const std::vector<std::string> ours = {".mame", ".local"};
    std::string homeBefore = tlvtest::treeListing(path("home"), ours);
    // a first start makes the lists (MAME may keep its own files for that)
    tlvtest::UserRun r = run(300, "wait 100\ntap Esc\n");
    SKIP_WITHOUT_USER(r);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string mameBefore = tlvtest::treeListing(path("home/.mame"), {"snap"});
    // the control menu's "File Menu" (its ninth entry), "Make Screen Shots"
    // (the fourth), then out: the count ends by itself, Esc three times
    std::string script = "wait 100\ntap 2\nwait 100\n";
    for (int i = 0; i < 8; ++i)
        script += "tap Down\n";
    script += "wait 50\ntap 1\nwait 100\ntap Down\ntap Down\ntap Down\nwait 50\ntap 1\n"
              "wait 8000\ntap Esc\nwait 100\ntap Esc\nwait 300\ntap Esc\n";
    r = run(300, script);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string l = log();
    EXPECT_NE(l.find("Make Screen Shots: PONG made"), std::string::npos) << l;
    EXPECT_TRUE(exists("home/.mame/snap/pong/0000.png")) << l;
    EXPECT_NE(
        l.find("Loading PNG screen shot " + dosForm(path("home/.mame/snap")) + "\\PONG\\0000.png"),
        std::string::npos)
        << l;
    EXPECT_FALSE(exists("home/.mame/snap/tlvsnap0.tmp"));
    // MAME's own files beside its snap folder are as they were
    EXPECT_EQ(tlvtest::treeListing(path("home/.mame"), {"snap"}), mameBefore);
    EXPECT_EQ(tlvtest::treeListing(path("home"), ours), homeBefore);
}

} // namespace
