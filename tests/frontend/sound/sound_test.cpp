// The six samples through the null output: what the settings make of a
// sample is measured in the mixed output itself.
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"
#include "tests/frontend/sound/wavfiles.h"
#include "tests/support/tempdir.h"

#include <cmath>
#include <cstring>

namespace {

using tlvtest::wavFile;

// Each test gets a fresh directory with a log and one short sample per slot, but the sound is not
// started yet. A test therefore changes files and settings first and then calls startSound(),
// which loads the samples. After that play() mixes a chosen number of frames into the null output,
// and the test reads the samples back from there.
class SoundTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TALVOREN_AUDIO", "null", 1);
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setDefaults();
        settings.soundcard = 1;
        settings.samplerate = kRate;
        settings.logging = 2;
        // The logging level is set before the log opens, as several tests look in Talvoren.LOG for
        // the reason a sample was refused. Byte 0xC0 is 64 above the 8-bit middle of 128, so the
        // blip is a steady, clearly non-zero level.
        logOpen(dos::currentDirectory(), false, "");
        // every slot has a sample: a short blip
        for (const char* n : {"startup", "shutdown", "window", "error", "saver", "game"})
            writeFile(std::string(n) + ".wav", wavFile(kRate, 8, 1, std::string(100, '\xC0')));
    }
    void TearDown() override {
        // The sound stops first, because stopSound() may wait by the dos clock for a sample still
        // playing and so needs the test clock in force. Tests that have stopped the sound
        // themselves reach it a second time here.
        stopSound();
        logClose();
        aud::clearNullOutput();
        dos::useRealClock();
        TempDirTest::TearDown();
    }
    // Starts the sound, plays the slot and returns `frames` frames of output.
    std::vector<int16_t> play(int slot, int frames) {
        // The caller must have called startSound() already. Clearing first drops what earlier
        // plays left, so index 0 of the result is the first frame mixed after this start.
        aud::clearNullOutput();
        playSoundEffect(slot);
        aud::mixFrames(frames);
        // Copied before the output is cleared again. The values are interleaved left and right, so
        // frame f is at 2 * f and 2 * f + 1, and the result holds twice as many values as frames.
        std::vector<int16_t> out = aud::nullOutput();
        aud::clearNullOutput();
        return out;
    }
    std::string log() { return readFile("Talvoren.LOG"); }
    static constexpr int kRate = 22050;
};

// Mono 16-bit data, low byte first, as a WAV file holds it. 441 Hz at 22050 frames a second gives
// exactly 50 frames per cycle.
std::string sine16(int rate, double hz, double seconds, int amplitude) {
    std::string d;
    int n = static_cast<int>(rate * seconds);
    for (int i = 0; i < n; ++i) {
        int16_t v =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
        d += static_cast<char>(v & 0xFF);
        d += static_cast<char>((v >> 8) & 0xFF);
    }
    return d;
}

// A level that never changes lets a test read the gain from a single output frame: 16000 in and
// 7250 out is a gain of 29/64.
std::string constant16(int value, int frames) {
    std::string d;
    for (int i = 0; i < frames; ++i) {
        d += static_cast<char>(value & 0xFF);
        d += static_cast<char>((value >> 8) & 0xFF);
    }
    return d;
}

// Frequency of the left channel from its rising zero crossings.
double measuredHz(const std::vector<int16_t>& out, int rate) {
    // -1 means that no crossing has been seen yet, as frame numbers start from 0.
    int first = -1, last = -1, crossings = 0;
    for (size_t f = 1; f < out.size() / 2; ++f)
        if (out[2 * (f - 1)] < 0 && out[2 * f] >= 0) {
            if (first < 0) first = static_cast<int>(f);
            last = static_cast<int>(f);
            ++crossings;
        }
    // The crossings enclose one period fewer than their number: rises at frames 50, 100 and 150
    // are two periods in 100 frames, so 2 * 22050 / 100 = 441 Hz. With fewer than two there is no
    // period to measure, and the division would be by zero.
    return crossings < 2 ? 0 : double(crossings - 1) * rate / (last - first);
}

