/*
 * Tests how a game's picture is named, found and shown, and the game information window that is
 * drawn over it. The name and directory rules are checked as plain functions. For the lookup, a
 * fixture sets up one emulator with its directories and a small catalogue, and the tests look at
 * the backdrop layer after showGamePicture. The information tests turn a GameInfo into a list
 * record, index the list, read the record back as rows, and compare whole frames with golden
 * pictures. All of them share global state, which the fixtures fill before a test and partly empty
 * after it.
 */
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/catalogue/lists.h"
#include "frontend/display/gameinfo.h"
#include "frontend/display/output.h"
#include "frontend/display/pictures.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/display/viewers.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "platform/dos/dos.h"
#include "tests/frontend/display/picture_files.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <cstring>

namespace {

using tlvtest::makePcx;
using tlvtest::makePng;

TEST(PictureNames, SuffixRules) {
    // The names in tried are in the order of the lookup. Name and suffix together get eight
    // letters: with a suffix of seven, abcdefgh keeps 8 - 7 = 1 letter and gives a1234567. A
    // suffix longer than eight is not cut and replaces the name entirely.
    struct Case {
        const char* name;
        const char* suffix;
        bool overwrite;
        std::vector<std::string> tried;
    } cases[] = {
        {"pacman", "", false, {"pacman"}},
        {"pacman", "a", false, {"pacmana"}},    // six letters and one: seven
        {"galaxian", "a", false, {"galaxiaa"}}, // eight: the last letter gives way
        {"pacman", "a", true, {"pacmaa", "pacmana"}},
        {"galaxian", "a", true, {"galaxiaa"}}, // both rules give the same name
        {"ab", "xyz", true, {"xyz", "abxyz"}}, // the suffix takes the whole name, not more
        {"abcdefgh", "123456789", false, {"123456789"}},
        {"abcdefgh", "1234567", false, {"a1234567"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pcxNames(c.name, c.suffix, c.overwrite), c.tried)
            << c.name << " + " << c.suffix << (c.overwrite ? " over" : "");
}

TEST(PictureNames, NamesThatLeadOutOfTheDirectoriesAreNotLookedUp) {
    // Two dots together are refused even inside a name, as in a..b, while the single dot of a.b
    // passes. Either slash, a colon or an empty name is refused too.
    for (const char* bad : {"", "..", "../cfg", "a..b", "a\\b", "a/b", "c:x", "\\x"})
        EXPECT_FALSE(safePictureName(bad)) << bad;
    for (const char* good : {"pacman", "1942", "a.b", "mk2_v1"})
        EXPECT_TRUE(safePictureName(good)) << good;
}

TEST(PictureNames, DirectoriesAreTakenFromTheEmulatorsPath) {
    // Zeroed, so that the directories not set below are empty strings; the cabinet check at the
    // end depends on that.
    EmulatorDef e{};
    std::strcpy(e.path, "c:\\mame\\");
    // A relative directory is put behind the emulator's path, while one with a leading backslash
    // or a drive stands for itself. Forward slashes become backslashes and the result ends in one,
    // except that an empty directory stays empty.
    struct Case {
        const char* dir;
        const char* full;
    } cases[] = {
        {"", ""},
        {"snap", "c:\\mame\\snap\\"},
        {"snap\\", "c:\\mame\\snap\\"},
        {"pics/snap", "c:\\mame\\pics\\snap\\"},
        {".", "c:\\mame\\"},
        {".\\", "c:\\mame\\"},
        {"\\srv\\snaps", "\\srv\\snaps\\"},
        {"d:\\snaps\\", "d:\\snaps\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureDirectory(e, c.dir), c.full) << c.dir;
    std::strcpy(e.path, "c:\\mame"); // a path without its last "\\" is a directory still
    EXPECT_EQ(pictureDirectory(e, "snap"), "c:\\mame\\snap\\");
    EXPECT_EQ(pictureDirectory(e, "."), "c:\\mame\\");
    std::strcpy(e.path, "c:\\mame\\");
    std::strcpy(e.pngdir, "snap");
    std::strcpy(e.pcxdir, "pcx");
    std::strcpy(e.flyerdir, "flyers");
    // Screen shots have one directory for PNG and another for PCX, flyers a single one for both.
    // The fallback of the cabinet therefore depends on the file type as well.
    EXPECT_EQ(pngDirectoryOf(e, kPictureSnap), "c:\\mame\\snap\\");
    EXPECT_EQ(pngDirectoryOf(e, kPictureFlyers), "c:\\mame\\flyers\\");
    EXPECT_EQ(pcxDirectoryOf(e, kPictureFlyers), "c:\\mame\\flyers\\");
    // an empty cabinet directory falls back to the screen shots
    EXPECT_EQ(pngDirectoryOf(e, kPictureCabinet), "c:\\mame\\snap\\");
    EXPECT_EQ(pcxDirectoryOf(e, kPictureCabinet), "c:\\mame\\pcx\\");
}

// A one-colour 256-colour PCX of 4 x 4.
std::string solidPcx(uint8_t value) {
    // Only the red of the entry used is set, and 200 / 4 gives 50 whatever the value is. Two of
    // these pictures are therefore told apart by pixel number and not by colour. The value must
    // stay below C0, or the data would read as run counts.
    std::string palette(768, 0);
    palette[size_t(value) * 3] = char(200);
    return makePcx(8, 1, 4, 4, 4, std::string(16, char(value)), palette);
}

// Here it is the colour that tells pictures apart: red arrives divided by 4, so 40 is seen as 10
// and 4 as 1.
std::string solidPng(uint8_t r) {
    tlvtest::PngLayout s;
    s.width = 4;
    s.height = 4;
    s.colorType = 2;
    s.rgba.assign(16, {r, 0, 0, 255});
    return makePng(s);
}

class GamePictureTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        tlvtest::startDisplay(false, 0, 0);
        // 1 means no, so the 4 x 4 pictures keep their size.
        settings.scaletofit = 1;
        settings.curremu = 0;
        emulatorCount = 1;
        EmulatorDef& e = emulators[0];
        std::strcpy(e.path, "c:\\mame\\");
        std::strcpy(e.pngdir, "snap");
        std::strcpy(e.pcxdir, "pcx");
        std::strcpy(e.flyerdir, "flyers");
        // No cabinet directory and no suffix is the starting point; a test that needs a suffix
        // sets it itself.
        e.cabdir[0] = 0;
        e.sssuffix[0] = 0;
        e.suffixow = 0;
        e.screenshots = 1;
        std::strcpy(e.backdrop, "tlv.pcx");
        makeDir("mame");
        makeDir("mame/snap");
        makeDir("mame/pcx");
        makeDir("mame/flyers");
        // The entries have to exist before add fills them in. Game 1 is a clone of game 0, and
        // game 3 has a name that must not be looked up.
        gameCatalogue.assign(4, GameEntry{});
        add(0, "pacman", "", "Pac-Man");
        add(1, "pacmanf", "pacman", "Pac-Man (fast)");
        add(2, "galaxian", "", "Galaxian");
        add(3, "..", "", "Bad");
        catalogueCount = 4;
        // Both flags are globals and would otherwise carry over from the test before.
        surface.backdropShown = false;
        lastPictureFound = false;
    }
    void TearDown() override {
        gameCatalogue.clear();
        catalogueCount = 0;
        TempDirTest::TearDown();
    }
    // Entry i must exist already, and the texts must fit the arrays of the entry, as strcpy does
    // not check their length.
    void add(int i, const char* name, const char* parent, const char* description) {
        std::strcpy(gameCatalogue[size_t(i)].name, name);
        std::strcpy(gameCatalogue[size_t(i)].parent, parent);
        std::strcpy(gameCatalogue[size_t(i)].description, description);
    }
    // The red of the picture now in the backdrop layer.
    // (the 4 x 4 pictures stand in the middle of the screen)
    static constexpr size_t kMiddle = 100 * 320 + 160;
    // A centred 4 x 4 picture covers columns 158 to 161 and rows 98 to 101, so the point (160,
    // 100) lies inside it. The pixel number is multiplied by 3 to reach the red of its palette
    // entry.
    int red() const { return surface.picturePalette[surface.backdrop[kMiddle] * 3]; }
};

TEST_F(GamePictureTest, TheLookupTakesPngThenPcxThenTheParent) {
    // The number after the files is the game's place in the catalogue, and the next one the kind
    // of picture: 0 screen shot, 1 flyer, 2 cabinet. Red 50 marks a PCX, other values a PNG at a
    // quarter of its red.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int game, kind;
        bool found;
        int red; // of the picture shown
    } cases[] = {
        {"the game's own PNG", {{"mame/snap/pacman.png", solidPng(40)}}, 0, 0, true, 10},
        {"PNG before PCX",
         {{"mame/snap/pacman.png", solidPng(40)}, {"mame/pcx/pacman.pcx", solidPcx(50)}},
         0,
         0,
         true,
         10},
        {"the PCX", {{"mame/pcx/pacman.pcx", solidPcx(50)}}, 0, 0, true, 50},
        {"a clone shows its parent's", {{"mame/snap/pacman.png", solidPng(80)}}, 1, 0, true, 20},
        {"the clone's own first",
         {{"mame/snap/pacman.png", solidPng(80)}, {"mame/pcx/pacmanf.pcx", solidPcx(50)}},
         1,
         0,
         true,
         50},
        {"MAME's snapshot folder",
         {{"mame/snap/galaxian/0000.png", solidPng(120)}},
         2,
         0,
         true,
         30},
        {"the name's PNG before its folder",
         {{"mame/snap/galaxian/0000.png", solidPng(120)}, {"mame/snap/galaxian.png", solidPng(4)}},
         2,
         0,
         true,
         1},
        {"a flyer",
         {{"mame/flyers/pacman.png", solidPng(160)}, {"mame/snap/pacman.png", solidPng(4)}},
         0,
         1,
         true,
         40},
        {"no cabinet directory: the snap",
         {{"mame/snap/pacman.png", solidPng(160)}},
         0,
         2,
         true,
         40},
        {"a PNG that fails ends the search",
         {{"mame/snap/pacman.png", "not a png"}, {"mame/pcx/pacman.pcx", solidPcx(50)}},
         0,
         0,
         false,
         -1},
        {"nothing", {}, 0, 0, false, -1},
        {"a name with ..",
         {{"mame/snap/...png", solidPng(4)}, {"mame/x.png", solidPng(4)}},
         3,
         0,
         false,
         -1},
    };
    for (const Case& c : cases) {
        for (const char* d : {"mame/snap", "mame/pcx", "mame/flyers"}) {
            // Empties the directories, so that a file of one case cannot be found by the next. The
            // shell expands the star, and -f makes an already empty directory no error.
            std::string cmd = "rm -rf " + path(d) + "/*";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
        for (const auto& f : c.files) {
            // The folder was removed with the files of the case before, so it is made again for
            // the cases that use it.
            if (f.first.find("galaxian/") != std::string::npos) makeDir("mame/snap/galaxian");
            writeFile(f.first, f.second);
        }
        // Cleared so that a true value afterwards comes from this call and not from the case
        // before.
        surface.backdropShown = false;
        EXPECT_EQ(showGamePicture(c.game, false, false, c.kind), c.found) << c.what;
        EXPECT_EQ(surface.backdropShown, c.found) << c.what;
        EXPECT_EQ(lastPictureFound, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(red(), c.red) << c.what;
        }
    }
}

TEST_F(GamePictureTest, PcxNamesFollowTheEmulatorsSuffix) {
    EmulatorDef& e = emulators[0];
    // Without overwriting, pacman and the suffix a give pacmana, the only PCX there is at first.
    std::strcpy(e.sssuffix, "a");
    writeFile("mame/pcx/pacmana.pcx", solidPcx(50));
    EXPECT_TRUE(showGamePicture(0, false, false, 0));
    e.suffixow = 1; // the overwritten name first, then the appended one
    EXPECT_TRUE(showGamePicture(0, false, false, 0));
    // Now both names exist and the overwritten one has to win. Both pictures have the same red, so
    // the pixel number, 60 against 50, shows which was loaded.
    writeFile("mame/pcx/pacmaa.pcx", solidPcx(60));
    ASSERT_TRUE(showGamePicture(0, false, false, 0));
    EXPECT_EQ(surface.backdrop[kMiddle], 60); // pacmaa.pcx
    // a PNG is looked up under the plain name only
    writeFile("mame/snap/pacmaa.png", solidPng(4));
    ASSERT_TRUE(showGamePicture(0, false, false, 0));
    // PNG goes before PCX, so a suffixed PNG would have replaced the 60 if it were looked up.
    EXPECT_EQ(surface.backdrop[kMiddle], 60);
    // without screen shots nothing is looked up
    e.screenshots = 0;
    EXPECT_FALSE(showGamePicture(0, false, false, 0));
}

TEST_F(GamePictureTest, TheBackdropComesBackAfterAGamesPicture) {
    writeFile("tlv.pcx", solidPcx(70));
    writeFile("mame/snap/pacman.png", solidPng(40));
    ASSERT_TRUE(showGamePicture(0, false, false, 0));
    // The game's picture was found, so this loads the backdrop again and clears lastPictureFound,
    // which the second call below depends on.
    refreshBackdrop();
    EXPECT_TRUE(surface.backdropShown);
    EXPECT_EQ(surface.backdrop[kMiddle], 70);
    EXPECT_FALSE(lastPictureFound);
    // without a game's picture since, nothing is loaded again
    surface.backdrop[kMiddle] = 1;
    // The 1 is a mark: had the file been loaded again, the pixel would be back at 70.
    refreshBackdrop();
    EXPECT_EQ(surface.backdrop[kMiddle], 1);
    // a missing backdrop: none is shown
    std::strcpy(emulators[0].backdrop, "none.pcx");
    EXPECT_FALSE(loadBackdropPicture());
    EXPECT_FALSE(surface.backdropShown);
}

// ---- the information record ----

class GameInfoTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
        gameInfoList.clear();
    }
    // Catalogue and window are emptied here although the tests of this class do not fill them:
    // GameInfoWindowTest inherits this and does.
    void TearDown() override {
        gameInfoList.clear();
        gameCatalogue.clear();
        catalogueCount = 0;
        clearCurrentWindow();
        TempDirTest::TearDown();
    }
    // The formatter fills four records and the last of them is the one this list takes. After the
    // last record is added, buildIndex has to run before findGameInfo can be expected to find it.
    void addRecord(const GameInfo& g) {
        std::string r[4];
        formatGameRecords(g, r);
        gameInfoList.appendRecord(r[3]);
    }
};

TEST_F(GameInfoTest, TheRecordsFieldsBecomeTheWindowsRows) {
    // Some values are there to be changed on the way: the blanks around the control must go, and
    // with the vector flag set the resolution 0x0 is shown as (Vector).
    GameInfo g;
    g.name = "ASTEROID";
    g.description = "Asteroids";
    g.resolution = "0x0";
    g.control = "  joy2way  ";
    g.year = "1979";
    g.manufacturer = "Demo Games Incorporated of a very long name";
    g.colours = 32768;
    g.frequency = 60;
    g.players = 2;
    g.coins = 3;
    g.colourDepth = 16;
    g.statusGood = 1;
    g.vector = 1;
    g.horizontal = 1;
    g.buttons = 5;
    addRecord(g);
    GameInfo cut = g;
    cut.name = "LONGRES";
    cut.resolution = "123456789x123456789";
    cut.year = "1980abc";
    addRecord(cut);
    // Written by hand instead of through addRecord, as that would supply every field. The last
    // byte, 5, has two bits set, and two rows, Playable and Horizontal, read Yes from it.
    gameInfoList.appendRecord(std::string("^SHORT{@") + char(0x05));
    gameInfoList.buildIndex();

    GameInfo info;
    // The record was stored as ASTEROID: the search does not mind the case, and the File Name row
    // shows the name in small letters.
    ASSERT_TRUE(findGameInfo("asteroid", info));
    std::vector<std::pair<std::string, std::string>> want = {
        {"Playable     ", "Yes"},
        {"Year         ", "1979"},
        {"Man.         ", "Demo Games Incorporated of a very long name"},
        {"Resolution   ", "(Vector)"},
        {"Horizontal   ", "Yes"},
        {"Players      ", "2"},
        {"Controls     ", "joy2way"},
        {"Buttons      ", "5"},
        {"Colours      ", "32768"},
        {"Colour Depth ", "16"},
        {"Frequency    ", "60"},
        {"Coin Slots   ", "3"},
        {"File Name    ", "asteroid"},
    };
    std::vector<InfoRow> rows = gameInfoRows(info);
    // Ends the test when the count is wrong, because the loop uses the same index for both lists.
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, want[i].first);
        EXPECT_EQ(rows[i].value, want[i].second) << want[i].first;
    }
    // fields are cut to their sizes: resolution 14, year 6
    ASSERT_TRUE(findGameInfo("longres", info));
    EXPECT_EQ(info.resolution, "123456789x1234");
    EXPECT_EQ(info.year, "1980ab");
    // a record that ends at its flag byte: the rest is missing, not read beyond
    ASSERT_TRUE(findGameInfo("short", info));
    rows = gameInfoRows(info);
    EXPECT_EQ(rows[0].value, "Yes");
    EXPECT_EQ(rows[4].value, "Yes");
    // A missing text is shown empty, while a missing number is shown as 0.
    EXPECT_EQ(rows[1].value, "");
    EXPECT_EQ(rows[3].value, "");
    EXPECT_EQ(rows[5].value, "0");
    // no record
    EXPECT_FALSE(findGameInfo("nosuch", info));
    // The name is filled in even when no record is found, so a caller can still say which game it
    // was.
    EXPECT_EQ(info.name, "nosuch");
}

