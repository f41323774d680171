// Finding a game in whole runs: talvoren headless in the demo cabinet's
// layout with today's MAME (the stand-in of tests/support), its listing the
// fixture of arcade, mahjong, hanafuda, gambling, mechanical and coinless
// machines, driven by scripted input: the letter jump by keys and by a pad,
// the category menu, and what `arcadeonly` leaves out of the view and the
// jukebox.
#include "tests/support/democabinet.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"

#include <string>

namespace {

class FindingRunTest : public tlvtest::DemoCabinetTest {
  protected:
    void SetUp() override {
        DemoCabinetTest::SetUp();
        tlvtest::layOutTodaysMame(path("mame"), path("mame/roms"));
        writeFile("mame/listxml.xml",
                  tlvtest::sourceFile("tests/frontend/catalogue/fixtures/listxml-kinds.xml"));
        // sorted by description: 1942 (#), Cherry Bonus, Commodore 64 (C),
        // Galaxian (G), Hanaroku (H), Mahjong Kyou Jidai, MPU4 Unit Test (M)
        for (const char* g : {"1942", "mjkjidai", "hanaroku", "cherry", "m4tst", "c64", "galaxian"})
            writeZip(std::string("mame/roms/") + g + ".zip", {std::string(g) + ".1"});
    }
    void settings(const std::string& lines) {
        writeFile("talvoren.cfg", readFile("talvoren.cfg") + lines);
    }
    std::string log() { return readFile("Talvoren.LOG"); }
};

// The stick's keys: player 1's next letter twice, then back; player 2's
// keys the same way. The cursor is written as `lastgame` at the exit.
TEST_F(FindingRunTest, ALetterJumpByKeysLandsOnTheFirstGameOfTheNextLetterAndBack) {
    ASSERT_EQ(runMenu("wait 300\ntap X\nwait 100\ntap X\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "3"); // Galaxian, past the two "C" games
    ASSERT_EQ(runMenu("wait 300\ntap Z\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "1"); // Cherry Bonus, the first "C"
    ASSERT_EQ(runMenu("wait 300\ntap K\nwait 100\ntap K\nwait 100\ntap I\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "3");
    // no other action moved: the list's own keys still step one game
    ASSERT_EQ(runMenu("wait 300\ntap Down\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "4");
}

// A pad's buttons 8 and 7; held, the jump repeats at the repeat rate to the
// last letter and stays there.
TEST_F(FindingRunTest, ALetterJumpByAPadAndHeldUntilTheLastLetter) {
    settings("joytype=5\n");
    ASSERT_EQ(runMenu("wait 300\njoy 1 button 8 down\nwait 100\njoy 1 button 8 up\nwait 100\n"
                      "joy 1 button 8 down\nwait 100\njoy 1 button 8 up\nwait 100\n"
                      "joy 1 button 7 down\nwait 100\njoy 1 button 7 up\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "1");
    ASSERT_EQ(runMenu("wait 300\njoy 1 button 8 down\nwait 2000\njoy 1 button 8 up\nwait 100\n"),
              0);
    EXPECT_EQ(saved("lastgame"), "5"); // Mahjong Kyou Jidai, the first "M"
}

TEST_F(FindingRunTest, LetterJumpOffLeavesTheCursor) {
    settings("letterjump=0\n");
    ASSERT_EQ(runMenu("wait 300\ntap X\nwait 100\njoy 1 button 8 down\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "0");
    EXPECT_EQ(saved("letterjump"), "0");
}

// The overlay while the key is held, in both modes: looked at.
TEST_F(FindingRunTest, TheLetterStandsLargeOverTheListWhileTheJumpRepeats) {
    ASSERT_EQ(runMenu("wait 300\npress X\nwait 150\n" + shot("letter640.png") + "release X\n"), 0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("letter640.png"),
                                          "frontend/startup/golden/run-letter-640.png"));
    settings("640x480=0\n");
    ASSERT_EQ(runMenu("wait 300\npress Z\nwait 150\n" + shot("letter320.png") + "release Z\n"), 0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("letter320.png"),
                                          "frontend/startup/golden/run-letter-320.png"));
}

// "Category" under the custom lists and the history views: the categories with their games; one
// chosen is the main list, kept in `category`; a custom list chosen again
// shows the whole list.
TEST_F(FindingRunTest, TheCategoryMenuShowsACategorysGames) {
    writeFile("catver.ini", tlvtest::sourceFile("tests/frontend/catalogue/fixtures/catver.ini"));
    std::string open = "wait 300\ntap 9\nwait 100\n";
    for (int i = 0; i < 10; ++i) // past the lists and the two history views
        open += "tap Down\n";
    open += "wait 100\n" + shot("lists.png") + "tap 1\nwait 300\n";
    ASSERT_EQ(runMenu(open + shot("categories640.png") + "tap Down\ntap Down\nwait 100\ntap 1\n" +
                      "wait 300\ntap Down\nwait 100\ntap 5\nwait 300\n" + shot("info.png") +
                      "tap 2\nwait 100\n"),
              0);
    EXPECT_EQ(saved("category"), "Shooter / Galaxian");
    EXPECT_EQ(saved("lastgame"), "0"); // the one game of the category
    EXPECT_NE(log().find("Category Shooter / Galaxian: 1 games (6 of other categories)"),
              std::string::npos)
        << log();
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("categories640.png"),
                                          "frontend/startup/golden/run-categories-640.png"));
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("lists.png"),
                                          "frontend/startup/golden/run-lists-category.png"));
    // the game's information tells its category
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("info.png"),
                                          "frontend/startup/golden/run-info-category.png"));
    // the next start keeps it; the menu in 320x200
    settings("640x480=0\n");
    ASSERT_EQ(runMenu(open + shot("categories320.png") + "tap Esc\nwait 100\n"), 0);
    EXPECT_EQ(saved("category"), "Shooter / Galaxian");
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("categories320.png"),
                                          "frontend/startup/golden/run-categories-320.png"));
    // the custom list chosen in its menu: all its games again
    ASSERT_EQ(runMenu("wait 300\ntap 9\nwait 100\ntap 1\nwait 300\ntap Down\ntap Down\nwait 100\n"),
              0);
    EXPECT_EQ(saved("category"), "");
    EXPECT_EQ(saved("lastgame"), "2");
}

// arcadeonly: the mahjong, hanafuda, gambling, mechanical and coinless
// machines are not in the view (two games are left), the list generation
// and the view log what is hidden, and the jukebox starts an arcade game.
TEST_F(FindingRunTest, ArcadeOnlyLeavesTheOthersOutOfTheViewAndTheJukebox) {
    settings("arcadeonly=1\n");
    ASSERT_EQ(runMenu("wait 300\ntap Down\ntap Down\ntap Down\nwait 100\n"), 0);
    EXPECT_EQ(saved("lastgame"), "1"); // the last of the two
    std::string l = log();
    EXPECT_NE(l.find("Not arcade games (left out with arcadeonly): 3 mahjong, hanafuda or "
                     "gambling, 1 mechanical, 1 without a coin slot; mature (hidemature): 0"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("Left out of the view: 3 mahjong, hanafuda or gambling, 1 mechanical, 1 "
                     "without a coin slot, 0 mature"),
              std::string::npos)
        << l;
    settings("savertime=1\nsavertype=11\n");
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(runMenu("wait 3000\n"), 0);
        std::string d = dump();
        bool arcade = d.find(" 1942") != std::string::npos ||
                      d.find(" GALAXIAN") != std::string::npos ||
                      d.find(" galaxian") != std::string::npos;
        EXPECT_TRUE(arcade) << d;
        for (const char* other : {"MJKJIDAI", "M4TST", "HANAROKU", "CHERRY", "C64"})
            EXPECT_EQ(d.find(other), std::string::npos) << other << "\n" << d;
        EXPECT_NE(d.find("$jukebox$"), std::string::npos) << d;
    }
}

} // namespace
