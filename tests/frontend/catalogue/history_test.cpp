// The play history: its file byte for byte, the reader's refusals, the
// records a start and a return make, the two views' orders and the line of
// the information window.
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The first form of a history of short names, as the menu wrote it before:
// the form of now with names of 16 bytes.
std::string firstForm(const PlayHistory& h) {
    const std::string now = encodeHistory(h);
    std::string out = "TLVHST01" + now.substr(8, 8) + now.substr(16, 16);
    for (size_t i = 0; i < h.records.size(); ++i) {
        size_t at = kHistoryHeaderSize + i * kHistoryRecordSize;
        out += now.substr(at, 16) + now.substr(at + kHistoryNameSize, 16);
    }
    return out;
}

class HistoryTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        forgetPlayHistory();
        settings.playview = 0;
    }
    void TearDown() override {
        forgetPlayHistory();
        settings.playview = 0;
        TempDirTest::TearDown();
    }
    // A catalogue file of these games, all in list 0, class 0 unless given.
    void catalogue(const std::vector<std::pair<const char*, int>>& games) {
        std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
        int i = 0;
        for (const auto& [name, cls] : games) {
            GameEntry e;
            std::memset(&e, 0, sizeof e);
            std::strcpy(e.name, name);
            std::strcpy(e.description, name);
            setGameClass(e, cls);
            setGameList(e, i % 2); // half of them in list 1: the views hold every list
            e.countedFlags = e.flags;
            e.position = kHeaderSize + kRecordSize * i++;
            unsigned char rec[kRecordSize];
            encodeEntry(e, rec);
            file.append(reinterpret_cast<const char*>(rec), kRecordSize);
        }
        writeFile("MAME.rms", file);
        countCatalogueFile("c:\\MAME.rms");
    }
    static std::string view() {
        std::string out;
        for (int i = 0; i < catalogueCount; ++i)
            out += std::string(i ? " " : "") + gameCatalogue[i].name;
        return out;
    }
};

// The file of the first form, as the menu wrote it before whole names:
// two games, one of them running. It is still read, whole.
TEST_F(HistoryTest, TheFileIsGolden) {
    PlayHistory h;
    addPlayStart(h, "pacman", 2027, 1, 4);
    addPlaySeconds(h, "PACMAN", 754);
    addPlayStart(h, "1943", 2026, 12, 31);
    const std::string want = std::string("TLVHST01") +      // magic
                             std::string("\x02\0\0\0", 4) + // two records
                             std::string("\x03\0\0\0", 4) + // the next start number
                             std::string("1943\0\0\0\0\0\0\0\0\0\0\0\0", 16) + // running
                             // "1943": 1 start, 0 s, start 2, 31/12/2026
                             std::string("1943\0\0\0\0\0\0\0\0\0\0\0\0", 16) +
                             std::string("\x01\0\0\0\0\0\0\0\x02\0\0\0\xEA\x07\x0C\x1F", 16) +
                             // "PACMAN": 1 start, 754 s, start 1, 4/1/2027
                             std::string("PACMAN\0\0\0\0\0\0\0\0\0\0", 16) +
                             std::string("\x01\0\0\0\xF2\x02\0\0\x01\0\0\0\xEB\x07\x01\x04", 16);
    EXPECT_EQ(firstForm(h), want); // the helper of the damage table makes this form
    PlayHistory back;
    ASSERT_TRUE(decodeHistory(want, back));
    EXPECT_EQ(encodeHistory(back), encodeHistory(h)); // the same history, now in the new form
    EXPECT_EQ(back.running, "1943");
    // a name of the first form is found under the same name
    const PlayRecord* r = findPlayRecord(back, "pacman");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->seconds, 754u);
}

// The form written now: a whole name of 17 characters and a short one, the
// long one running. The exact bytes.
TEST_F(HistoryTest, TheFileOfWholeNamesIsGolden) {
    PlayHistory h;
    addPlayStart(h, "arkanoidjbl2", 2027, 1, 4);
    addPlaySeconds(h, "ARKANOIDJBL2", 754);
    addPlayStart(h, "galaga_ultimate_x", 2026, 12, 31);
    auto name = [](const char* n) {
        std::string f(n);
        f.resize(64, '\0');
        return f;
    };
    const std::string want =
        std::string("TLVHST02") +      // magic
        std::string("\x02\0\0\0", 4) + // two records
        std::string("\x03\0\0\0", 4) + // the next start number
        name("GALAGA_ULTIMATE_X") +    // running
        // 1 start, 754 s, start 1, 4/1/2027
        name("ARKANOIDJBL2") + std::string("\x01\0\0\0\xF2\x02\0\0\x01\0\0\0\xEB\x07\x01\x04", 16) +
        // 1 start, 0 s, start 2, 31/12/2026
        name("GALAGA_ULTIMATE_X") + std::string("\x01\0\0\0\0\0\0\0\x02\0\0\0\xEA\x07\x0C\x1F", 16);
    EXPECT_EQ(encodeHistory(h), want);
    PlayHistory back;
    ASSERT_TRUE(decodeHistory(want, back));
    EXPECT_EQ(encodeHistory(back), want);
    EXPECT_EQ(back.running, "GALAGA_ULTIMATE_X");
    EXPECT_NE(findPlayRecord(back, "galaga_ultimate_x"), nullptr);
}

