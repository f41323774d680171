// The demo's scripted cycle with TALVOREN_AUDIO=wav:FILE: what the cabinet
// played is in the file, sample for sample.
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

class RecordingTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        mkdir(path("run").c_str(), 0700);
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        setenv("TALVOREN_VIDEO", "headless", 1);
        setenv("TALVOREN_AUDIO", ("wav:" + path("heard.wav")).c_str(), 1);
        setenv("TALVOREN_INPUT", TLV_SOURCE_DIR "/demo/cycle.input", 1);
        setenv("TALVOREN_CLOCK", "2026-06-01 12:00:00", 1);
        unsetenv("TALVOREN_DRIVES");
        unsetenv("TALVOREN_INPUT_RUN");
    }
    void TearDown() override {
        for (const char* v : {"TALVOREN_RUNTIME_DIR", "TALVOREN_VIDEO", "TALVOREN_AUDIO",
                              "TALVOREN_INPUT", "TALVOREN_CLOCK"})
            unsetenv(v);
        TempDirTest::TearDown();
    }
    int run(const std::string& command) {
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The frames of a mono WAV file of ours as the mixer makes them (8-bit
    // data signed and scaled to 16 bits).
    std::vector<int16_t> sampleFrames(const std::string& rel) {
        std::string b = readFile(rel);
        std::vector<int16_t> frames;
        int bits = static_cast<uint8_t>(b[34]);
        for (size_t at = 44; at + bits / 8 <= b.size(); at += bits / 8)
            frames.push_back(bits == 8
                                 ? static_cast<int16_t>((static_cast<uint8_t>(b[at]) - 128) * 256)
                                 : static_cast<int16_t>(static_cast<uint8_t>(b[at]) |
                                                        static_cast<uint8_t>(b[at + 1]) << 8));
        return frames;
    }
    // The demo cabinet's layout: its settings (and `extra`) and samples, the
    // stand-in MAME.
    void layOutCabinet(const std::string& extra) {
        std::string bin = tlvtest::program("tlvbios");
        std::string build = bin.substr(0, bin.rfind("/bin/"));
        ASSERT_EQ(run("cd " TLV_SOURCE_DIR " && TLV_BUILD_DIR=" + build + " tools/make-demo.sh " +
                      root + " >/dev/null"),
                  0);
        std::ifstream in(TLV_SOURCE_DIR "/demo/template/talvoren.cfg", std::ios::binary);
        std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(cfg.find("soundcard=1"), std::string::npos);
        writeFile("talvoren.cfg", cfg + "ticks=91\n" + extra);
        // the cycle's runtime directory stays inside the test's
        mkdir(path("run").c_str(), 0700);
    }
    // Runs the cycle; the left channel of what it played.
    std::vector<int16_t> cycle() {
        std::remove(path("heard.wav").c_str());
        // a cycle that does not end is stopped, before its recording grows large
        EXPECT_EQ(run("timeout --kill-after=5 60 " + tlvtest::program("tlvbios") + " run >" +
                      path("out.txt") + " 2>&1"),
                  0)
            << readFile("out.txt");
        std::string wav = readFile("heard.wav");
        std::vector<int16_t> left;
        if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return left;
        EXPECT_EQ(wav[22], 2); // stereo
        // the header tells the length of what was written
        uint32_t dataBytes = static_cast<uint8_t>(wav[40]) | static_cast<uint8_t>(wav[41]) << 8 |
                             static_cast<uint8_t>(wav[42]) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(wav[43])) << 24;
        EXPECT_EQ(dataBytes, wav.size() - 44);
        for (size_t at = 44; at + 4 <= wav.size(); at += 4)
            left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                                static_cast<uint8_t>(wav[at + 1]) << 8));
        return left;
    }
};

