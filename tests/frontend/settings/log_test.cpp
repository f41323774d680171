/*
 * Runs the log through open, message and close in a temporary directory and compares the file it
 * leaves with the expected text. The fixture resets the shared settings; each test then sets
 * logging before it opens the log or asks for a stamp, since both depend on it. Tests that compare
 * stamps freeze the clock first, so the start and the end of a run carry the same time.
 */
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

namespace {

class LogTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
        startDir = dos::currentDirectory(); // "C:\\"
    }
    // A test may end with its log still open, as LinesReachTheFileAtOnce does, so the log is
    // closed before the base class's teardown.
    void TearDown() override {
        logClose();
        TempDirTest::TearDown();
    }
    // Reads the file anew on each call, even while the log is open, so a line still held in memory
    // does not show up here.
    std::string log() { return readFile("Talvoren.LOG"); }
    std::string startDir;
};

// A negative logging gives the compact stamp of 14 digits, and dateformat 1 puts the day before
// the month in both forms: 4 December becomes 20010412090503.
TEST_F(LogTest, TimestampForms) {
    struct Case {
        int logging, dateformat, day;
        const char* stamp;
    } cases[] = {
        {1, 0, 24, "12/24/2001 : 09:05:03"}, {1, 1, 24, "24/12/2001 : 09:05:03"},
        {0, 0, 4, "12/04/2001 : 09:05:03"},  {-1, 0, 3, "20011203090503"},
        {-1, 1, 4, "20010412090503"},
    };
    for (const Case& c : cases) {
        dos::useTestClock(2001, 12, c.day, 9, 5, 3);
        settings.logging = c.logging;
        settings.dateformat = c.dateformat;
        char buf[32];
        EXPECT_STREQ(timestamp(buf), c.stamp) << c.logging << " " << c.dateformat;
    }
}

// A line is in the file as soon as it is logged, not only at the close.
TEST_F(LogTest, LinesReachTheFileAtOnce) {
    dos::useTestClock(2001, 12, 24, 9, 5, 3);
    settings.logging = 1;
    logOpen(startDir, false, "");
    logMessage(0, "before the end");
    EXPECT_NE(log().find("before the end\r\n"), std::string::npos) << log();
}

// Within a block the detail of logging 2 is written in blocks; a line of
// level 0 takes every line before it to the file, and so does the block's end.
TEST_F(LogTest, DetailLinesAreWrittenInBlocks) {
    dos::useTestClock(2001, 12, 24, 9, 5, 3);
    settings.logging = 2;
    logOpen(startDir, false, "");
    {
        LogBlock block;
        logMessage(1, "detail");
        // The start line was written before the block began, so it is in the file while the detail
        // line is still held back.
        EXPECT_NE(log().find("Log File Start"), std::string::npos) << log();
        EXPECT_EQ(log().find("detail"), std::string::npos) << log();
        logMessage(0, "a game record");
        EXPECT_NE(log().find("detail\r\na game record\r\n"), std::string::npos) << log();
        {
            // Blocks nest: the end of the inner one writes nothing out, and the line waits for the
            // end of the outer one.
            LogBlock inner;
            logMessage(1, "detail in a block");
        }
        EXPECT_EQ(log().find("detail in a block"), std::string::npos) << log();
    }
    EXPECT_NE(log().find("detail in a block\r\n"), std::string::npos) << log();
    logMessage(1, "detail outside");
    EXPECT_NE(log().find("detail outside\r\n"), std::string::npos) << log();
}

TEST_F(LogTest, NormalStartClearsAndWritesBanners) {
    writeFile("Talvoren.LOG", "old run\r\n");
    dos::useTestClock(2001, 12, 24, 9, 5, 3);
    settings.logging = 1;
    settings.clearlog = 1;
    logOpen(startDir, false, "");
    logMessage(0, "level %d", 0);
    logMessage(1, "level %d", 1);
    logClose();
    EXPECT_EQ(log(), "--- Talvoren Log File Start : 12/24/2001 : 09:05:03 ---\r\n"
                     "level 0\r\n"
                     "--- Talvoren Log File End : 12/24/2001 : 09:05:03 ---\r\n");
}