class GameInfoWindowTest : public GameInfoTest {
  protected:
    void SetUp() override {
        GameInfoTest::SetUp();
        tlvtest::installFont();
        tlvtest::startDisplay(false, 0, 0);
        // Applied after startDisplay; the test that starts a second display applies it once more.
        applySettingsLine("explodewin=0");
        emulatorCount = 1;
        settings.curremu = 0;
        EmulatorDef& e = emulators[0];
        std::strcpy(e.path, "c:\\mame\\");
        std::strcpy(e.pngdir, "snap");
        e.screenshots = 1;
        // Game 0 has a record in the list and game 1 has none, which gives one game for each form
        // of the window.
        gameCatalogue.assign(2, GameEntry{});
        std::strcpy(gameCatalogue[0].name, "vecwars");
        std::strcpy(gameCatalogue[0].description, "Vector Wars (demo)");
        std::strcpy(gameCatalogue[1].name, "nothere");
        std::strcpy(gameCatalogue[1].description, "A game without facts");
        catalogueCount = 2;
        GameInfo g;
        g.name = "VECWARS";
        g.resolution = "0x0";
        g.control = "joy8way";
        g.year = "1981";
        g.manufacturer = "Demo Games";
        g.colours = 256;
        g.players = 2;
        g.statusGood = 1;
        g.vector = 1;
        g.buttons = 3;
        addRecord(g);
        gameInfoList.buildIndex();
    }
};

