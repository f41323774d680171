// The mixer and its outputs. One output stream at a time, opened at the rate
// the kit asks for (or 44100 Hz for a beep alone): SDL's default device, the
// null buffer or a WAV file. Voices, FM chip and speaker mix into it.
#include "platform/audio/audio.h"
#include "platform/audio/internal.h"
#include "platform/dos/dos.h"

#include <SDL.h>
#include <adplug/emuopl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace aud {

namespace detail {
std::mutex lock;
}

namespace {

using detail::lock;
using Steady = std::chrono::steady_clock;

constexpr int kBeepRate = 44100;
constexpr int kMaxFrequency = 1000000;
constexpr int kSpeakerLevel = 6000;
constexpr int kNullSeconds = 120;

struct SampleData {
    std::vector<int16_t> frames;
};

struct Voice {
    std::shared_ptr<const SampleData> sample;
    uint64_t position = 0; // frames, 32.32 fixed point
    int frequency = 0;
    int volume = kMaxVolume;
    int panning = kCentrePanning;
    bool playing = false;
    bool latencyPending = false;
};

// ---- state shared with the SDL callback (under `lock`) ----
std::vector<std::shared_ptr<SampleData>> samples;
Voice voices[kMaxVoices];
int voiceCount = 0;
int masterVolume = kMaxMasterVolume;
int speakerHz = 0;
uint32_t speakerPhase = 0;
std::unique_ptr<CEmuopl> opl;
int64_t oplQuietFrames = 0; // frames left to render after the last key went off
Steady::time_point playedAt;
double playLatency = -1;
std::vector<int32_t> accumulator;
std::vector<int16_t> oplBuffer;

// ---- the output (main thread only) ----
enum User { kKit = 1, kBeeper = 2 };
int users = 0;
int rate = 0;
OutputKind openKind = OutputKind::Null;
SDL_AudioDeviceID sdlDevice = 0;
int sdlFrames = 0;
std::vector<int16_t> nullBuffer;
std::FILE* wavFile = nullptr;
uint32_t wavDataBytes = 0;
double lastMixAt = 0;
double pendingFrames = 0;
bool exitHandlerSet = false;

int clampTo(int v, int lo, int hi) {
    return std::max(lo, std::min(hi, v));
}

bool anyKeyOn() {
    for (int c = 0; c < 9; ++c)
        if (detail::oplRegisters[0xB0 + c] & 0x20) return true;
    return false;
}

// ---- mixing (lock held) ----

void mixVoice(Voice& v, int32_t* acc, int frames, Steady::time_point mixStart) {
    if (!v.playing || !v.sample || v.frequency <= 0 || rate <= 0) return;
    const std::vector<int16_t>& s = v.sample->frames;
    const uint64_t n = s.size();
    if (v.latencyPending) {
        playLatency = std::chrono::duration<double>(mixStart - playedAt).count();
        v.latencyPending = false;
    }
    const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / static_cast<uint64_t>(rate);
    // gains in 1/256: centre is full on both sides
    int left = v.panning <= 128 ? 256 : (255 - v.panning) * 256 / 127;
    int right = v.panning >= 128 ? 256 : v.panning * 2;
    int32_t gainL = v.volume * left, gainR = v.volume * right; // up to 64 * 256
    uint64_t pos = v.position;
    for (int f = 0; f < frames; ++f) {
        uint64_t i = pos >> 32;
        if (i >= n) {
            v.playing = false;
            break;
        }
        int32_t a = s[i], b = i + 1 < n ? s[i + 1] : a;
        int64_t frac = static_cast<int64_t>((pos >> 16) & 0xFFFF);
        int32_t x = a + static_cast<int32_t>(((b - a) * frac) >> 16); // 17 bits by 16
        acc[2 * f] += (x * gainL) >> 14;
        acc[2 * f + 1] += (x * gainR) >> 14;
        pos += step;
    }
    v.position = pos;
}

void mixLocked(int16_t* out, int frames) {
    Steady::time_point start = Steady::now();
    accumulator.assign(static_cast<size_t>(frames) * 2, 0);
    int32_t* acc = accumulator.data();
    for (int i = 0; i < voiceCount; ++i)
        mixVoice(voices[i], acc, frames, start);
    for (int f = 0; f < 2 * frames; ++f)
        acc[f] = (acc[f] * masterVolume) >> 8;
    // the FM chip and the speaker are not behind the kit's master volume
    if (opl && (anyKeyOn() || oplQuietFrames > 0)) {
        oplBuffer.resize(static_cast<size_t>(frames));
        opl->update(oplBuffer.data(), frames);
        for (int f = 0; f < frames; ++f) {
            acc[2 * f] += oplBuffer[f];
            acc[2 * f + 1] += oplBuffer[f];
        }
        if (!anyKeyOn()) oplQuietFrames -= frames;
    }
    if (speakerHz > 0 && rate > 0) {
        uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(speakerHz) << 32) / rate);
        for (int f = 0; f < frames; ++f) {
            int32_t x = (speakerPhase & 0x80000000u) ? -kSpeakerLevel : kSpeakerLevel;
            acc[2 * f] += x;
            acc[2 * f + 1] += x;
            speakerPhase += step;
        }
    }
    for (int f = 0; f < 2 * frames; ++f)
        out[f] = static_cast<int16_t>(clampTo(acc[f], -32768, 32767));
}

