#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

namespace {

using DosClock = tlvtest::TempDirTest;

TEST_F(DosClock, TestClockMovesOnlyWhenTold) {
    dos::useTestClock(2026, 12, 19, 23, 59, 59);
    EXPECT_EQ(dos::clockTicks(), 0);
    dos::Date d;
    dos::getDate(d);
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 19);
    EXPECT_EQ(d.dayOfWeek, 6); // a Saturday

    // a second later it is the 20th; the clock counts on past midnight
    dos::advanceTestClock(92);
    dos::getDate(d);
    EXPECT_EQ(d.day, 20);
    dos::Time t;
    dos::getTime(t);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    // the clock counts whole BIOS ticks of 5; a wait moves it one tick on
    EXPECT_EQ(dos::clockTicks(), 90);
    dos::waitClockChange();
    EXPECT_EQ(dos::clockTicks(), 95);
    dos::waitClockChange();
    EXPECT_EQ(dos::clockTicks(), 100);
    dos::advanceTestClock(int64_t(24) * 3600 * 91);
    EXPECT_GT(dos::clockTicks(), int64_t(24) * 3600 * 91);
}

TEST_F(DosClock, RealClockCountsFromTheProcessStart) {
    dos::useRealClock();
    int64_t a = dos::clockTicks();
    EXPECT_GE(a, 0);
    dos::waitClockChange();
    EXPECT_GT(dos::clockTicks(), a);
}

} // namespace
