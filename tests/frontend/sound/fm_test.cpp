// Beeps: the FM chip's detection against the status model, its note as the
// OPL emulator renders it, and the PC speaker, heard through the null output.
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <cmath>

namespace {

class FmTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TALVOREN_AUDIO", "null", 1);
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setDefaults();
        fmPresent = false;
        aud::setFmChipPresent(true);
        aud::clearNullOutput();
    }
    void TearDown() override {
        fmKeyOff(1);
        aud::speakerOff();
        aud::setFmChipPresent(true);
        fmPresent = false;
        aud::clearNullOutput();
        dos::useRealClock();
        TempDirTest::TearDown();
    }
};

// The lag (in frames) where the left channel best repeats itself, searched
// between lo and hi, refined between frames.
double repeatPeriod(const std::vector<int16_t>& out, size_t from, int lo, int hi) {
    size_t n = out.size() / 2;
    auto corr = [&](int lag) {
        double s = 0, e0 = 0, e1 = 0;
        for (size_t f = from; f + lag < n; ++f) {
            double a = out[2 * f], b = out[2 * (f + lag)];
            s += a * b;
            e0 += a * a;
            e1 += b * b;
        }
        return s / std::sqrt(e0 * e1 + 1);
    };
    int best = lo;
    double bestC = -2;
    for (int lag = lo; lag <= hi; ++lag)
        if (double c = corr(lag); c > bestC) {
            bestC = c;
            best = lag;
        }
    // a parabola through the peak and its neighbours
    double l = corr(best - 1), m = bestC, r = corr(best + 1);
    double d = l - 2 * m + r;
    return best + (d != 0 ? 0.5 * (l - r) / d : 0);
}

TEST_F(FmTest, DetectionFindsTheChipExactlyWhenItIsThere) {
    double start = dos::clockSeconds();
    EXPECT_TRUE(detectFm());
    EXPECT_TRUE(fmPresent);
    EXPECT_GE(dos::clockSeconds() - start, 0.9); // the timer had its 900 ms
    EXPECT_LT(dos::clockSeconds() - start, 0.92);

    fmPresent = false;
    aud::setFmChipPresent(false); // no card: the bus reads FFh
    EXPECT_FALSE(detectFm());
    EXPECT_FALSE(fmPresent);
}

// The status model itself, as the detection reads it.
TEST_F(FmTest, StatusFlagsFollowTheTimers) {
    auto write = [](int reg, int value) {
        aud::outPort(0x388, reg);
        aud::outPort(0x389, value);
    };
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0x00);
    write(0x02, 0xFF);
    write(0x04, 0x21);                          // timer 1, 80 microseconds to run
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0x00); // no time has passed
    dos::waitUntilClockSeconds(dos::clockSeconds() + 0.01);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0xC0);
    // a running timer that is not masked sets its flag again: stop it first
    write(0x04, 0x80);
    dos::waitUntilClockSeconds(dos::clockSeconds() + 0.01);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0xC0);
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0x00);
    // a masked timer runs out without a flag
    write(0x04, 0x41);
    dos::waitUntilClockSeconds(dos::clockSeconds() + 0.01);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0x00);
    // timer 2 counts in 320 microsecond steps: 100 counts take 32 ms
    write(0x04, 0x80);
    write(0x03, 156);
    write(0x04, 0x42);
    dos::waitUntilClockSeconds(dos::clockSeconds() + 0.02);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0x00);
    dos::waitUntilClockSeconds(dos::clockSeconds() + 0.02);
    EXPECT_EQ(aud::inPort(0x388) & 0xE0, 0xA0);
    write(0x04, 0x60);
    write(0x04, 0x80);
}