void sdlCallback(void*, Uint8* stream, int len) {
    std::lock_guard<std::mutex> hold(lock);
    mixLocked(reinterpret_cast<int16_t*>(stream), len / 4);
}

// ---- the FM emulator ----

void makeOpl() {
    std::lock_guard<std::mutex> hold(lock);
    opl = std::make_unique<CEmuopl>(rate, true, false);
    opl->settype(Copl::TYPE_OPL2);
    opl->init();
    for (int r = 0; r < 256; ++r)
        if (r != 0x04 && detail::oplRegisters[r] != 0) opl->write(r, detail::oplRegisters[r]);
    oplQuietFrames = 0;
}

// ---- the WAV output ----

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string wavPath() {
    const char* v = std::getenv("TALVOREN_AUDIO");
    return v && std::strncmp(v, "wav:", 4) == 0 ? std::string(v + 4) : std::string();
}

// A file that already holds a recording of this form is continued, so one
// file follows a whole cycle of the front-end and each reopening of the sound.
bool openWav(std::string& why) {
    std::string path = wavPath();
    if (path.empty()) {
        why = "TALVOREN_AUDIO=wav: names no file";
        return false;
    }
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    h[20] = 1; // PCM
    h[22] = 2; // stereo
    put32(h + 24, static_cast<uint32_t>(rate));
    put32(h + 28, static_cast<uint32_t>(rate) * 4);
    h[32] = 4;
    h[34] = 16;
    std::memcpy(h + 36, "data", 4);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    wavDataBytes = 0;
    if (f) {
        uint8_t old[44];
        bool same = std::fread(old, 1, 44, f) == 44 && std::memcmp(old, h, 4) == 0 &&
                    std::memcmp(old + 8, h + 8, 28) == 0 && std::memcmp(old + 36, "data", 4) == 0;
        if (same && std::fseek(f, 0, SEEK_END) == 0) {
            long end = std::ftell(f);
            wavDataBytes = static_cast<uint32_t>(std::max(0L, end - 44) & ~3L);
            std::fseek(f, 44 + static_cast<long>(wavDataBytes), SEEK_SET);
            wavFile = f;
            return true;
        }
        std::fclose(f);
    }
    f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    std::fwrite(h, 1, 44, f);
    std::fflush(f);
    wavFile = f;
    return true;
}

void writeWav(const int16_t* frames, int count) {
    // a WAV file ends at 4 GB: past that the recording stops
    constexpr uint32_t kMaxData = 0xFFFFFFFFu - 36 - 4 * 65536;
    if (!wavFile || count <= 0 || wavDataBytes > kMaxData - static_cast<uint32_t>(count) * 4)
        return;
    uint8_t bytes[4096];
    size_t at = 0;
    for (int i = 0; i < count * 2; ++i) {
        uint16_t v = static_cast<uint16_t>(frames[i]);
        bytes[at++] = static_cast<uint8_t>(v);
        bytes[at++] = static_cast<uint8_t>(v >> 8);
        if (at == sizeof bytes || i == count * 2 - 1) {
            std::fwrite(bytes, 1, at, wavFile);
            at = 0;
        }
    }
    wavDataBytes += static_cast<uint32_t>(count) * 4;
    // the sizes stay true after every write: a killed program leaves a file
    // that plays
    uint8_t size[4];
    long end = std::ftell(wavFile);
    put32(size, wavDataBytes + 36);
    std::fseek(wavFile, 4, SEEK_SET);
    std::fwrite(size, 1, 4, wavFile);
    put32(size, wavDataBytes);
    std::fseek(wavFile, 40, SEEK_SET);
    std::fwrite(size, 1, 4, wavFile);
    std::fseek(wavFile, end, SEEK_SET);
    std::fflush(wavFile);
}

