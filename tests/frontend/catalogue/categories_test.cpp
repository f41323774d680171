#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"
#include "frontend/catalogue/letters.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

std::string fixture(const char* name) {
    return tlvtest::sourceFile(std::string("tests/frontend/catalogue/fixtures/") + name);
}

const std::string kStamp = "\xD9"
                           "4:5:6::2/3/2001|";

class CategoriesTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        returnStart = false;
        gameInfoList.clear();
        clearCategoryList();
    }
    void TearDown() override {
        clearCategoryList();
        TempDirTest::TearDown();
    }
    // The fixture listing read into a writer, as the list generation reads it.
    void readListing(CategoryListWriter& w) {
        writeFile("kinds.xml", fixture("listxml-kinds.xml"));
        dos::File* in = dos::fileOpen("c:\\kinds.xml", "rb");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(parseListXml(in, w), 7);
        dos::fileClose(in);
    }
    // A catalogue file of games named by description, in list 0, class 0.
    void catalogue(const std::vector<std::pair<const char*, const char*>>& games) {
        writeFile("MAME.rms", tlvtest::catalogueFileOf(games));
        countCatalogueFile("c:\\MAME.rms");
    }
    static std::string view() { return tlvtest::viewNames(); }
};

// The format's cases, one table: what each text gives.
TEST_F(CategoriesTest, CatverLinesAsTheFormatHasThem) {
    struct Case {
        const char* text;
        const char* entries; // "NAME=Category" and a "!" for mature, ", " between
    } cases[] = {
        {"[Category]\n1942=Shooter / Flying Vertical\n", "1942=Shooter / Flying Vertical"},
        // lines before any section, and other sections, are not categories
        {"1942=Maze\n[VerAdded]\n1942=0.36\n", ""},
        {"[FOLDER_SETTINGS]\nx=y\n[Category]\na=B\n[VerAdded]\nc=0.37\n", "A=B"},
        // the section's name without regard to case, blanks round it
        {"[ category ]\na=B\n", "A=B"},
        // blank and comment lines, a line without "=", blanks round both sides
        {"[Category]\n\n; a=comment\nnoequals\n  a  =  Sports / Golf  \n", "A=Sports / Golf"},
        // "\r\n" ends lines as "\n" does, and the last line needs no end
        {"[Category]\r\na=B\r\nc=D", "A=B, C=D"},
        // the mature mark, in any case, with or without a blank before it
        {"[Category]\na=Tabletop / Mahjong * Mature *\nb=Quiz* mature *\n",
         "A=Tabletop / Mahjong!, B=Quiz!"},
        // a name twice: the later line, in the place of the first
        {"[Category]\na=First\nb=B\na=Second * Mature *\n", "A=Second!, B=B"},
        // an empty name or category, or a name no set has, is no entry
        {"[Category]\n=X\na=\nb= * Mature *\n", ""},
        {"[Category]\n12345678901234567890123456789012345678901=Long\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const CatverEntry& e : parseCatver(c.text))
            got += (got.empty() ? "" : ", ") + e.name + "=" + e.category + (e.mature ? "!" : "");
        EXPECT_EQ(got, c.entries) << c.text;
    }
    // a category longer than the list keeps is cut
    std::string longer = "[Category]\na=" + std::string(100, 'x') + "\n";
    EXPECT_EQ(parseCatver(longer).at(0).category.size(), kCategoryNameMax);
}

TEST_F(CategoriesTest, CatverIsReadOnlyFromAPlainFileWithinItsBound) {
    std::vector<CatverEntry> e;
    EXPECT_FALSE(readCatver("c:\\catver.ini", e)); // none
    writeFile("catver.ini", fixture("catver.ini"));
    EXPECT_TRUE(readCatver("c:\\catver.ini", e));
    EXPECT_EQ(e.size(), 5u);
    // a FIFO would hold the list generation: refused without opening it
    ASSERT_EQ(dos::fileDelete("c:\\catver.ini"), 0);
    ASSERT_EQ(mkfifo(path("catver.ini").c_str(), 0600), 0);
    EXPECT_FALSE(readCatver("c:\\catver.ini", e));
    EXPECT_TRUE(e.empty());
    ASSERT_EQ(dos::fileDelete("c:\\catver.ini"), 0);
    // one byte over the bound (a sparse file) is refused whole
    writeFile("catver.ini", "[Category]\na=B\n");
    ASSERT_EQ(truncate(path("catver.ini").c_str(), kCatverMaxBytes + 1), 0);
    EXPECT_FALSE(readCatver("c:\\catver.ini", e));
    ASSERT_EQ(truncate(path("catver.ini").c_str(), kCatverMaxBytes), 0);
    EXPECT_TRUE(readCatver("c:\\catver.ini", e));
    EXPECT_EQ(e.size(), 1u);
}

// The listing's kinds and catver.ini's categories in one list, byte for
// byte: only games of the listing, only those with something to say.
TEST_F(CategoriesTest, TheListHoldsKindsAndCategoriesOfTheListingsGames) {
    CategoryListWriter w;
    readListing(w);
    writeFile("catver.ini", fixture("catver.ini"));
    ASSERT_EQ(w.write(kStamp, catverPlaces("")), 1);
    EXPECT_EQ(readFile("category.lst"),
              kStamp + "^1942{Shooter / Flying Vertical{@ " // an arcade game: kinds 0
                       "^MJKJIDAI{Tabletop / Mahjong{@)"    // mahjong, mature
                       "^HANAROKU{{@!"                      // hanafuda
                       "^CHERRY{Slot Machine / Reels{@!"    // gambling, its later category
                       "^M4TST{{@\""                        // mechanical
                       "^C64{{@$"                           // no coin slot
                       "^GALAXIAN{Shooter / Galaxian{@ ");
    // without catver.ini the kinds alone
    ASSERT_EQ(dos::fileDelete("c:\\catver.ini"), 0);
    ASSERT_EQ(w.write(kStamp, catverPlaces("")), 1);
    EXPECT_EQ(readFile("category.lst"),
              kStamp + "^MJKJIDAI{{@!^HANAROKU{{@!^CHERRY{{@!^M4TST{{@\"^C64{{@$");
}

TEST_F(CategoriesTest, CatverIsLookedForInTheCabinetThenInMamesIniDirectories) {
    std::vector<std::string> places = catverPlaces("ini;\\etc\\mame;;d:\\x\\");
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], std::string(startDirectory) + "catver.ini");
    EXPECT_EQ(places[1], std::string(emulators[kMameSlot].path) + "ini\\catver.ini");
    EXPECT_EQ(places[2], "\\etc\\mame\\catver.ini");
    EXPECT_EQ(places[3], "d:\\x\\catver.ini");
    // the first that reads counts
    dos::makeDirectory("c:\\ini2");
    writeFile("ini2/catver.ini", "[Category]\n1942=Shooter / Other\n");
    CategoryListWriter w;
    readListing(w);
    ASSERT_EQ(w.write(kStamp, {"c:\\none\\catver.ini", "c:\\ini2\\catver.ini"}), 1);
    EXPECT_EQ(readFile("category.lst").substr(kStamp.size(), 24), "^1942{Shooter / Other{@ ");
}

