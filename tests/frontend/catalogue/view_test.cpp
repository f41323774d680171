/*
 * Tests filtering, moving, class changes, scrolling and random choice against a real catalogue
 * file. A small MAME.rms is written and counted, a view is loaded from it, and the loaded names
 * are compared as one string. The view, cursor, settings and class counts are globals shared with
 * the code under test, so the order of steps matters: file first, then settings, then loadView.
 * Edits are made in the loaded view and checked again in the counts and in the bytes of the file.
 */
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <set>

namespace {

struct Game {
    const char* name;
    int list, cls;
    const char* info; // the mameinfo.lst record after the name, or null
};

class ViewTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        // These globals outlive a single test, so they are reset before the next one starts.
        returnStart = false;
        gameInfoList.clear();
    }
    // A catalogue file of these games, and their information records.
    void catalogue(const std::vector<Game>& games) {
        // The length is passed because the bytes are binary: a zero byte must not end the string.
        std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
        gameInfoList.clear();
        int i = 0;
        for (const Game& g : games) {
            GameEntry e;
            std::memset(&e, 0, sizeof e);
            std::strcpy(e.name, g.name);
            std::strcpy(e.description, g.name);
            setGameList(e, g.list);
            setGameClass(e, g.cls);
            e.countedFlags = e.flags;
            // Must match the place where the record is appended below, since write back goes by
            // position: with a 10-byte header and 240-byte records, game 0 is at 10 and game 1 at
            // 250.
            e.position = kHeaderSize + kRecordSize * i++;
            unsigned char rec[kRecordSize];
            encodeEntry(e, rec);
            file.append(reinterpret_cast<const char*>(rec), kRecordSize);
            // A game with null info gets no record at all, which is a different case from a record
            // with empty fields.
            if (g.info) gameInfoList.appendRecord(std::string("^") + g.name + "{" + g.info);
        }
        gameInfoList.buildIndex();
        writeFile("MAME.rms", file);
        countCatalogueFile("c:\\MAME.rms");
    }
    // Joins the names in view order with single spaces; an empty view gives an empty string.
    std::string view() {
        std::string out;
        for (int i = 0; i < catalogueCount; ++i)
            out += std::string(i ? " " : "") + gameCatalogue[i].name;
        return out;
    }
};

// players 1 or 2, year, horizontal raster 320x240 unless said
const char* kTwo = "@\x84<\x02\x01\x08{16{320x240{joy8way{1985{X{";
const char* kOne = "@\x84<\x01\x01\x08{16{320x240{joy8way{1985{X{";
// The year field is empty here and partly unknown in the next record; a minimum year keeps both
// games.
const char* kNoYear = "@\x84<\x02\x01\x08{16{320x240{joy8way{{X{";
const char* kOddYear = "@\x84<\x02\x01\x08{16{320x240{joy8way{19??{X{";
// The resolution is 0x0, so a limit on the horizontal resolution keeps this game.
const char* kVector = "@\x86<\x02\x01\x08{16{0x0{joy8way{1979{X{";
const char* kVertical = "@\x80<\x02\x01\x08{16{224x288{dial{1981{X{";

