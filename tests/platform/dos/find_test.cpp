/*
 * Tests directory searches, wildcard matching and the 8.3 aliases given to long host names. A
 * fixture fills a roms directory, and its find helper runs findFirst and findNext to the end,
 * turning the results into "long/SHORT" strings that are compared as a whole, order included.
 * Other tests change the directory between searches, to show that kept listings never go stale, or
 * call matchPattern directly.
 */
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <utime.h>

namespace {

class DosFind : public tlvtest::TempDirTest {
  protected:
    // The base SetUp goes first, since the files are written into the directory it provides.
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile("roms/zaxxon.zip", "zz");
        writeFile("roms/Pacman.ZIP", "p");
        writeFile("roms/sfiii3nr1.zip", "s");
        writeFile("roms/noext", "n");
        writeFile("roms/readme.txt", "r");
        writeFile("roms/.hidden", "h");
        makeDir("roms/galaga");
        makeDir("roms/dir.ext");
    }

    // "long/SHORT" for every entry the search returns
    std::vector<std::string> find(const char* pattern, unsigned attrib) {
        // The search goes on from what fd holds, so the same object must be passed to each
        // findNext. A nonzero result ends the loop, and a search that fails at once gives an empty
        // list.
        std::vector<std::string> out;
        dos::FindData fd;
        for (int r = dos::findFirst(pattern, attrib, fd); r == 0; r = dos::findNext(fd))
            out.push_back(fd.longName + "/" + fd.shortName);
        return out;
    }
};

using Found = std::vector<std::string>;