// arcadeonly leaves out the mahjong, hanafuda, gambling, mechanical and
// coinless machines; hidemature the mature ones; a category narrows further.
TEST_F(CategoriesTest, TheViewLeavesOutWhatTheSettingsHide) {
    // lists of this MAME program, so that none is made again
    dos::makeDirectory("c:\\mame");
    writeFile("mame/mame.exe", "x");
    writeFile("mameinfo.lst", listStamp() + "^X{");
    CategoryListWriter w;
    readListing(w);
    writeFile("catver.ini", fixture("catver.ini"));
    ASSERT_EQ(w.write(listStamp(), catverPlaces("")), 1);
    ASSERT_EQ(loadCategoryList(), 1);
    EXPECT_EQ(categoryNames,
              (std::vector<std::string>{"Shooter / Flying Vertical", "Shooter / Galaxian",
                                        "Slot Machine / Reels", "Tabletop / Mahjong"}));
    EXPECT_EQ(gameCategory("1942"), "Shooter / Flying Vertical");
    EXPECT_EQ(gameKinds("MJKJIDAI"), kKindTable | kKindMature);
    catalogue({{"1942", "1942"},
               {"C64", "Commodore 64"},
               {"CHERRY", "Cherry Bonus"},
               {"GALAXIAN", "Galaxian"},
               {"HANAROKU", "Hanaroku"},
               {"M4TST", "MPU4 Unit Test"},
               {"MJKJIDAI", "Mahjong Kyou Jidai"},
               {"PUCKMAN", "PuckMan"}}); // not in the list: an arcade game
    struct Case {
        int arcadeonly, hidemature;
        const char* category;
        const char* view;
    } cases[] = {
        {0, 0, "", "1942 C64 CHERRY GALAXIAN HANAROKU M4TST MJKJIDAI PUCKMAN"},
        {1, 0, "", "1942 GALAXIAN PUCKMAN"},
        {0, 1, "", "1942 C64 CHERRY GALAXIAN HANAROKU M4TST PUCKMAN"},
        {0, 0, "Shooter / Galaxian", "GALAXIAN"},
        {0, 1, "Tabletop / Mahjong", ""},
        // a category the list no longer has is forgotten: the whole list
        {0, 0, "No Such", "1942 C64 CHERRY GALAXIAN HANAROKU M4TST MJKJIDAI PUCKMAN"},
    };
    for (const Case& c : cases) {
        settings.arcadeonly = c.arcadeonly ? 0 : 1; // yes/no rows: 0 is yes
        settings.hidemature = c.hidemature ? 0 : 1;
        std::snprintf(settings.category, sizeof settings.category, "%s", c.category);
        loadView(0);
        EXPECT_EQ(view(), c.view) << c.arcadeonly << c.hidemature << c.category;
    }
    EXPECT_STREQ(settings.category, "");
    // the history views hide the same games (a mature title played before
    // hidemature was set is not in "Recently Played"); a category they ignore
    forgetPlayHistory();
    PlayHistory& h = currentPlayHistory();
    for (const char* g : {"MJKJIDAI", "1942", "C64", "GALAXIAN"})
        addPlayStart(h, g, 2027, 1, 1);
    settings.playview = kRecentlyPlayed;
    struct HistoryCase {
        int arcadeonly, hidemature;
        const char* category;
        const char* view;
    } historyCases[] = {
        {0, 0, "", "GALAXIAN C64 1942 MJKJIDAI"},
        {1, 0, "", "GALAXIAN 1942"},
        {0, 1, "Shooter / Galaxian", "GALAXIAN C64 1942"},
    };
    for (const HistoryCase& c : historyCases) {
        settings.arcadeonly = c.arcadeonly ? 0 : 1;
        settings.hidemature = c.hidemature ? 0 : 1;
        std::snprintf(settings.category, sizeof settings.category, "%s", c.category);
        loadView(0);
        EXPECT_EQ(view(), c.view) << c.arcadeonly << c.hidemature << c.category;
    }
    settings.playview = 0;
    forgetPlayHistory();
    settings.category[0] = 0;
}

