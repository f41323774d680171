// Date, time of day and the process clock, with a clock tests move by hand.
#include "platform/dos/dos.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace dos {

namespace {

using Steady = std::chrono::steady_clock;

// Zero point of the real clock for tick counts, seconds and waits alike; being steady, it is not
// moved when the system date is changed.
const Steady::time_point processStart = Steady::now();

struct TestClock {
    bool on = false;
    // Counts in the units of clockTicks, kCountsPerTick to a BIOS tick; it may stand partway
    // through a tick, which clockSeconds shows and clockTicks rounds away.
    int64_t ticks = 0;
    time_t start = 0; // date and time of day at tick 0, as UTC fields
};
TestClock testClock;

// The BIOS tick count times 5: it moves by 5 counts 18.2065 times a second.
int64_t realTicks() {
    double seconds = std::chrono::duration<double>(Steady::now() - processStart).count();
    // The cast comes before the multiplication, so the result moves in whole BIOS ticks: 0.1 s is
    // 1.82 ticks, cut to 1, giving 5 counts.
    return static_cast<int64_t>(seconds * kBiosTickRate) * kCountsPerTick;
}

int64_t wholeTicks(int64_t counts) {
    return counts / kCountsPerTick * kCountsPerTick;
}

// Broken-down time of day now: local time, or the test clock's own fields.
void now(struct tm& tm, int& hundredths) {
    if (testClock.on) {
        double elapsed = static_cast<double>(testClock.ticks) / kClockRate;
        // Whole seconds go into the time_t, so gmtime_r carries them over midnight and month ends;
        // the fraction becomes hundredths, 2.75 s giving 75.
        time_t t = testClock.start + static_cast<time_t>(elapsed);
        gmtime_r(&t, &tm);
        hundredths =
            static_cast<int>((elapsed - static_cast<double>(static_cast<int64_t>(elapsed))) * 100);
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    localtime_r(&ts.tv_sec, &tm);
    hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

} // namespace

void getDate(Date& d) {
    struct tm tm;
    int h;
    now(tm, h);
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.dayOfWeek = tm.tm_wday;
}

void getTime(Time& t) {
    struct tm tm;
    int h;
    now(tm, h);
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.hundredths = h;
}

int64_t clockTicks() {
    return testClock.on ? wholeTicks(testClock.ticks) : realTicks();
}

void waitClockChange() {
    if (testClock.on) {
        // nobody else moves it: waiting is what moves it, by one BIOS tick
        testClock.ticks = wholeTicks(testClock.ticks) + kCountsPerTick;
        return;
    }
    int64_t start = realTicks();
    // The moment the next BIOS tick falls due: from 10 counts that is tick 3, about 0.165 s after
    // processStart.
    auto next =
        processStart + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
                           double(start / kCountsPerTick + 1) / kBiosTickRate));
    std::this_thread::sleep_until(next);
    // The conversion to clock units cuts off a fraction, so the sleep can end just short of the
    // tick; this loop holds until the count has really changed.
    while (realTicks() <= start)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void useTestClock(int year, int month, int day, int hour, int minute, int second) {
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    testClock.on = true;
    testClock.ticks = 0;
    // Read as UTC to match gmtime_r in now(), so the fields set here come back unchanged in any
    // time zone.
    testClock.start = timegm(&tm);
}

void advanceTestClock(int64_t ticks) {
    testClock.ticks += ticks;
}

void useRealClock() {
    testClock = TestClock();
}

bool testClockActive() {
    return testClock.on;
}

double clockSeconds() {
    if (testClock.on) return static_cast<double>(testClock.ticks) / kClockRate;
    return std::chrono::duration<double>(Steady::now() - processStart).count();
}

void waitUntilClockSeconds(double seconds) {
    if (testClock.on) {
        // Rounds up so the clock does not stop short of the time asked for; the 1e-9 keeps
        // floating-point error from adding a count to an exact value. A target already past leaves
        // the clock alone.
        auto target = static_cast<int64_t>(std::ceil(seconds * kClockRate - 1e-9));
        if (target > testClock.ticks) testClock.ticks = target;
        return;
    }
    std::this_thread::sleep_until(processStart + std::chrono::duration_cast<Steady::duration>(
                                                     std::chrono::duration<double>(seconds)));
}

void initClockFromEnvironment() {
    const char* setting = std::getenv("TALVOREN_CLOCK");
    if (!setting || !*setting) return;
    int y = 2000, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    // "test" keeps the defaults, midnight on 1 January 2000. Otherwise year, month and day must
    // parse, while missing time fields stay 0; with fewer the real clock stays.
    if (std::strcmp(setting, "test") != 0 &&
        std::sscanf(setting, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3)
        return;
    useTestClock(y, mo, d, h, mi, s);
}

} // namespace dos