// ---- the stream ----

void emitSome(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    {
        std::lock_guard<std::mutex> hold(lock);
        mixLocked(out.data(), frames);
    }
    if (openKind == OutputKind::Wav) {
        writeWav(out.data(), frames);
        return;
    }
    nullBuffer.insert(nullBuffer.end(), out.begin(), out.end());
    // trimmed now and then, not at every update: the copy costs
    size_t keep = static_cast<size_t>(kNullSeconds) * rate * 2;
    if (nullBuffer.size() > 2 * keep)
        nullBuffer.erase(nullBuffer.begin(), nullBuffer.end() - static_cast<long>(keep));
}

// A second at a time; after a long stretch without updates (a command the
// menu ran) the last 10 seconds are mixed and the time before is let go.
void emitFrames(int frames) {
    frames = std::min(frames, 10 * rate);
    for (int done = 0; done < frames; done += rate)
        emitSome(std::min(rate, frames - done));
}

void closeStream();

void closeAtExit() {
    closeStream();
}

bool openSdl(std::string& why) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // about 12 ms: a sample reaches the device within two of them (under
    // 40 ms); the callback is a thread of its own, so a busy pass of the
    // menu never starves it
    int frames = 128;
    while (frames < rate / 100)
        frames *= 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = sdlCallback;
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdlDevice == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO); // the next try looks for devices afresh
        return false;
    }
    sdlFrames = have.samples;
    if (!exitHandlerSet) {
        std::atexit(closeAtExit); // the callback thread stops before anything is torn down
        exitHandlerSet = true;
    }
    SDL_PauseAudioDevice(sdlDevice, 0);
    return true;
}

bool openStream(int wanted, std::string& why) {
    rate = wanted;
    openKind = outputKind();
    bool ok = true;
    if (openKind == OutputKind::Sdl)
        ok = openSdl(why);
    else if (openKind == OutputKind::Wav)
        ok = openWav(why);
    if (!ok) {
        rate = 0;
        return false;
    }
    lastMixAt = dos::clockSeconds();
    pendingFrames = 0;
    makeOpl();
    return true;
}

void closeStream() {
    if (rate == 0) return;
    if (sdlDevice != 0) {
        SDL_CloseAudioDevice(sdlDevice); // waits for the callback; never under the lock
        sdlDevice = 0;
        sdlFrames = 0;
    }
    if (wavFile) {
        std::fclose(wavFile);
        wavFile = nullptr;
    }
    std::lock_guard<std::mutex> hold(lock);
    opl.reset();
    rate = 0;
}

bool acquire(User user, int wanted, std::string& why) {
    if (rate != 0 && wanted != 0 && wanted != rate) closeStream(); // the kit's rate wins
    if (rate == 0 && !openStream(wanted ? wanted : kBeepRate, why)) return false;
    users |= user;
    return true;
}

void release(User user) {
    users &= ~user;
    if (users == 0) closeStream();
}

} // namespace

// ---- the kit ----

bool openDevice(int device, int wanted, std::string& why) {
    if (device < 1 || device > 7) {
        why = "no sound device " + std::to_string(device);
        return false;
    }
    if (wanted < 4000 || wanted > 192000) {
        why = "sample rate " + std::to_string(wanted) + " Hz is not one a device plays";
        return false;
    }
    return acquire(kKit, wanted, why);
}

void closeDevice() {
    closeVoices();
    release(kKit);
}

bool deviceOpen() {
    return (users & kKit) != 0;
}

int createSample(const void* data, size_t bytes, int bits) {
    if (bits != 8 && bits != 16) return -1;
    auto s = std::make_shared<SampleData>();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bits == 8) {
        s->frames.resize(bytes);
        for (size_t i = 0; i < bytes; ++i)
            s->frames[i] = static_cast<int16_t>(static_cast<int8_t>(p[i]) * 256);
    } else {
        s->frames.resize(bytes / 2);
        for (size_t i = 0; i < bytes / 2; ++i)
            s->frames[i] = static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8);
    }
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < samples.size(); ++i)
        if (!samples[i]) {
            samples[i] = std::move(s);
            return static_cast<int>(i);
        }
    samples.push_back(std::move(s));
    return static_cast<int>(samples.size() - 1);
}

void destroySample(int sample) {
    std::lock_guard<std::mutex> hold(lock);
    // a voice still playing it keeps its own reference to the end
    if (sample >= 0 && static_cast<size_t>(sample) < samples.size()) samples[sample].reset();
}