// Digits and symbols are one group before "A"; a jump goes to the first
// game of the next or previous group, and stays at the ends unless the
// cursor wraps.
TEST_F(CategoriesTest, LetterJumpsFromGroupToGroup) {
    EXPECT_EQ(letterGroup("1942"), '#');
    EXPECT_EQ(letterGroup("'88 Games"), '#');
    EXPECT_EQ(letterGroup("pac-Man"), 'P');
    EXPECT_EQ(letterGroup("\xC9toile"), '#');
    EXPECT_EQ(letterGroup(""), '#');
    catalogue({{"A1", "1942"},
               {"A2", "3 Count Bout"},
               {"B1", "Asteroids"},
               {"B2", "Astro Blaster"},
               {"C1", "Berzerk"},
               {"D1", "Zaxxon"}});
    loadView(0);
    ASSERT_EQ(catalogueCount, 6);
    struct Case {
        int from, step, wrap, to;
    } cases[] = {
        {0, 1, 0, 2},  {1, 1, 0, 2},  {2, 1, 0, 4},  {3, 1, 0, 4},  {4, 1, 0, 5},
        {5, 1, 0, 5},  {5, 1, 1, 0},  {5, -1, 0, 4}, {4, -1, 0, 2}, {3, -1, 0, 0},
        {2, -1, 0, 0}, {1, -1, 0, 1}, {0, -1, 1, 5},
    };
    for (const Case& c : cases) {
        settings.wrapcursor = c.wrap ? 0 : 1;
        EXPECT_EQ(letterJumpTarget(c.from, c.step), c.to) << c.from << " " << c.step;
    }
    settings.wrapcursor = 1;
}

} // namespace