// Pitch 50 plays a file at its own rate and the other values scale in proportion, so 100 doubles
// the 441 Hz tone and 25 halves it.
TEST_F(SoundTest, PitchScalesTheFilesRate) {
    writeFile("game.wav", wavFile(kRate, 16, 1, sine16(kRate, 441, 1.0, 20000)));
    ASSERT_TRUE(startSound());
    struct Case {
        int pitch;
        double hz;
    } cases[] = {{50, 441}, {100, 882}, {25, 220.5}, {75, 661.5}};
    for (const Case& c : cases) {
        settings.gamefreq = c.pitch;
        // A quarter of a second is short enough that the one-second sample is still sounding at
        // pitch 100, where it lasts only half a second.
        std::vector<int16_t> out = play(kSoundGame, kRate / 4);
        EXPECT_NEAR(measuredHz(out, kRate), c.hz, 2) << "pitch " << c.pitch;
    }
    // pitch 0: nothing at all, and the voice does not hold up a shutdown
    settings.gamefreq = 0;
    std::vector<int16_t> out = play(kSoundGame, kRate / 4);
    // Without this an empty output would pass the loop below without a single check.
    ASSERT_FALSE(out.empty());
    for (int16_t x : out)
        ASSERT_EQ(x, 0);
    EXPECT_TRUE(aud::voiceStopped(kSoundGame));
}

// Half the rate: every other output frame lies half-way between two of the
// file's, the widest steps of 16 bits included.
TEST_F(SoundTest, ResamplingInterpolatesBetweenFrames) {
    std::string d;
    for (int v : {0, 32767, -32768, 32767}) {
        d += static_cast<char>(v & 0xFF);
        d += static_cast<char>((v >> 8) & 0xFF);
    }
    writeFile("game.wav", wavFile(kRate, 16, 1, d));
    ASSERT_TRUE(startSound());
    settings.gamefreq = 25;
    std::vector<int16_t> out = play(kSoundGame, 10);
    // With pitch 25 the odd frames are means: 0 and 32767 give 16383, and 32767 and -32768 give
    // -0.5, rounded down to -1. That step of 65535 does not fit in 16 bits. The last frame has no
    // successor to blend with, so it is heard twice.
    const int expected[] = {0, 16383, 32767, -1, -32768, -1, 32767, 32767};
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(out[2 * f], expected[f]) << f;
    EXPECT_EQ(out[16], 0); // past the last frame the voice has stopped
    EXPECT_TRUE(aud::voiceStopped(kSoundGame));
}

// Settings run from 0 to 15 and are scaled with integer division, to 64 for a voice and to 256 for
// the master: 7 * 64 / 15 = 29 and 7 * 256 / 15 = 119. The two gains multiply in the output.
TEST_F(SoundTest, VolumesAsTheKitGetsThemAndAsTheyAreHeard) {
    EXPECT_EQ(voiceVolumeFor(15), 64);
    EXPECT_EQ(voiceVolumeFor(7), 29);
    EXPECT_EQ(voiceVolumeFor(0), 0);
    EXPECT_EQ(masterVolumeFor(15), 256);
    EXPECT_EQ(masterVolumeFor(7), 119);
    EXPECT_EQ(masterVolumeFor(1), 17);
    EXPECT_EQ(voiceFrequencyFor(22050, 100), 44100);
    EXPECT_EQ(voiceFrequencyFor(48000, 50), 48000);
    EXPECT_EQ(voiceFrequencyFor(11025, 33), 7276); // integer division

    writeFile("error.wav", wavFile(kRate, 16, 1, constant16(16000, kRate)));
    ASSERT_TRUE(startSound());
    struct Case {
        int volume, soundvol, level;
    } cases[] = {
        {15, 15, 16000}, {15, 7, 16000 * 119 / 256}, {7, 15, 16000 * 29 / 64}, {0, 15, 0},
        {15, 0, 0},
    };
    for (const Case& c : cases) {
        settings.errorvol = c.volume;
        settings.soundvol = c.soundvol;
        // Only 100 frames of a one-second sample are mixed, so the previous play is still running
        // when the next begins. The expected levels hold only if the new start replaces it instead
        // of adding to it.
        std::vector<int16_t> out = play(kSoundError, 100);
        ASSERT_EQ(out.size(), 200u);
        EXPECT_NEAR(out[100], c.level, 1) << c.volume << " " << c.soundvol;
        EXPECT_EQ(out[100], out[101]); // centre: the same on both sides
    }
}