bool openVoices(int count) {
    if (count < 0 || count > kMaxVoices) return false;
    std::lock_guard<std::mutex> hold(lock);
    voiceCount = count;
    for (Voice& v : voices)
        v = Voice();
    return true;
}

void closeVoices() {
    std::lock_guard<std::mutex> hold(lock);
    for (Voice& v : voices)
        v = Voice();
    voiceCount = 0;
}

namespace {
template <typename F> void withVoice(int voice, F f) {
    std::lock_guard<std::mutex> hold(lock);
    if (voice >= 0 && voice < voiceCount) f(voices[voice]);
}
} // namespace

void setVoiceVolume(int voice, int volume) {
    withVoice(voice, [&](Voice& v) { v.volume = clampTo(volume, 0, kMaxVolume); });
}

void setVoicePanning(int voice, int panning) {
    withVoice(voice, [&](Voice& v) { v.panning = clampTo(panning, 0, 255); });
}

void setVoiceFrequency(int voice, int hz) {
    withVoice(voice, [&](Voice& v) { v.frequency = clampTo(hz, 0, kMaxFrequency); });
}

void playVoice(int voice, int sample) {
    update(); // what was due before the start is mixed without it
    withVoice(voice, [&](Voice& v) {
        if (sample < 0 || static_cast<size_t>(sample) >= samples.size() || !samples[sample]) return;
        v.sample = samples[sample];
        v.position = 0;
        v.playing = true;
        v.latencyPending = true;
        playedAt = Steady::now();
        playLatency = -1;
    });
}

void stopVoice(int voice) {
    update();
    withVoice(voice, [](Voice& v) { v.playing = false; });
}

bool voiceStopped(int voice) {
    bool stopped = true;
    withVoice(voice, [&](Voice& v) { stopped = !v.playing; });
    return stopped;
}

void setMasterVolume(int volume) {
    std::lock_guard<std::mutex> hold(lock);
    masterVolume = clampTo(volume, 0, kMaxMasterVolume);
}

void update() {
    if (rate == 0 || openKind == OutputKind::Sdl) return;
    double now = dos::clockSeconds();
    pendingFrames += (now - lastMixAt) * rate;
    lastMixAt = now;
    int frames = static_cast<int>(pendingFrames);
    pendingFrames -= frames;
    emitFrames(frames);
}

// ---- FM and speaker ----

void detail::oplEmulatorWrite(int reg, int value) {
    if (opl) opl->write(reg, value);
    if (reg >= 0xB0 && reg <= 0xB8) oplQuietFrames = static_cast<int64_t>(rate) * 5; // release tail
}

void detail::beeperNeedsOutput() {
    static bool tried = false;
    if ((users & kBeeper) || tried) return;
    tried = true; // once: without a device every beep would try again
    std::string why;
    acquire(kBeeper, 0, why); // no device: the beep is silent, its time still passes
}

void speakerOn(int hz) {
    detail::beeperNeedsOutput();
    update();
    std::lock_guard<std::mutex> hold(lock);
    speakerHz = clampTo(hz, 0, 20000);
    speakerPhase = 0;
}

void speakerOff() {
    update();
    std::lock_guard<std::mutex> hold(lock);
    speakerHz = 0;
}

// ---- the output ----

OutputKind outputKind(std::string* problem) {
    const char* v = std::getenv("TALVOREN_AUDIO");
    if (!v || !*v || strcasecmp(v, "sdl") == 0) return OutputKind::Sdl;
    if (strcasecmp(v, "null") == 0) return OutputKind::Null;
    if (std::strncmp(v, "wav:", 4) == 0) return OutputKind::Wav;
    if (problem) *problem = std::string("TALVOREN_AUDIO=") + v + " is not null, wav:FILE or sdl";
    return OutputKind::Sdl;
}

int outputRate() {
    return rate;
}

bool probeSdlDevice(std::string& what) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        what = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kBeepRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        what = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_CloseAudioDevice(dev);
    what = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "SDL";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

const std::vector<int16_t>& nullOutput() {
    return nullBuffer;
}

void clearNullOutput() {
    nullBuffer.clear();
}

void mixFrames(int frames) {
    if (rate == 0 || openKind == OutputKind::Sdl) return;
    lastMixAt = dos::clockSeconds();
    pendingFrames = 0;
    emitFrames(frames);
}

void mixInto(int16_t* out, int frames) {
    std::lock_guard<std::mutex> hold(lock);
    mixLocked(out, frames);
}

int sdlBufferFrames() {
    return sdlFrames;
}

double playToMixSeconds() {
    std::lock_guard<std::mutex> hold(lock);
    return playLatency;
}

} // namespace aud