// What is not a history file is refused whole, never read in part: in
// both forms, the same damage at the places of each.
TEST_F(HistoryTest, TheReaderRefusesDamage) {
    PlayHistory h;
    addPlayStart(h, "AAA", 2027, 1, 1);
    addPlayStart(h, "BBB", 2027, 1, 1);
    const std::string first = firstForm(h);
    struct Form {
        std::string good;
        size_t header, record, name;
    } forms[] = {{encodeHistory(h), 80, 80, 64}, {first, 32, 32, 16}};
    for (const Form& f : forms) {
        const std::string& good = f.good;
        auto changed = [&](size_t at, char c) {
            std::string b = good;
            b[at] = c;
            return b;
        };
        const size_t H = f.header, R = f.record;
        const std::string rec1 = good.substr(H, R), rec2 = good.substr(H + R, R);
        std::string fullName = good; // a name field without its NUL
        for (size_t i = 0; i < f.name; ++i)
            fullName[H + i] = 'A';
        struct Case {
            const char* what;
            std::string bytes;
        } cases[] = {
            {"empty", ""},
            {"header cut", good.substr(0, H - 1)},
            {"other magic", changed(7, '9')},
            {"count beyond the records", changed(8, 3)},
            {"a record cut", good.substr(0, good.size() - 1)},
            {"count past the limit",
             good.substr(0, 8) + std::string("\x01\x00\x01\x00", 4) + good.substr(12)},
            {"a name with a slash", changed(H + 1, '/')},
            {"a name with a blank", changed(H + 1, ' ')},
            {"a name in lower case", changed(H + 1, 'a')},
            {"an empty name", changed(H, 0)},
            {"a byte after a name's end", changed(H + 5, 'A')},
            {"out of order", good.substr(0, H) + rec2 + rec1},
            {"twice the same", good.substr(0, H) + rec1 + rec1},
            {"running holds a blank", changed(16, ' ')},
        };
        for (const Case& c : cases) {
            PlayHistory out;
            out.running = "OLD";
            EXPECT_FALSE(decodeHistory(c.bytes, out)) << c.what << " in " << good.substr(0, 8);
            EXPECT_TRUE(out.records.empty() && out.running.empty()) << c.what;
        }
        // the whole field as name: 16 characters were a name, 64 are more than one
        PlayHistory out;
        EXPECT_EQ(decodeHistory(fullName, out), f.name == 16) << good.substr(0, 8);
        EXPECT_TRUE(decodeHistory(good, out));
        EXPECT_EQ(out.records.size(), 2u);
        EXPECT_EQ(encodeHistory(out), encodeHistory(h));
    }
    // the body of the first form under the new magic is no file of either
    PlayHistory out;
    EXPECT_FALSE(decodeHistory("TLVHST02" + first.substr(8), out));
}

TEST_F(HistoryTest, NamesTheHistoryKeeps) {
    EXPECT_EQ(historyName("sf2ceua"), "SF2CEUA");
    EXPECT_EQ(historyName("a_b-c.d$"), "A_B-C.D$");
    EXPECT_EQ(historyName("0123456789abcdef"), "0123456789ABCDEF");
    EXPECT_EQ(historyName("0123456789abcdefg"), "0123456789ABCDEFG"); // a whole name
    EXPECT_EQ(historyName("arkano~1"), "ARKANO~1");                   // an alias
    EXPECT_EQ(historyName("A!#&'(){}^@`%"), "A!#&'(){}^@`%");         // a short name's marks
    EXPECT_EQ(historyName(std::string(62, 'x').c_str()), std::string(62, 'X'));
    EXPECT_EQ(historyName(std::string(63, 'x').c_str()), ""); // more than any set name
    EXPECT_EQ(historyName("..\\x"), "");
    EXPECT_EQ(historyName("a/b"), "");
    EXPECT_EQ(historyName("two words"), "");
    EXPECT_EQ(historyName(""), "");
    PlayHistory h;
    addPlayStart(h, "bad name", 2027, 1, 1);
    EXPECT_TRUE(h.records.empty());
    EXPECT_TRUE(h.running.empty());
}

