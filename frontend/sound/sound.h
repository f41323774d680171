// Sound effects: the six samples through the audio kit, and beeps through
// the FM chip or the PC speaker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SoundEffect : int {
    kSoundStartup = 0,
    kSoundShutdown = 1,
    kSoundWindow = 2,
    kSoundError = 3,
    kSoundSaver = 4,
    kSoundGame = 5
};
constexpr int kSoundSlots = 6;
constexpr int kSoundVoices = 12;

// Plays the slot's sample on its own voice; nothing when `soundcard` is 0.
void playSoundEffect(int effect);
// The sample of a window opening.
void playWindowSound();

// Opens the device, loads the six samples and opens the voices. False only
// when the device cannot be opened: then the console says so and
// `soundcard` becomes 0. A sample that cannot be loaded leaves its slot
// silent. With `soundcard` 0 nothing is opened.
bool startSound();
// Waits (at most 5 seconds, the input pump going) for playing samples, then
// closes voices and device and frees the samples.
void stopSound();
// Around a command the front-end runs itself: the sound is stopped before
// and started again after, whatever that start gives.
void closeSoundForCommand();
void reopenSoundAfterCommand();
bool soundStarted();
// The audio kit's mixing update, which long loops call so samples keep
// playing. Counted, so a test can see that a loop keeps it going.
void updateSound();
extern int soundUpdateCount;
// Waits that many whole seconds, keeping the sound and the input going.
void waitSound(int seconds);

// ---- the values handed to the kit ----
int masterVolumeFor(int soundvol);          // 0-15 -> 0-256
int voiceVolumeFor(int volume);             // 0-15 -> 0-64
int voiceFrequencyFor(int rate, int pitch); // pitch 50 = the file's own rate
// A sample setting's file name: ".wav" is added unless the name ends in it.
std::string sampleFileName(const char* name);

// ---- the WAV reader ----
struct WavSample {
    std::vector<uint8_t> data; // 8-bit data already signed
    int length = 0;            // bytes
    int rate = 0;
    int bits = 0;
    int loopStart = 0, loopEnd = 0;
};
// 1 on success, 0 on failure (the reason goes to the log at level 1).
int readWavFile(const char* name, WavSample& out);
// The same over bytes in memory.
int parseWav(const std::string& bytes, WavSample& out);

// ---- beeps (the FM chip or the PC speaker) ----
// FM-present flag: set by detectFm when the chip answered.
extern bool fmPresent;
bool detectFm();
void setUpFm();
// Channels 1-9.
void fmSetFrequency(int channel, int fnumber);
void fmSetBlock(int channel, int block);
void fmKeyOn(int channel);
void fmKeyOff(int channel);
// The shadow of a channel's key-on/block/F-number register, for tests.
int fmKeyRegisterShadow(int channel);
// Beeps count times (100 ms on, 100 ms off).
void beep(int count);
