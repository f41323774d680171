// The kit itself: what a voice keeps, what the outputs write.
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <cstdlib>

namespace {

class AudioTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setenv("TALVOREN_AUDIO", "null", 1);
    }
    void TearDown() override {
        aud::closeDevice();
        aud::clearNullOutput();
        setenv("TALVOREN_AUDIO", "null", 1);
        dos::useRealClock();
        TempDirTest::TearDown();
    }
    // A 16-bit sample of `frames` frames, all `value`.
    static int constantSample(int value, int frames) {
        std::vector<int16_t> d(static_cast<size_t>(frames), static_cast<int16_t>(value));
        return aud::createSample(d.data(), d.size() * 2, 16);
    }
    static uint32_t le32(const std::string& b, size_t at) {
        return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
               static_cast<uint8_t>(b[at + 2]) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    }
};

TEST_F(AudioTest, AVoiceKeepsAFreedSampleToItsEnd) {
    std::string why;
    ASSERT_TRUE(aud::openDevice(1, 8000, why)) << why;
    ASSERT_TRUE(aud::openVoices(12));
    int s = constantSample(1000, 100);
    aud::playVoice(3, s);
    aud::setVoiceFrequency(3, 8000);
    aud::destroySample(s);
    aud::mixFrames(150);
    const std::vector<int16_t>& out = aud::nullOutput();
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out[2 * 99], 1000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_TRUE(aud::voiceStopped(3));
    // a freed handle plays nothing; voices past the open ones are ignored
    aud::playVoice(3, s);
    EXPECT_TRUE(aud::voiceStopped(3));
    int t = constantSample(500, 10);
    aud::playVoice(12, t);
    EXPECT_TRUE(aud::voiceStopped(12));
    EXPECT_FALSE(aud::openVoices(13));
}

TEST_F(AudioTest, VoicesAddUpAndClip) {
    std::string why;
    ASSERT_TRUE(aud::openDevice(1, 8000, why)) << why;
    ASSERT_TRUE(aud::openVoices(12));
    int s = constantSample(10000, 100);
    for (int v = 0; v < 4; ++v) {
        aud::playVoice(v, s);
        aud::setVoiceFrequency(v, 8000);
    }
    aud::mixFrames(10);
    EXPECT_EQ(aud::nullOutput()[0], 32767); // 40000 clipped
    aud::clearNullOutput();
    aud::setMasterVolume(64); // a quarter: 10000
    aud::mixFrames(10);
    EXPECT_EQ(aud::nullOutput()[0], 10000);
    aud::setMasterVolume(999); // clamped to 256
    aud::clearNullOutput();
    aud::mixFrames(10);
    EXPECT_EQ(aud::nullOutput()[0], 32767);
}

TEST_F(AudioTest, DevicesAndRatesThatDoNotOpen) {
    std::string why;
    EXPECT_FALSE(aud::openDevice(0, 22050, why));
    EXPECT_FALSE(aud::openDevice(8, 22050, why));
    EXPECT_FALSE(aud::openDevice(1, 100, why));
    EXPECT_FALSE(aud::deviceOpen());
    for (int d = 1; d <= 7; ++d) {
        EXPECT_TRUE(aud::openDevice(d, 22050, why)) << d << why;
        aud::closeDevice();
    }
    std::string problem;
    setenv("TALVOREN_AUDIO", "loud", 1);
    EXPECT_EQ(aud::outputKind(&problem), aud::OutputKind::Sdl);
    EXPECT_NE(problem.find("TALVOREN_AUDIO=loud"), std::string::npos);
}

// The WAV output: a recording of the same form is continued, another form
// is started afresh; the header's sizes are true after every write.
TEST_F(AudioTest, TheWavOutputContinuesItsOwnRecording) {
    setenv("TALVOREN_AUDIO", ("wav:" + path("out.wav")).c_str(), 1);
    std::string why;
    ASSERT_TRUE(aud::openDevice(1, 8000, why)) << why;
    ASSERT_TRUE(aud::openVoices(12));
    int s = constantSample(1234, 1000);
    aud::playVoice(0, s);
    aud::setVoiceFrequency(0, 8000);
    aud::mixFrames(100);
    std::string w = readFile("out.wav");
    ASSERT_EQ(w.size(), 44u + 400);
    EXPECT_EQ(w.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(le32(w, 4), 36u + 400);
    EXPECT_EQ(le32(w, 24), 8000u);
    EXPECT_EQ(le32(w, 40), 400u);
    EXPECT_EQ(static_cast<uint8_t>(w[44]) | static_cast<uint8_t>(w[45]) << 8, 1234);
    aud::closeDevice();

    ASSERT_TRUE(aud::openDevice(1, 8000, why)) << why;
    aud::mixFrames(50); // silence, after what was there
    aud::closeDevice();
    w = readFile("out.wav");
    EXPECT_EQ(w.size(), 44u + 600);
    EXPECT_EQ(le32(w, 40), 600u);

    ASSERT_TRUE(aud::openDevice(1, 11025, why)) << why; // another rate: a new recording
    aud::mixFrames(10);
    aud::closeDevice();
    w = readFile("out.wav");
    EXPECT_EQ(w.size(), 44u + 40);
    EXPECT_EQ(le32(w, 24), 11025u);
}

// Null and WAV outputs mix the process clock's time at each update.
TEST_F(AudioTest, UpdateMixesTheTimeThatPassed) {
    std::string why;
    ASSERT_TRUE(aud::openDevice(1, 9100, why)) << why;
    aud::update();
    EXPECT_TRUE(aud::nullOutput().empty());
    dos::advanceTestClock(91); // about a second (91.03 counts make one)
    aud::update();
    size_t second = aud::nullOutput().size() / 2;
    EXPECT_NEAR(double(second), 9100 * 91 / dos::kClockRate, 1);
    dos::advanceTestClock(91 * 60); // a minute without updates: the last 10 s
    aud::update();
    EXPECT_EQ(aud::nullOutput().size() / 2, second + 10 * 9100);
}

} // namespace