TEST_F(LogTest, LevelsWritten) {
    struct Case {
        int logging;
        const char* written;
    } cases[] = {
        // a message is written when `logging` is above its level (brief
        // records, level -2, are only issued when `logging` is below 0)
        {1, "-2-10"},
        {2, "-2-101"},
        {3, "-2-1012"},
        {-1, "-2"},
    };
    for (const Case& c : cases) {
        settings.logging = c.logging;
        settings.clearlog = 1;
        logOpen(startDir, false, "");
        for (int level = -2; level <= 2; ++level)
            logMessage(level, "L%d", level);
        // Keeps the end banner out of the file when the log is closed.
        logExitingToRun();
        logClose();
        // The levels found are joined into one string, so "-2-10" stands for the levels -2, -1 and
        // 0.
        std::string text = log(), got;
        for (int level = -2; level <= 2; ++level)
            if (text.find("L" + std::to_string(level) + "\r\n") != std::string::npos)
                got += std::to_string(level);
        EXPECT_EQ(got, c.written) << c.logging;
    }
    settings.logging = 0;
    std::remove(path("Talvoren.LOG").c_str());
    logOpen(startDir, false, "");
    EXPECT_FALSE(logIsOpen());
    // Logging 0 is above level -2, so the level alone would let this message through; it is
    // dropped because the log is not open.
    logMessage(-2, "nothing");
    EXPECT_FALSE(exists("Talvoren.LOG"));
}

TEST_F(LogTest, BriefRecords) {
    dos::useTestClock(2001, 3, 3, 14, 7, 0);
    settings.logging = -1;
    logOpen(startDir, false, "");
    logMessage(-2, "S|%s|%s|%s", "MAME", "Pac-Man", "20010303140700");
    logClose();
    EXPECT_EQ(log(), "s|20010303140700\r\nS|MAME|Pac-Man|20010303140700\r\nf|20010303140700\r\n");

    // A return start writes an F record with the game's name in place of the s record, and adds it
    // after the earlier records.
    logOpen(startDir, true, "pacman");
    logClose();
    EXPECT_NE(log().find("f|20010303140700\r\nFpacman|20010303140700\r\nf|"), std::string::npos);
}

TEST_F(LogTest, ExitToRunThenReturnStartAppends) {
    dos::useTestClock(2001, 12, 24, 9, 5, 3);
    settings.logging = 1;
    settings.clearlog = 1;
    logOpen(startDir, false, "");
    logMessage(0, ">>Start Game<< Emu:%s Game:%s ::%s", "MAME", "Pac-Man", "x");
    logExitingToRun();
    logClose();
    std::string afterRun = log();
    EXPECT_EQ(afterRun.find("Log File End"), std::string::npos);
    EXPECT_NE(afterRun.find(">>Start Game<< Emu:MAME Game:Pac-Man ::x\r\n"), std::string::npos);

    // The return start keeps the file although clearlog is 1, and writes the stop line instead of
    // a second start banner.
    logOpen(startDir, true, "pacman");
    logClose();
    EXPECT_EQ(log(), afterRun + ">>Stop  Game<< pacman ::12/24/2001 : 09:05:03\r\n"
                                "--- Talvoren Log File End : 12/24/2001 : 09:05:03 ---\r\n");
}

TEST_F(LogTest, ContinuedWhenClearlogIsOff) {
    writeFile("Talvoren.LOG", "old run\r\n");
    settings.logging = 1;
    settings.clearlog = 0;
    logOpen(startDir, false, "");
    logClose();
    // With a start position of 0, rfind can match only at the beginning of the text, so this is a
    // prefix check.
    EXPECT_EQ(log().rfind("old run\r\n--- Talvoren Log File Start", 0), 0u);
}

} // namespace