TEST_F(DosFind, PatternsAndAttributes) {
    struct Case {
        const char* pattern;
        // 0x10 adds directories to the files instead of selecting them alone: "roms\\*." gives
        // noext with either value, but galaga only with 0x10.
        unsigned attrib;
        // Order counts, and it ignores case: Pacman.ZIP stands between noext and readme.txt, where
        // plain byte order would put it before dir.ext.
        Found found;
    } cases[] = {
        {"roms\\*.zip",
         0x20,
         {"Pacman.ZIP/PACMAN.ZIP", "sfiii3nr1.zip/SFIII3~1.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        {"c:\\ROMS\\*.ZIP",
         0x20,
         {"Pacman.ZIP/PACMAN.ZIP", "sfiii3nr1.zip/SFIII3~1.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        // directories come only with 10h; "*." takes names without extension
        // (".hidden" comes by its alias, which has no extension)
        {"roms\\*.", 0x10, {".hidden/HIDDEN~1", "galaga/GALAGA", "noext/NOEXT"}},
        {"roms\\*.", 0x20, {".hidden/HIDDEN~1", "noext/NOEXT"}},
        {"roms\\*.*",
         0x10,
         {".hidden/HIDDEN~1", "dir.ext/DIR.EXT", "galaga/GALAGA", "noext/NOEXT",
          "Pacman.ZIP/PACMAN.ZIP", "readme.txt/README.TXT", "sfiii3nr1.zip/SFIII3~1.ZIP",
          "zaxxon.zip/ZAXXON.ZIP"}},
        {"roms\\?a*.zip", 0x20, {"Pacman.ZIP/PACMAN.ZIP", "zaxxon.zip/ZAXXON.ZIP"}},
        {"roms\\SFIII3~1.ZIP", 0x20, {"sfiii3nr1.zip/SFIII3~1.ZIP"}},
        {"roms\\readme.*", 0x20, {"readme.txt/README.TXT"}},
        {"roms\\noext.*", 0x20, {"noext/NOEXT"}},
        {"roms\\*.rms", 0x20, {}},
        {"missing\\*.zip", 0x20, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.pattern, c.attrib), c.found) << c.pattern;
        // Finding nothing, even in a directory that does not exist, is an ordinary failure on a
        // mapped drive.
        EXPECT_FALSE(dos::criticalErrorTest()) << c.pattern;
        // a search for names alone finds the same
        EXPECT_EQ(find(c.pattern, c.attrib | dos::FindNamesOnly), c.found) << c.pattern;
    }
}

TEST_F(DosFind, LinksAreTakenForWhatTheyNameWithOrWithoutDetails) {
    symlink("galaga", path("roms/galagao").c_str());
    symlink("zaxxon.zip", path("roms/zaxxonj.zip").c_str());
    // The target does not exist, so this link must not appear in either kind of search.
    symlink("gone.zip", path("roms/broken.zip").c_str());
    for (unsigned names : {0u, dos::FindNamesOnly}) {
        EXPECT_EQ(find("roms\\*.zip", 0x20 | names),
                  (Found{"Pacman.ZIP/PACMAN.ZIP", "sfiii3nr1.zip/SFIII3~1.ZIP",
                         "zaxxon.zip/ZAXXON.ZIP", "zaxxonj.zip/ZAXXONJ.ZIP"}));
        EXPECT_EQ(find("roms\\gal*.", 0x10 | names), (Found{"galaga/GALAGA", "galagao/GALAGAO"}));
    }
    dos::FindData fd;
    ASSERT_EQ(dos::findFirst("roms\\zaxxonj.zip", 0x20, fd), 0);
    // The size is that of the file named, "zz"; the link itself would report 10, the length of the
    // text "zaxxon.zip".
    EXPECT_EQ(fd.size, 2u);
    ASSERT_EQ(dos::findFirst("roms\\zaxxonj.zip", 0x20 | dos::FindNamesOnly, fd), 0);
    // fd still held the details of the search before, so a search for names alone must clear them
    // and not just skip them.
    EXPECT_EQ(fd.size, 0u);
    EXPECT_EQ(fd.date, 0);
}

// Listings are kept while a directory stands; every change must show at
// once, also one made in the same clock tick as the listing.
TEST_F(DosFind, KeptListingsFollowEveryChange) {
    struct utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
    // With the directory stamped an hour back, its first listing is clearly newer than its last
    // change and can be kept.
    utime(path("roms").c_str(), &old);
    auto zips = [&] { return find("roms\\*.zip", 0x20).size(); };
    EXPECT_EQ(zips(), 3u);
    std::string host;
    dos::hostPath("roms\\SFIII3~1.ZIP", host);
    EXPECT_EQ(host, path("roms/sfiii3nr1.zip"));
    for (int round = 0; round < 50; ++round) {
        writeFile("roms/new.zip", "n");
        EXPECT_EQ(zips(), 4u) << round;
        // The number of files and the alias stay the same and only the long name changes, so a
        // stale listing would show here as the old path.
        std::rename(path("roms/sfiii3nr1.zip").c_str(), path("roms/sfiii3nr2.zip").c_str());
        dos::hostPath("roms\\SFIII3~1.ZIP", host);
        EXPECT_EQ(host, path("roms/sfiii3nr2.zip")) << round;
        // Both changes are undone, so each round starts from the same three archives. The rounds
        // follow quickly, which puts many changes close together in time.
        std::rename(path("roms/sfiii3nr2.zip").c_str(), path("roms/sfiii3nr1.zip").c_str());
        std::remove(path("roms/new.zip").c_str());
        EXPECT_EQ(zips(), 3u) << round;
        dos::hostPath("roms\\NEW.ZIP", host);
        // A name that is not found keeps the spelling it was given; "new.zip" here would mean that
        // the deleted entry was still remembered.
        EXPECT_EQ(host, path("roms/NEW.ZIP")) << round;
    }
}

TEST_F(DosFind, WildcardsMatchWithoutBacktracking) {
    // Case is ignored, "?" needs exactly one character and "*" may take none. A pattern must cover
    // the whole name: "*b" fits "aab" but not "aba", and "*a*a*" needs two separate letters, so
    // "a" fails.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "", true},
        {"?", "", false},
        {"a*", "A", true},
        {"*b", "aab", true},
        {"*b", "aba", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc!", false},
        {"**a", "ba", true},
        {"?a*", "pacman.zip", true},
        {"*.zip", "pac.zip.x", false},
        {"*a*a*", "aa", true},
        {"*a*a*", "a", false},
        // eleven stars against a 40-letter name: took half a minute by backtracking
        {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
        // fourteen stars against 60 letters: far beyond the test's time limit when
        // backtracking, so a matcher that backtracks again fails here
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*b",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::matchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosFind, EntryFacts) {
    dos::FindData fd;
    ASSERT_EQ(dos::findFirst("roms\\zaxxon.zip", 0x20, fd), 0);
    EXPECT_EQ(fd.size, 2u);
    EXPECT_EQ(fd.attrib & 0x10, 0);
    // The year is stored as an offset from 1980, so a file written now gives at least 40.
    EXPECT_GE(fd.date >> 9, 2020 - 1980);
    // A pattern without wildcards names one entry, and the search is then exhausted.
    EXPECT_EQ(dos::findNext(fd), -1);
    ASSERT_EQ(dos::findFirst("roms\\galaga", 0x10, fd), 0);
    EXPECT_EQ(fd.attrib & 0x10, 0x10);
}

TEST_F(DosFind, UnmappedDriveFailsWithTheFlag) {
    dos::FindData fd;
    // Unlike a missing directory on a mapped drive, a drive letter without a mapping also raises
    // the critical error flag.
    EXPECT_EQ(dos::findFirst("q:\\*.zip", 0x20, fd), -1);
    EXPECT_TRUE(dos::criticalErrorTest());
}

} // namespace