TEST_F(ViewTest, Filters) {
    catalogue({{"ONE", 0, 0, kOne},
               {"TWO", 0, 0, kTwo},
               {"NOYEAR", 0, 0, kNoYear},
               {"ODDYEAR", 0, 0, kOddYear},
               {"VECTOR", 0, 0, kVector},
               {"VERT", 0, 0, kVertical},
               {"NOINFO", 0, 0, nullptr}});
    // Each row gives settings lines and the names left after them. NOINFO is in every row because
    // a game without a record passes every filter. With maxxres0=300 the 320-wide games go, while
    // VERT at 224 stays.
    struct Case {
        std::vector<const char*> lines;
        const char* view;
    } cases[] = {
        {{}, "ONE TWO NOYEAR ODDYEAR VECTOR VERT NOINFO"},
        {{"minfiltplay0=2"}, "TWO NOYEAR ODDYEAR VECTOR VERT NOINFO"},
        {{"minyear0=1984"}, "ONE TWO NOYEAR ODDYEAR NOINFO"},
        {{"maxxres0=300"}, "VECTOR VERT NOINFO"},
        {{"vector0=0"}, "ONE TWO NOYEAR ODDYEAR VERT NOINFO"},
        {{"raster0=0"}, "VECTOR NOINFO"},
        {{"dial0=0"}, "ONE TWO NOYEAR ODDYEAR VECTOR NOINFO"},
        {{"vertical0=0"}, "ONE TWO NOYEAR ODDYEAR VECTOR NOINFO"},
        {{"minfiltplay0=2", "filtersactive=0"}, "ONE TWO NOYEAR ODDYEAR VECTOR VERT NOINFO"},
    };
    for (const Case& c : cases) {
        // Puts the settings back so that the lines of one case do not carry over into the next.
        setDefaults();
        for (const char* l : c.lines)
            applySettingsLine(l);
        loadView(0);
        EXPECT_EQ(view(), c.view) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

TEST_F(ViewTest, FiltersOnlyForMame) {
    // The definition adds a second emulator after the built-in one, so index 1 selects it.
    writeFile("snes.app", "name=Snes\npath=c:\\snes\n");
    ASSERT_EQ(loadEmulatorDefs(), 2);
    settings.curremu = 1;
    catalogue({{"ONE", 0, 0, kOne}, {"TWO", 0, 0, kTwo}});
    // The same two games serve as the other emulator's catalogue. ONE has one player, so it would
    // be missing from the view if the filter applied.
    writeFile("Snes.rms", readFile("MAME.rms"));
    applySettingsLine("minfiltplay0=2");
    loadView(0);
    EXPECT_EQ(view(), "ONE TWO");
}

TEST_F(ViewTest, CopiesAndDisplayModes) {
    catalogue({{"A", 0, 0, kTwo}, {"B", 3, 1, kOne}, {"C", 3, 4, kTwo}, {"D", 5, 2, kTwo}});
    settings.lastcustom[0] = 3;
    struct Case {
        int mode;
        const char* view;
    } modes[] = {{0, "B C"}, {1, ""}, {2, "B"}, {3, "C"}};
    // Mode 0 shows the whole list, mode 1 class 0, mode 2 class 1, and mode 3 holds C of class 4.
    // classCounts uses the same index, so it must agree with the size of the view.
    for (const Case& c : modes) {
        loadView(c.mode);
        EXPECT_EQ(view(), c.view) << c.mode;
        EXPECT_EQ(emulators[0].classCounts[3][c.mode], catalogueCount);
    }
    // copies: every list holds every game; list 3's filters still apply
    applySettingsLine("customiscopy0=1");
    // With both limits at 2 only B, the one-player game, drops out; A and D appear although they
    // belong to lists 0 and 5.
    applySettingsLine("minfiltplay3=2");
    applySettingsLine("maxfiltplay3=2");
    loadView(0);
    EXPECT_EQ(view(), "A C D");
}

TEST_F(ViewTest, ClassCyclingCountsAtWriteBack) {
    catalogue({{"A", 0, 0, nullptr}, {"B", 0, 0, nullptr}});
    loadView(1);
    ASSERT_EQ(catalogueCount, 2);
    listCursor = 1;
    // Points into the live table, so the checks below see each update. Cycling alone must leave it
    // as it was; the counts move only at write back.
    const int* counts = emulators[0].classCounts[0];
    int classes[5];
    for (int i = 0; i < 5; ++i) {
        cycleGameClass();
        classes[i] = gameClass(gameCatalogue[1]);
        EXPECT_EQ(counts[1], 2);
        EXPECT_EQ(counts[2], 0);
    }
    EXPECT_EQ(std::vector<int>(classes, classes + 5), (std::vector<int>{1, 2, 3, 4, 0}));
    cycleGameClass(); // class 1, then written back
    writeBack(catalogueCount);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
    // The byte at offset 96 of the second record holds list and class; list 0 with class 1 gives
    // 1.
    EXPECT_EQ(readFile("MAME.rms")[10 + 240 + 96], 1);
    writeBack(catalogueCount); // nothing changed: nothing counted twice
    EXPECT_EQ(counts[1], 1);
}

TEST_F(ViewTest, MoveToAnotherList) {
    catalogue({{"A", 0, 0, nullptr}, {"B", 0, 0, nullptr}, {"C", 2, 0, nullptr}});
    loadView(0);
    listCursor = 0;
    // The move takes effect without a separate write back: A leaves the view, list 2 goes from one
    // game to two, and the file changes.
    moveGameToList(2);
    const auto& counts = emulators[0].classCounts;
    EXPECT_EQ(counts[0][0], 1);
    EXPECT_EQ(counts[2][0], 2);
    EXPECT_EQ(view(), "B");
    EXPECT_EQ(settings.lastgame[0], -1);
    // The list sits in the upper four bits of the byte and the class in the lower, so list 2 with
    // class 0 is 0x20.
    EXPECT_EQ(readFile("MAME.rms")[10 + 96], 0x20);
    moveGameToList(0); // the list it is in: nothing
    EXPECT_EQ(view(), "B");
}

TEST_F(ViewTest, NextListAndModeOperations) {
    catalogue({{"A", 0, 0, nullptr}, {"B", 1, 0, nullptr}});
    loadView(0);
    settings.offset[0] = 5;
    listCursor = 1;
    nextCustomList();
    EXPECT_EQ(settings.lastcustom[0], 1);
    EXPECT_EQ(view(), "B");
    EXPECT_EQ(listCursor, 0);
    EXPECT_EQ(settings.offset[0], 0);
    // List 7 is followed by list 0, just as display mode 3 is followed by mode 0 below.
    settings.lastcustom[0] = 7;
    nextCustomList();
    EXPECT_EQ(settings.lastcustom[0], 0);
    settings.disprot[0] = 3;
    nextDisplayMode();
    EXPECT_EQ(settings.disprot[0], 0);
    displayModeForOrientation(1);
    EXPECT_EQ(settings.disprot[0], 2);
    displayModeForOrientation(0);
    EXPECT_EQ(settings.disprot[0], 1);
}

TEST_F(ViewTest, Clamp) {
    // The offset moves just enough to show the cursor: cursor 50 in 10 rows gives 50 - 10 + 1 =
    // 41. It never exceeds count - rows, so 95 becomes 90 for 100 games, and it is 0 when all
    // games fit.
    struct Case {
        int count, rows, cursor, offset, wantCursor, wantOffset;
    } cases[] = {
        {100, 10, 50, 0, 50, 41}, {100, 10, 5, 20, 5, 5}, {100, 10, 99, 95, 99, 90},
        {5, 10, 3, 2, 3, 0},      {0, 10, 3, -2, 0, 0},   {100, 10, 150, 0, 99, 90},
        {100, 10, -4, -1, 0, 0},
    };
    catalogue({});
    for (const Case& c : cases) {
        catalogueCount = c.count;
        listCursor = c.cursor;
        settings.offset[0] = c.offset;
        clampView(c.rows);
        EXPECT_EQ(listCursor, c.wantCursor) << c.count << " " << c.cursor << " " << c.offset;
        EXPECT_EQ(settings.offset[0], c.wantOffset)
            << c.count << " " << c.cursor << " " << c.offset;
    }
}

TEST_F(ViewTest, RandomOrder) {
    std::vector<Game> games;
    static const char* names[10] = {"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
    for (int i = 0; i < 10; ++i)
        games.push_back({names[i], i < 3 ? 0 : 1, 0, nullptr});
    catalogue(games);
    loadView(0);
    ASSERT_EQ(catalogueCount, 3);
    seedRandom(12345);
    // The order covers all ten games of the catalogue, not just the three in the view.
    prepareRandomOrder(10);
    std::set<int> all(randomOrder.begin(), randomOrder.end());
    EXPECT_EQ(all.size(), 10u);
    std::string rnd = readFile("MAME.rnd");
    ASSERT_EQ(rnd.size(), 40u);
    // Entries take four bytes with the lowest first; comparing that byte is enough for numbers
    // below 10.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<unsigned char>(rnd[4 * i]), randomOrder[i]);
    // Thirty draws outnumber the ten places in the order, so drawing has to carry on past its end
    // and still give an index within the view.
    for (int i = 0; i < 30; ++i) {
        int g = nextRandomGame();
        EXPECT_GE(g, 0);
        EXPECT_LT(g, 3);
    }

    // a return start goes on with the same order and position
    std::vector<int32_t> order = randomOrder;
    int32_t idx = settings.randomidx;
    returnStart = true;
    // The seed differs from the first one so that a fresh shuffle would be expected to show up as
    // a changed order.
    seedRandom(999);
    prepareRandomOrder(10);
    EXPECT_EQ(randomOrder, order);
    EXPECT_EQ(settings.randomidx, idx);

    // a file of the wrong size, or not an order, is replaced
    for (std::string bad : {std::string(36, '\0'), std::string(40, '\0')}) {
        // 36 bytes hold only nine entries; 40 zero bytes have the right size but repeat entry 0
        // ten times. returnStart is still true, so the file would be reused if it were valid.
        writeFile("MAME.rnd", bad);
        prepareRandomOrder(10);
        std::set<int> again(randomOrder.begin(), randomOrder.end());
        EXPECT_EQ(again.size(), 10u);
        EXPECT_EQ(settings.randomidx, 0);
        EXPECT_EQ(readFile("MAME.rnd").size(), 40u);
    }
    returnStart = false;
}

TEST_F(ViewTest, DamagedFilesAreSafe) {
    // a partial record and positions that point nowhere
    catalogue({{"A", 0, 0, nullptr}, {"B", 0, 0, nullptr}});
    // 100 bytes are less than one 240-byte record, so the tail must not count as a third game.
    std::string file = readFile("MAME.rms") + std::string(100, '\xff');
    writeFile("MAME.rms", file);
    loadView(0);
    EXPECT_EQ(catalogueCount, 2);
    gameCatalogue[0].position = 1 << 30;
    gameCatalogue[0].dirty = 1;
    gameCatalogue[1].position = -7;
    gameCatalogue[1].dirty = 1;
    writeBack(catalogueCount);
    EXPECT_EQ(readFile("MAME.rms"), file);
    // a record place just below 2^31: the end of the record lies past 32 bits
    gameCatalogue[0].position = kHeaderSize + kRecordSize * 8947848;
    // The position is 10 + 240 * 8947848 = 2147483530, which is 118 below 2^31; adding the 240
    // bytes of the record overflows a signed 32-bit number.
    gameCatalogue[0].dirty = 1;
    writeBack(catalogueCount);
    EXPECT_EQ(readFile("MAME.rms"), file); // the file has not grown to 2 GB

    settings.lastcustom[0] = 12345; // from a damaged settings file
    settings.randomidx = -50;
    // Mode 9 is outside 0 to 3 and the list number is out of range too, yet both games of list 0
    // are shown.
    loadView(9);
    EXPECT_EQ(catalogueCount, 2);
    prepareRandomOrder(2);
    EXPECT_GE(nextRandomGame(), 0);

    std::remove(path("MAME.rms").c_str());
    loadView(0);
    EXPECT_EQ(catalogueCount, 0); // a view that cannot be loaded is empty
    EXPECT_EQ(nextRandomGame(), -1);
}

} // namespace