// The centre, 128, gives both sides the full level, and moving away from it lowers only the far
// side: at 64 the right gets 10000 * 64 / 128 = 5000 while the left keeps 10000.
TEST_F(SoundTest, PanningSharesTheVoiceBetweenTheSides) {
    writeFile("saver.wav", wavFile(kRate, 16, 1, constant16(10000, kRate)));
    ASSERT_TRUE(startSound());
    struct Case {
        int panning, left, right;
    } cases[] = {{0, 10000, 0}, {64, 10000, 5000}, {128, 10000, 10000}, {255, 0, 10000}};
    for (const Case& c : cases) {
        // Set before the sample starts, so starting a sample must leave the panning of its voice
        // alone.
        aud::setVoicePanning(kSoundSaver, c.panning);
        std::vector<int16_t> out = play(kSoundSaver, 10);
        EXPECT_NEAR(out[10], c.left, 40) << c.panning;
        EXPECT_NEAR(out[11], c.right, 40) << c.panning;
    }
}

// A plain file from wavFile() has 44 bytes before its data. Cut at 46 it keeps two of the four
// data bytes its header promises, at 36 it ends after the format chunk, and at 30 it ends inside
// that chunk.
TEST_F(SoundTest, WavFilesAsTheReaderTakesThem) {
    // The length is given because the first byte is zero and would end the string. 8-bit WAV data
    // is unsigned and the reader hands it on signed, 128 lower: 00 80 FF 10 becomes 80 00 7F 90.
    std::string pcm8("\x00\x80\xFF\x10", 4);
    struct Case {
        const char* what;
        std::string file;
        int ok, rate, bits;
        std::string data;   // as handed to the kit
        const char* logged; // expected in the log, or nullptr
    } cases[] = {
        {"plain 8-bit", wavFile(11025, 8, 1, pcm8), 1, 11025, 8, std::string("\x80\x00\x7F\x90", 4),
         nullptr},
        {"a LIST chunk before the data",
         wavFile(22050, 8, 1, pcm8, std::string("LIST\x06\x00\x00\x00INFOab", 14)), 1, 22050, 8,
         std::string("\x80\x00\x7F\x90", 4), nullptr},
        {"an odd chunk is padded",
         wavFile(22050, 8, 1, pcm8, std::string("junk\x03\x00\x00\x00xyz\x00", 12)), 1, 22050, 8,
         std::string("\x80\x00\x7F\x90", 4), nullptr},
        {"48000 Hz kept whole", wavFile(48000, 16, 1, "\x01\x02\x03\x04"), 1, 48000, 16,
         "\x01\x02\x03\x04", nullptr},
        {"96000 Hz too", wavFile(96000, 16, 1, "\x01\x02"), 1, 96000, 16, "\x01\x02", nullptr},
        {"data cut short is clamped", wavFile(22050, 8, 1, pcm8).substr(0, 46), 1, 22050, 8,
         std::string("\x80\x00", 2), nullptr},
        {"16-bit odd length drops the half sample", wavFile(22050, 16, 1, "\x01\x02\x03"), 1, 22050,
         16, "\x01\x02", nullptr},
        {"shorter than its header", wavFile(22050, 8, 1, pcm8).substr(0, 30), 0, 0, 0, "",
         "File not a valid WAV file"},
        {"no data chunk", wavFile(22050, 8, 1, pcm8).substr(0, 36), 0, 0, 0, "",
         "File not a valid WAV file"},
        {"not RIFF", "RIFX" + wavFile(22050, 8, 1, pcm8).substr(4), 0, 0, 0, "",
         "File not a valid WAV file"},
        {"not PCM", wavFile(22050, 8, 1, pcm8, "", 3), 0, 0, 0, "", "File is not in PCM format"},
        {"16-bit stereo: the stereo message first", wavFile(22050, 16, 2, "\x01\x02\x03\x04"), 0, 0,
         0, "", "File is a stereo WAV file, not supported by Talvoren"},
        {"stereo of 24 bits too", wavFile(22050, 24, 2, "\x01\x02\x03"), 0, 0, 0, "",
         "File is a stereo WAV file, not supported by Talvoren"},
        {"24-bit mono", wavFile(22050, 24, 1, "\x01\x02\x03"), 0, 0, 0, "",
         "Only 16bit and 8bit WAV files supported (WAV is 24bit)"},
        {"empty", "", 0, 0, 0, "", "File not a valid WAV file"},
    };
    for (const Case& c : cases) {
        // The log grows from case to case, so only what is added after this point counts for the
        // current one.
        size_t before = log().size();
        WavSample w;
        ASSERT_EQ(parseWav(c.file, w), c.ok) << c.what;
        std::string logged = log().substr(before);
        if (c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.what << ": " << logged;
        }
        if (!c.ok) continue;
        EXPECT_EQ(w.rate, c.rate) << c.what;
        EXPECT_EQ(w.bits, c.bits) << c.what;
        EXPECT_EQ(std::string(w.data.begin(), w.data.end()), c.data) << c.what;
        // The length counts bytes, not frames: the 48000 Hz case has two 16-bit frames and a
        // length of 4.
        EXPECT_EQ(w.length, static_cast<int>(c.data.size())) << c.what;
        EXPECT_EQ(w.loopStart, 0);
        EXPECT_EQ(w.loopEnd, 0);
    }
}