TEST_F(GameInfoWindowTest, TheGameInfoWindowOverItsPictureAndWithout) {
    // The snap directory does not exist yet, so this window has no picture behind it. showFrame
    // comes before the comparison, which looks at the finished frame.
    showGameInfo(0, true);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/gameinfo-320.png"));
    // with a picture the window is see-through, without a drop shadow
    makeDir("mame");
    makeDir("mame/snap");
    tlvtest::PngLayout s;
    s.width = 160;
    s.height = 100;
    s.colorType = 2;
    // Red repeats every 32 columns while green and blue change with each row: 32 * 100 = 3200
    // colours, more than a palette holds, so the picture goes through the colour reduction too.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            s.rgba.push_back({uint8_t(x * 8 % 256), uint8_t(y * 2), uint8_t(200 - y), 255});
    writeFile("mame/snap/vecwars.png", makePng(s));
    showGameInfo(0, true);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/gameinfo-picture-320.png"));
    // closing it: the backdrop again and the viewers' text emptied
    viewerText.text = "help";
    viewerText.content = kViewerHelp;
    writeFile("tlv.pcx", makePcx(8, 1, 4, 4, 4, std::string(16, 9), std::string(768, 0)));
    closeGameInfo();
    EXPECT_EQ(viewerText.content, kViewerEmpty);
    EXPECT_EQ(viewerText.text, "");
    EXPECT_EQ(browse.pictureName, kBackdropShown);
}

TEST_F(GameInfoWindowTest, NoInfoForAGameWithoutARecordOrWithoutTheList) {
    showGameInfo(1, true);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/noinfo-320.png"));
    // Game 0 had a record until now; with the list empty it has to be treated like a game without
    // one.
    gameInfoList.clear();
    // Wipes the first window, so that the second golden picture holds only the new one.
    clearFrame();
    showGameInfo(0, true);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/noinfo-vecwars-320.png"));
}

TEST_F(GameInfoWindowTest, TheWindowIsAtMost40ColumnsWide) {
    // Starts the display a second time, in the wide form of the 640 golden picture: the extra
    // columns must not widen the window.
    tlvtest::startDisplay(true, 0, 0);
    applySettingsLine("explodewin=0");
    showGameInfo(0, true);
    showFrame(false);
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/gameinfo-640.png"));
}

} // namespace