// A start counts at once; seconds only come with the return. Sums stop at
// the limit rather than wrap.
TEST_F(HistoryTest, StartsAndSecondsAddUp) {
    PlayHistory h;
    addPlayStart(h, "froggo", 2027, 1, 2);
    addPlaySeconds(h, "froggo", 90);
    addPlayStart(h, "FROGGO", 2027, 1, 3);
    addPlaySeconds(h, "FROGGO", 45);
    addPlaySeconds(h, "unknown", 45); // no record: nothing made
    const PlayRecord* r = findPlayRecord(h, "Froggo");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->starts, 2u);
    EXPECT_EQ(r->seconds, 135u);
    EXPECT_EQ(r->lastStart, 2u);
    EXPECT_EQ(r->day, 3);
    EXPECT_EQ(h.records.size(), 1u);
    addPlaySeconds(h, "froggo", UINT32_MAX);
    EXPECT_EQ(findPlayRecord(h, "froggo")->seconds, UINT32_MAX);
}

TEST_F(HistoryTest, ThePlayedLineFollowsTheDateFormat) {
    PlayRecord r;
    r.starts = 12;
    r.seconds = 3 * 3600 + 7 * 60 + 59;
    r.year = 2027;
    r.month = 1;
    r.day = 4;
    EXPECT_EQ(playedLine(r, 1), "Played: 12 times, 3:07, last 04/01/2027");
    EXPECT_EQ(playedLine(r, 0), "Played: 12 times, 3:07, last 01/04/2027");
    r.starts = 1;
    r.seconds = 59;
    EXPECT_EQ(playedLine(r, 1), "Played: 1 time, 0:00, last 04/01/2027");
}

// Most played by time (ties: more starts, then the name); recently played
// by the start numbers, never by the date, which a cabinet's clock may get
// wrong. Only games played (or started) are listed, at most so many.
TEST_F(HistoryTest, TheViewsOrders) {
    PlayHistory h;
    addPlayStart(h, "A", 2027, 1, 1);
    addPlaySeconds(h, "A", 100);
    addPlayStart(h, "B", 2020, 1, 1);
    addPlaySeconds(h, "B", 300);
    addPlayStart(h, "C", 2027, 1, 1); // started, never back
    addPlayStart(h, "D", 2027, 1, 1);
    addPlaySeconds(h, "D", 100);
    addPlayStart(h, "D", 2027, 1, 1);
    addPlayStart(h, "E", 2027, 1, 1);
    addPlaySeconds(h, "E", 100);
    using V = std::vector<std::string>;
    EXPECT_EQ(historyOrder(h, kMostPlayed, 50), (V{"B", "D", "A", "E"}));
    EXPECT_EQ(historyOrder(h, kRecentlyPlayed, 50), (V{"E", "D", "C", "B", "A"}));
    EXPECT_EQ(historyOrder(h, kRecentlyPlayed, 2), (V{"E", "D"}));
    EXPECT_TRUE(historyOrder(PlayHistory(), kMostPlayed, 50).empty());
}

// The file beside the catalogue: a start at the hand-over, the seconds at
// the return; a damaged file starts again empty and is replaced whole.
TEST_F(HistoryTest, TheCurrentEmulatorsFile) {
    EXPECT_EQ(historyFileName(), std::string(startDirectory) + "MAME.hst");
    EXPECT_TRUE(currentPlayHistory().records.empty()); // no file yet
    notePlayerStart("TOWERUP");
    recordNotedStart();
    ASSERT_TRUE(exists("MAME.hst"));
    PlayHistory onDisk;
    ASSERT_TRUE(decodeHistory(readFile("MAME.hst"), onDisk));
    EXPECT_EQ(onDisk.running, "TOWERUP");
    EXPECT_EQ(onDisk.records.at(0).starts, 1u);
    // the shell or the jukebox after a power cut: the game left running is
    // not theirs
    forgetPlayHistory();
    recordNotedStart();
    ASSERT_TRUE(decodeHistory(readFile("MAME.hst"), onDisk));
    EXPECT_EQ(onDisk.running, "");
    EXPECT_EQ(onDisk.records.at(0).starts, 1u);

    writeFile("MAME.hst", "TLVHST01 not really");
    forgetPlayHistory();
    EXPECT_TRUE(currentPlayHistory().records.empty());
    // the damaged file is kept aside, not overwritten by the next write
    EXPECT_EQ(readFile("MAME.hsd"), "TLVHST01 not really");
    notePlayerStart("FROGGO");
    recordNotedStart();
    ASSERT_TRUE(decodeHistory(readFile("MAME.hst"), onDisk));
    EXPECT_EQ(onDisk.records.size(), 1u);
}