// The ending is compared without regard to case, must stand at the very end and must include the
// dot, which is why a bare "wav" still gets one.
TEST_F(SoundTest, SampleNamesGetWavOnlyWhenTheyLackIt) {
    EXPECT_EQ(sampleFileName("game"), "game.wav");
    EXPECT_EQ(sampleFileName("GAME.WAV"), "GAME.WAV");
    EXPECT_EQ(sampleFileName("intro.Wav"), "intro.Wav");
    EXPECT_EQ(sampleFileName("a.wav.bak"), "a.wav.bak.wav");
    EXPECT_EQ(sampleFileName("wav"), "wav.wav");

    // "GAME.WAV" in the settings opens the file of that name, not GAME.WAV.wav
    writeFile("GAME.WAV", wavFile(kRate, 16, 1, constant16(12345, 50)));
    std::strcpy(settings.gamewav, "GAME.WAV");
    ASSERT_TRUE(startSound());
    EXPECT_EQ(play(kSoundGame, 10)[0], 12345);
}

// A missing or broken sample silences its slot only: the start-up goes on.
TEST_F(SoundTest, ASampleThatCannotBeLoadedLeavesItsSlotSilent) {
    makeDir("nodata"); // no installed samples to fall back on
    setenv("TALVOREN_DATA", path("nodata").c_str(), 1);
    std::remove(path("window.wav").c_str());
    writeFile("error.wav", wavFile(kRate, 16, 2, "\x01\x02\x03\x04"));
    writeFile("startup.wav", wavFile(kRate, 16, 1, constant16(9000, 50)));
    ASSERT_TRUE(startSound());
    // A bad sample leaves the sound card setting alone, unlike a device that cannot be opened,
    // which resets it to 0.
    EXPECT_EQ(settings.soundcard, 1);
    for (int16_t x : play(kSoundWindow, 20))
        ASSERT_EQ(x, 0);
    for (int16_t x : play(kSoundError, 20))
        ASSERT_EQ(x, 0);
    EXPECT_EQ(play(kSoundStartup, 20)[0], 9000);
    std::string l = log();
    EXPECT_NE(l.find("Unable to load wav file window.wav"), std::string::npos) << l;
    EXPECT_NE(l.find("Unable to load wav file error.wav"), std::string::npos) << l;
    EXPECT_NE(l.find("stereo WAV file"), std::string::npos) << l;
    unsetenv("TALVOREN_DATA");
}

// A sample name longer than its 15 characters is not cut into another
// file's name: the log says what is wrong with it, the slot stays silent.
TEST_F(SoundTest, ASampleNameTooLongIsNamedAsGiven) {
    // The name has 16 characters and the file exists under it, so the silence below comes from the
    // length of the name and not from a missing file.
    writeFile("m16_22k_1000.wav", wavFile(kRate, 16, 1, constant16(7000, 50)));
    applySettingsLine("shutdownwav=m16_22k_1000.wav");
    EXPECT_STREQ(settings.shutdownwav, "m16_22k_1000.wa");
    ASSERT_TRUE(startSound());
    for (int16_t x : play(kSoundShutdown, 20))
        ASSERT_EQ(x, 0);
    std::string l = log();
    EXPECT_NE(l.find("Sample name m16_22k_1000.wav is longer than 15 characters\r\n"),
              std::string::npos)
        << l;
    EXPECT_EQ(l.find("Unable to load wav file"), std::string::npos) << l;
    stopSound();
    // a name that fits is taken as before
    applySettingsLine("shutdownwav=m16_22k.wav");
    // The full text is kept only for a value that was cut, and a later value that fits must clear
    // it, or the log would go on complaining about the old name.
    EXPECT_EQ(textBeforeCut(settings.shutdownwav), "");
}