TEST_F(FmTest, ChannelOneRepeatsAt137Hz) {
    ASSERT_TRUE(detectFm());
    setUpFm();
    std::string why;
    constexpr int kRate = 44100;
    settings.soundcard = 1;
    settings.samplerate = kRate;
    ASSERT_TRUE(aud::openDevice(1, kRate, why)) << why; // an output to hear it in
    aud::clearNullOutput();
    fmSetFrequency(1, 0x16B);
    fmSetBlock(1, 3);
    fmKeyOn(1);
    aud::mixFrames(kRate / 2);
    const std::vector<int16_t>& out = aud::nullOutput();
    int peak = 0;
    for (int16_t x : out)
        peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_GT(peak, 1000); // a note is heard
    // F-number 363, block 3: 363 * 49716 / 2^17 = 137.69 Hz
    double period = repeatPeriod(out, kRate / 10, kRate / 160, kRate / 120);
    EXPECT_NEAR(kRate / period, 137.69, 0.3);
    fmKeyOff(1);
    aud::closeDevice();
}

TEST_F(FmTest, SetFrequencyReplacesTheHighBits) {
    fmPresent = true;
    fmSetBlock(1, 5);
    fmSetFrequency(1, 0x3FF);
    EXPECT_EQ(fmKeyRegisterShadow(1), (5 << 2) | 0x03);
    fmSetFrequency(1, 0x16B);
    EXPECT_EQ(fmKeyRegisterShadow(1), (5 << 2) | 0x01); // not 0x03 kept from before
    fmSetBlock(1, 8);                                   // ignored
    EXPECT_EQ(fmKeyRegisterShadow(1), (5 << 2) | 0x01);
    fmKeyOn(1);
    EXPECT_EQ(fmKeyRegisterShadow(1), 0x20 | (5 << 2) | 0x01);
    fmKeyOff(1);
    EXPECT_EQ(fmKeyRegisterShadow(1), (5 << 2) | 0x01);
}

// Runs of sound in the left channel: (first frame, frames).
std::vector<std::pair<size_t, size_t>> soundRuns(const std::vector<int16_t>& out) {
    std::vector<std::pair<size_t, size_t>> runs;
    size_t quiet = 0;
    for (size_t f = 0; f < out.size() / 2; ++f) {
        if (out[2 * f] == 0) {
            ++quiet;
            continue;
        }
        if (runs.empty() || quiet > 50)
            runs.push_back({f, 1});
        else
            runs.back().second = f + 1 - runs.back().first;
        quiet = 0;
    }
    return runs;
}

TEST_F(FmTest, ThreeSpeakerBeepsTakeSixHundredMilliseconds) {
    settings.soundcard = 0;
    double start = dos::clockSeconds();
    beep(3);
    EXPECT_NEAR(dos::clockSeconds() - start, 0.6, 0.012); // the clock moves in 1/91 s
    const std::vector<int16_t>& out = aud::nullOutput();
    double rate = aud::outputRate();
    ASSERT_GT(rate, 0);
    auto runs = soundRuns(out);
    ASSERT_EQ(runs.size(), 3u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].first / rate, 0.2 * i, 0.012) << i;
        EXPECT_NEAR(runs[i].second / rate, 0.1, 0.012) << i;
    }
    // a 300 Hz square wave while on
    int crossings = 0;
    for (size_t f = runs[0].first + 1; f < runs[0].first + runs[0].second; ++f)
        crossings += out[2 * (f - 1)] < 0 && out[2 * f] >= 0;
    EXPECT_NEAR(crossings * rate / runs[0].second, 300, 10);
}

TEST_F(FmTest, ThreeFmBeepsTakeSixHundredMilliseconds) {
    ASSERT_TRUE(detectFm());
    setUpFm();
    settings.soundcard = 0;
    aud::clearNullOutput();
    double start = dos::clockSeconds();
    beep(3);
    EXPECT_NEAR(dos::clockSeconds() - start, 0.6, 0.012);
    int peak = 0;
    for (int16_t x : aud::nullOutput())
        peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(fmKeyRegisterShadow(1) & 0x20, 0); // the key is off again
}

TEST_F(FmTest, NoFmBeepWhileTheSamplesHaveTheCard) {
    ASSERT_TRUE(detectFm());
    setUpFm();
    settings.soundcard = 1;
    aud::clearNullOutput();
    double start = dos::clockSeconds();
    beep(3);
    EXPECT_EQ(dos::clockSeconds(), start);
    EXPECT_EQ(fmKeyRegisterShadow(1), 0); // channel 1 was never touched
    for (int16_t x : aud::nullOutput())
        ASSERT_EQ(x, 0);
}

} // namespace
