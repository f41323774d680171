// The audio kit: a 12-voice mixer of our own over SDL2 audio, the FM chip
// at 388h/389h and the PC speaker, all mixed into one output. The output is
// chosen by TALVOREN_AUDIO: unset (or "sdl") the default SDL device, "null"
// a buffer that tests read, "wav:FILE" a WAV file written as it plays.
//
// SDL mixes in its callback, a thread of its own: voices, the FM chip and the
// speaker are shared with it under one lock. Everything else is the
// program's one thread; the null and WAV outputs mix at update().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aud {

constexpr int kMaxVoices = 12;
constexpr int kMaxVolume = 64;
constexpr int kMaxMasterVolume = 256;
constexpr int kCentrePanning = 128;

// ---- the kit ------------------------------------------------------------

// Opens the output for the samples at `rate` Hz (device numbers 1-7 all
// mean the default device). False, with the reason, when it cannot be had.
bool openDevice(int device, int rate, std::string& why);
void closeDevice();
bool deviceOpen();

// Sample data: `bits` 8 (signed bytes) or 16 (signed little-endian words),
// mono. The kit keeps its own copy. A handle >= 0, or -1.
int createSample(const void* data, size_t bytes, int bits);
void destroySample(int sample);

// Voices 0 to count-1 (at most 12).
bool openVoices(int count);
void closeVoices();
void setVoiceVolume(int voice, int volume);   // 0-64
void setVoicePanning(int voice, int panning); // 0 left, 128 centre, 255 right
void setVoiceFrequency(int voice, int hz);    // resampled, linear interpolation
void playVoice(int voice, int sample);        // from the start
void stopVoice(int voice);
bool voiceStopped(int voice);
void setMasterVolume(int volume); // 0-256

// The kit's mixing update. The SDL output mixes in its own thread, so here
// it is only a checkpoint; the null and WAV outputs mix the time since the
// last update.
void update();

// ---- FM chip and PC speaker ----------------------------------------------

// The OPL2 register interface: 388h index and status, 389h data. The chip's
// sound comes from an OPL emulator, its status register and two timers from
// a model of ours. A chip that is absent reads FFh and ignores writes.
void outPort(int port, int value);
int inPort(int port);
void setFmChipPresent(bool present); // present unless turned off
bool fmChipPresent();

// The PC speaker as a square wave.
void speakerOn(int hz);
void speakerOff();

// ---- the output ------------------------------------------------------------

// What TALVOREN_AUDIO asks for; `problem` names a value that is not understood
// (the SDL device is used then).
enum class OutputKind { Sdl, Null, Wav };
OutputKind outputKind(std::string* problem = nullptr);
// The output's rate while it is open, else 0.
int outputRate();
// Tries the default SDL device without keeping it: its name, or why not.
bool probeSdlDevice(std::string& what);

// The null output: what was mixed, interleaved stereo 16-bit frames (two
// minutes at least, four at most).
const std::vector<int16_t>& nullOutput();
void clearNullOutput();
// Mixes this many frames now (null and WAV outputs), whatever the clock says.
void mixFrames(int frames);

// The mixing itself, for the benchmark: `frames` stereo frames into `out`.
void mixInto(int16_t* out, int frames);
// The SDL device's buffer in frames while it is open (0 otherwise), and the
// seconds from the last playVoice to the start of the callback that first
// mixed it (negative until one has).
int sdlBufferFrames();
double playToMixSeconds();

} // namespace aud