// A cabinet without a sample of its own plays the one installed with the
// programs (the build tree's copy here).
TEST_F(SoundTest, AMissingSampleIsTakenFromTheInstalledData) {
    std::remove(path("window.wav").c_str());
    ASSERT_TRUE(startSound());
    std::vector<int16_t> out = play(kSoundWindow, 2000);
    // Not all of the values are zero, so something was heard.
    EXPECT_NE(std::count(out.begin(), out.end(), int16_t(0)), static_cast<long>(out.size()));
    EXPECT_EQ(log().find("Unable to load wav file window.wav"), std::string::npos);
}

TEST_F(SoundTest, ADeviceThatCannotBeOpenedResetsSoundcard) {
    settings.soundcard = 9;
    EXPECT_FALSE(startSound());
    EXPECT_EQ(settings.soundcard, 0);
    EXPECT_FALSE(aud::deviceOpen());
    // The failure above has reset this to 0, and with 0 startSound() would succeed without opening
    // anything.
    settings.soundcard = 1;
    settings.samplerate = 0;
    EXPECT_FALSE(startSound());
    EXPECT_EQ(settings.soundcard, 0);
    // no sound: playing does nothing
    playSoundEffect(kSoundStartup);
    EXPECT_TRUE(aud::voiceStopped(kSoundStartup));
}

TEST_F(SoundTest, SoundcardZeroOpensNothing) {
    settings.soundcard = 0;
    // Sound switched off is not a failure, so the start-up can go on.
    EXPECT_TRUE(startSound());
    EXPECT_FALSE(aud::deviceOpen());
    playSoundEffect(kSoundStartup);
    EXPECT_TRUE(aud::nullOutput().empty());
}

TEST_F(SoundTest, ShutdownWaitsForASampleToEnd) {
    writeFile("shutdown.wav", wavFile(kRate, 16, 1, constant16(1000, kRate / 2)));
    ASSERT_TRUE(startSound());
    playSoundEffect(kSoundShutdown);
    int64_t start = dos::clockTicks();
    stopSound();
    double waited = double(dos::clockTicks() - start) / dos::kClockRate;
    EXPECT_GE(waited, 0.5);
    EXPECT_LT(waited, 0.7);
    EXPECT_FALSE(aud::deviceOpen());
    // the whole sample was heard meanwhile
    const std::vector<int16_t>& out = aud::nullOutput();
    // kRate values are kRate / 2 stereo frames, the whole half second. The output can still be
    // read after the device has closed.
    ASSERT_GE(out.size(), static_cast<size_t>(kRate));
    EXPECT_EQ(out[2 * (kRate / 2 - 1)], 1000);
}

TEST_F(SoundTest, ShutdownGivesUpOnALongSampleAfterFiveSeconds) {
    writeFile("saver.wav", wavFile(8000, 8, 1, std::string(8000 * 60, '\xA0'))); // a minute
    ASSERT_TRUE(startSound());
    playSoundEffect(kSoundSaver);
    int64_t start = dos::clockTicks();
    stopSound();
    double waited = double(dos::clockTicks() - start) / dos::kClockRate;
    // The minute-long sample is cut off once the five seconds are up.
    EXPECT_NEAR(waited, 5.0, 0.1);
    EXPECT_FALSE(aud::deviceOpen());
}

TEST_F(SoundTest, WaitKeepsTheSoundGoingForWholeSeconds) {
    ASSERT_TRUE(startSound());
    int updates = soundUpdateCount;
    int64_t start = dos::clockTicks();
    waitSound(2);
    // Integer division drops a started second, so the wait may run slightly over two but not reach
    // three.
    EXPECT_EQ((dos::clockTicks() - start) / usableTicks(), 2);
    EXPECT_GT(soundUpdateCount, updates + 10);
    // about two seconds were mixed meanwhile
    EXPECT_NEAR(double(aud::nullOutput().size()) / 2 / kRate, 2.0, 0.05);
}

// Around a command the front-end runs itself the device is closed and
// opened again, with the samples as they are on disk then.
TEST_F(SoundTest, ClosedAndReopenedAroundACommand) {
    ASSERT_TRUE(startSound());
    closeSoundForCommand();
    EXPECT_FALSE(aud::deviceOpen());
    writeFile("window.wav", wavFile(kRate, 16, 1, constant16(-7000, 50)));
    reopenSoundAfterCommand();
    EXPECT_TRUE(aud::deviceOpen());
    // The blip loaded at the first start was positive, so -7000 shows that the file was read again
    // on reopening.
    EXPECT_EQ(play(kSoundWindow, 10)[0], -7000);
}

} // namespace