// A history view holds the games of every list in the view's order, those
// of the display mode only; a custom list chosen afterwards shows the list.
TEST_F(HistoryTest, TheViewsOfTheMainList) {
    catalogue({{"AAA", 0}, {"BBB", 0}, {"CCC", 4}, {"DDD", 0}, {"EEE", 0}});
    PlayHistory& h = currentPlayHistory();
    for (auto [name, seconds] : {std::pair{"DDD", 30u}, {"CCC", 90u}, {"AAA", 60u}}) {
        addPlayStart(h, name, 2027, 1, 1);
        addPlaySeconds(h, name, seconds);
    }
    addPlayStart(h, "ZZZ", 2027, 1, 1); // no longer in the catalogue
    addPlaySeconds(h, "ZZZ", 500);
    settings.disprot[0] = 0;
    settings.lastcustom[0] = 0;
    loadView(0);
    EXPECT_EQ(view(), "AAA CCC EEE");
    chooseHistoryView(kMostPlayed);
    EXPECT_EQ(view(), "CCC AAA DDD");
    EXPECT_EQ(historyViewGames(kMostPlayed), 4); // ZZZ counts: it was played
    chooseHistoryView(kRecentlyPlayed);
    EXPECT_EQ(view(), "AAA CCC DDD");
    loadView(1); // the games shown: class 0 only
    EXPECT_EQ(view(), "AAA DDD");
    loadView(0);
    // a game moved to a list from the view leaves its own list
    listCursor = 2; // DDD, of list 1
    moveGameToList(0);
    EXPECT_EQ(gameList(gameCatalogue[2]), 0);
    EXPECT_EQ(currentEmulator().classCounts[0][0], 4);
    EXPECT_EQ(currentEmulator().classCounts[1][0], 1);
    chooseCustomList(0); // the list shown before the view: shown again
    EXPECT_EQ(settings.playview, 0);
    EXPECT_EQ(view(), "AAA CCC DDD EEE");
}

// A set of a long name was played under its whole name: the views find its
// record, which holds the alias, by the names file beside the catalogue.
TEST_F(HistoryTest, TheViewsFindASetOfALongNameByItsWholeName) {
    catalogue({{"AAA", 0}, {"DDRAGO~1", 0}});
    writeFile("MAME.rmn",
              wholeNamesOf(readFile("MAME.rms"), {{1, "DDRAGO~1", "DDRAGON6809A", ""}}));
    PlayHistory& h = currentPlayHistory();
    addPlayStart(h, "DDRAGON6809A", 2027, 1, 1);
    addPlaySeconds(h, "DDRAGON6809A", 60);
    addPlayStart(h, "DDRAGO~1", 2027, 1, 1); // an alias is no set: nothing of it is shown
    addPlaySeconds(h, "DDRAGO~1", 600);
    chooseHistoryView(kMostPlayed);
    ASSERT_EQ(catalogueCount, 1);
    EXPECT_EQ(gameName(gameCatalogue[0]), "DDRAGON6809A");
}

// A catalogue file that is a FIFO: the history view and the snap run take
// it for missing, as the other views do, and never wait on it. They run
// beside the test; one still busy after ten seconds waits on the FIFO, and
// is let go (a writer opened and closed gives it the end) so the test ends.
TEST_F(HistoryTest, AFifoForTheCatalogueIsNotWaitedOn) {
    ASSERT_EQ(mkfifo(path("MAME.rms").c_str(), 0600), 0);
    addPlayStart(currentPlayHistory(), "AAA", 2027, 1, 1);
    settings.playview = kRecentlyPlayed;
    std::atomic<bool> done{false};
    int count = -1, games = 0;
    std::thread reader([&] {
        loadView(0);
        count = catalogueCount;
        SnapRun run;
        games = prepareSnapRun(run);
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool waited = !done;
    while (!done) {
        int fd = open(path("MAME.rms").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(games, -1);
}

// A FIFO where the history file stands is not waited on: the history starts
// empty. A reader still busy after ten seconds is let go by a writer.
TEST_F(HistoryTest, AFifoForTheHistoryIsNotWaitedOn) {
    ASSERT_EQ(mkfifo(path("MAME.hst").c_str(), 0600), 0);
    std::atomic<bool> done{false};
    size_t records = 1;
    std::thread reader([&] {
        records = currentPlayHistory().records.size();
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool waited = !done;
    while (!done) {
        int fd = open(path("MAME.hst").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(records, 0u);
}

} // namespace
