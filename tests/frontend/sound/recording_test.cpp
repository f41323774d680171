// The demo's scripted cycle with TALVOREN_AUDIO=wav:FILE: what the cabinet
// played is in the file, sample for sample.
#include "tests/support/tempdir.h"

#include <algorithm>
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
            frames.push_back(bits == 8 ? static_cast<int16_t>((static_cast<uint8_t>(b[at]) - 128) * 256)
                                       : static_cast<int16_t>(static_cast<uint8_t>(b[at]) |
                                                              static_cast<uint8_t>(b[at + 1]) << 8));
        return frames;
    }
};

TEST_F(RecordingTest, TheDemoCycleRecordsTheStartupSampleAndTheWindowSound) {
    // the demo cabinet's layout: its settings and samples, the stand-in MAME
    std::ifstream in(TLV_SOURCE_DIR "/demo/template/talvoren.cfg", std::ios::binary);
    std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile("talvoren.cfg", cfg + "ticks=91\ngamevol=0\n"); // the window sound alone at the start
    ASSERT_NE(cfg.find("soundcard=1"), std::string::npos);
    ASSERT_EQ(run(tlvtest::program("mksamples") + " " + root), 0);
    makeDir("mame/roms");
    std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/mame"));
    for (const char* g : {"astrobl", "towerup", "vecwars", "pinchase"})
        writeFile(std::string("mame/roms/") + g + ".zip", "z");
    std::filesystem::copy_file(TLV_FONT_FILE, path("talvoren.fnt"));
    ASSERT_EQ(run(tlvtest::program("tlvbios") + " run >" + path("out.txt") + " 2>&1"), 0)
        << readFile("out.txt");
    std::string log = readFile("Talvoren.LOG");
    ASSERT_NE(log.find(">>Stop  Game<<"), std::string::npos) << log;
    EXPECT_EQ(log.find("wav"), std::string::npos) << log; // every sample loaded

    std::string wav = readFile("heard.wav");
    ASSERT_GT(wav.size(), 44u);
    ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(wav[22], 2); // stereo
    std::vector<int16_t> left;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                            static_cast<uint8_t>(wav[at + 1]) << 8));
    // the header tells the length of what was written
    uint32_t dataBytes = static_cast<uint8_t>(wav[40]) | static_cast<uint8_t>(wav[41]) << 8 |
                         static_cast<uint8_t>(wav[42]) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(wav[43])) << 24;
    EXPECT_EQ(dataBytes, wav.size() - 44);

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

} // namespace