// The frequency of a beep, by autocorrelation over its first 100 ms: the
// shortest lag at which the sound repeats itself (an FM note is rich in
// overtones, so its zero crossings would not tell).
double firstBeepHz(const std::vector<int16_t>& left, int rate) {
    size_t from = 0;
    while (from < left.size() && left[from] == 0)
        ++from;
    size_t n = static_cast<size_t>(rate / 10);
    if (from + n + rate / 50 > left.size()) return 0;
    auto corr = [&](size_t lag) {
        double s = 0, e0 = 0, e1 = 0;
        for (size_t f = from; f < from + n; ++f) {
            double a = left[f], b = left[f + lag];
            s += a * b;
            e0 += a * a;
            e1 += b * b;
        }
        return s / std::sqrt(e0 * e1 + 1);
    };
    std::vector<double> c(rate / 50 + 1, 0);
    double best = 0;
    for (size_t lag = rate / 1000; lag < c.size(); ++lag)
        best = std::max(best, c[lag] = corr(lag));
    for (size_t lag = rate / 1000; lag < c.size(); ++lag)
        if (c[lag] > 0.97 * best) {
            // the top of this peak
            while (lag + 1 < c.size() && c[lag + 1] > c[lag])
                ++lag;
            return double(rate) / lag;
        }
    return 0;
}

TEST_F(RecordingTest, TheDemoCycleRecordsTheStartupSampleAndTheWindowSound) {
    layOutCabinet("gamevol=0\n"); // the window sound alone at the start of the game
    std::vector<int16_t> left = cycle();
    std::string log = readFile("Talvoren.LOG");
    ASSERT_NE(log.find(">>Stop  Game<<"), std::string::npos) << log;
    EXPECT_EQ(log.find("wav"), std::string::npos) << log;    // every sample loaded
    EXPECT_EQ(log.find("for FM"), std::string::npos) << log; // `beepfm` is off

    std::vector<int16_t> startup = sampleFrames("startup.wav");
    std::vector<int16_t> window = sampleFrames("window.wav");
    auto at = [&](const std::vector<int16_t>& s) {
        return std::search(left.begin(), left.end(), s.begin(), s.end()) - left.begin();
    };
    long startupAt = at(startup), windowAt = at(window);
    ASSERT_LT(startupAt, static_cast<long>(left.size())) << "no start-up sample in the recording";
    ASSERT_LT(windowAt, static_cast<long>(left.size())) << "no window sound in the recording";
    EXPECT_LT(startupAt, windowAt);
    // between them the menu was quiet
    EXPECT_TRUE(std::all_of(left.begin() + startupAt + static_cast<long>(startup.size()),
                            left.begin() + windowAt, [](int16_t x) { return x == 0; }));
}

// In a cabinet without a power switch the menu beeps three times as it
// comes up: through the FM chip with `beepfm` (and the samples off), else
// through the PC speaker.
TEST_F(RecordingTest, StartUpBeepsThroughTheFmChipOrTheSpeaker) {
    setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
    writeFile("input.txt", "wait 1000\ntap Esc\n");
    layOutCabinet("incabinet=1\nbeepfm=1\nsoundcard=0\n");
    std::vector<int16_t> left = cycle();
    EXPECT_NE(readFile("Talvoren.LOG").find("Found SB or compatible sound card (for FM)"),
              std::string::npos);
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(firstBeepHz(left, 44100), 137.7, 1.5);

    layOutCabinet("incabinet=1\nbeepfm=0\nsoundcard=0\n");
    left = cycle();
    EXPECT_EQ(readFile("Talvoren.LOG").find("for FM"), std::string::npos);
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(firstBeepHz(left, 44100), 300, 5);
}

// SDL that cannot open its device is a sound device that cannot be
// opened: the console says so, the start-up stops, and the next start runs
// without sound.
TEST_F(RecordingTest, NoAudioDeviceStopsTheStartUpAndTurnsTheSoundOff) {
    layOutCabinet("");
    setenv("TALVOREN_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    EXPECT_NE(run(tlvtest::program("tlvbios") + " run >" + path("out.txt") + " 2>&1"), 0);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(readFile("out.txt").find(
                  "Unable to initialise sound device\n(soundcard=1 , will be reset to 0)\n"),
              std::string::npos)
        << readFile("out.txt");
    EXPECT_EQ(tlvtest::settingInFile(readFile("talvoren.cfg"), "soundcard"), "0");
    EXPECT_NE(readFile("Talvoren.LOG").find("Sound device: "), std::string::npos);
}

} // namespace
