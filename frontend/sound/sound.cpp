/*
 * Plays up to six short WAV samples through the audio kit, with slot and voice sharing one number.
 * startSound opens the device, turns each configured file into a Slot by way of readWavFile,
 * parseWav and aud::createSample, and opens the voices last. playSoundEffect then needs just the
 * slot and the present volume and pitch settings. stopSound takes it all down again, and `started`
 * ties the two together, so an effect asked for before a start or after a stop is dropped. The
 * waiting loops keep calling updateSound and pumpInput so that mixing and input go on.
 */
#include "frontend/sound/sound.h"

#include "frontend/input/pump.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

int soundUpdateCount = 0;

namespace {

// A sample a menu plays is short; a file past this is taken for a mistake.
constexpr size_t kMaxWavFile = 64u << 20;

// The slot owns its handle: freeSlots destroys it. The rate is kept because the pitch is worked
// out from it at every play.
struct Slot {
    int handle = -1; // the kit's sample, -1 when the slot is silent
    int length = 0, rate = 0, bits = 0;
};
Slot slots[kSoundSlots];
bool started = false;

// Gives a pointer into the settings, not a copy. The table must follow the order of SoundEffect,
// as must those of the volume and the pitch, and the slot must be 0 to 5 because it is not checked
// here.
char* sampleSetting(int slot) {
    Settings& s = settings;
    char* names[kSoundSlots] = {s.startupwav, s.shutdownwav, s.windowwav,
                                s.errorwav,   s.saverwav,    s.gamewav};
    return names[slot];
}

int volumeSetting(int slot) {
    const Settings& s = settings;
    const int32_t v[kSoundSlots] = {s.startupvol, s.shutdownvol, s.windowvol,
                                    s.errorvol,   s.savervol,    s.gamevol};
    return v[slot];
}

int pitchSetting(int slot) {
    const Settings& s = settings;
    const int32_t v[kSoundSlots] = {s.startupfreq, s.shutdownfreq, s.windowfreq,
                                    s.errorfreq,   s.saverfreq,    s.gamefreq};
    return v[slot];
}

// The caller makes sure that four bytes are there. The top byte is widened before its shift, since
// 128 or more shifted by 24 does not fit an int. The bytes 44 AC 00 00 (hex) give 44100.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
int le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

int invalid() {
    logMessage(1, "File not a valid WAV file");
    return 0;
}

void freeSlots() {
    for (Slot& s : slots) {
        // Setting the slot back to handle -1 afterwards means a second call destroys nothing
        // twice.
        if (s.handle >= 0) aud::destroySample(s.handle);
        s = Slot();
    }
}

} // namespace

// ---- the values handed to the kit ----

int masterVolumeFor(int soundvol) {
    // The fraction is cut off: 15 gives 256, 8 gives 136 (from 136.5) and 0 gives 0.
    return static_cast<int>(soundvol * 256.0 / 15.0);
}

int voiceVolumeFor(int volume) {
    // Cut in the same way: 15 gives 64 and 8 gives 34.
    return static_cast<int>(volume * 64.0 / 15.0);
}

int voiceFrequencyFor(int rate, int pitch) {
    // Multiplied in 64 bits, and before the division, so neither a high rate nor the rounding
    // spoils the result: 22050 at pitch 25 gives 11025, at pitch 100 it gives 44100.
    return static_cast<int>(static_cast<int64_t>(rate) * pitch / 50);
}

// The ending is compared without regard to case: "BEEP.WAV" stays, "beep" becomes "beep.wav", and
// null or an empty name becomes ".wav".
std::string sampleFileName(const char* name) {
    std::string n = name ? name : "";
    bool has = n.size() >= 4;
    for (size_t i = 0; has && i < 4; ++i)
        has = std::tolower(static_cast<unsigned char>(n[n.size() - 4 + i])) == ".wav"[i];
    return has ? n : n + ".wav";
}

// ---- the WAV reader ----

int parseWav(const std::string& b, WavSample& out) {
    // Cleared first, so a failure leaves an empty sample and not the one read before.
    out = WavSample();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return invalid();
    // the chunks, each bounded by the file: "fmt " and "data" wherever they are
    size_t fmt = 0, fmtLength = 0, data = 0, dataLength = 0;
    bool haveFmt = false, haveData = false;
    // A chunk header is read only when its 8 bytes are inside the file; a shorter tail ends the
    // walk.
    for (size_t at = 12; at + 8 <= b.size();) {
        size_t length = le32(b, at + 4), body = at + 8;
        // A chunk that claims more than the file holds is cut to what is there: 1000 bytes claimed
        // with 600 left gives 600.
        size_t there = std::min(length, b.size() - body);
        if (b.compare(at, 4, "fmt ") == 0 && !haveFmt) {
            fmt = body;
            fmtLength = there;
            haveFmt = true;
        } else if (b.compare(at, 4, "data") == 0 && !haveData) {
            data = body;
            dataLength = there;
            haveData = true;
        }
        // Tested before the step, so `at` is not moved by a length that reaches past the end.
        if (length > b.size() - body) break; // the rest of the file is this chunk's
        // RIFF pads chunks to an even size: a length of 5 moves on by 6.
        at = body + length + (length & 1);
    }
    // The fields read below end at byte 16 of the chunk, with the bit depth at 14 and 15.
    if (!haveFmt || fmtLength < 16) return invalid();
    if (le16(b, fmt) != 1) {
        logMessage(1, "File is not in PCM format");
        return 0;
    }
    if (le16(b, fmt + 2) != 1) {
        logMessage(1, "File is a stereo WAV file, not supported by Talvoren");
        return 0;
    }
    int bits = le16(b, fmt + 14);
    if (bits != 8 && bits != 16) {
        logMessage(1, "Only 16bit and 8bit WAV files supported (WAV is %dbit)", bits);
        return 0;
    }
    if (!haveData) return invalid();
    // Half a 16-bit sample at the end is dropped: 1001 bytes become 1000.
    if (bits == 16) dataLength &= ~size_t(1);
    out.rate = static_cast<int>(std::min<uint32_t>(le32(b, fmt + 4), 0x7FFFFFFF));
    out.bits = bits;
    out.length = static_cast<int>(dataLength);
    out.data.assign(b.begin() + static_cast<long>(data),
                    b.begin() + static_cast<long>(data + dataLength));
    // 8-bit WAV data is unsigned with its middle at 128. Taking 128 off gives signed bytes: 128
    // becomes 0, 255 becomes 127 and 0 becomes -128.
    if (bits == 8)
        for (uint8_t& x : out.data)
            x = static_cast<uint8_t>(x - 128);
    return 1;
}

int readWavFile(const char* name, WavSample& out) {
    out = WavSample();
    dos::File* f = openOutsideFile(name, "rb", static_cast<long>(kMaxWavFile));
    if (!f) {
        logMessage(1, "%s: %s", name, dos::lastErrorText().c_str());
        return 0;
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    // The size is tested before a block is added, so `bytes` can pass the limit by at most one
    // buffer. That excess is what the test after the loop sees; a file of exactly the limit still
    // passes.
    while ((got = dos::fileRead(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxWavFile)
        bytes.append(buffer, got);
    dos::fileClose(f);
    if (bytes.size() > kMaxWavFile) {
        logMessage(1, "Unable to allocate wave");
        return 0;
    }
    return parseWav(bytes, out);
}

// ---- start, stop, play ----

bool soundStarted() {
    return started;
}

bool startSound() {
    // A restart must release the old handles before the slots are filled again.
    if (started) stopSound();
    std::string problem;
    static bool told = false;
    // The comma runs outputKind for its text first and then tests that text. `told` is static, so
    // restarts do not repeat the message.
    if (aud::outputKind(&problem), !problem.empty() && !told) {
        logMessage(1, "%s", problem.c_str());
        told = true;
    }
    // `started` stays false here, so stopSound has nothing to close later.
    if (settings.soundcard == 0) return true; // "Silence": nothing to open
    std::string why;
    if (!aud::openDevice(settings.soundcard, settings.samplerate, why)) {
        std::printf("Unable to initialise sound device\n(soundcard=%d , will be reset to 0)\n",
                    settings.soundcard);
        std::fflush(stdout);
        logMessage(1, "Sound device: %s", why.c_str());
        settings.soundcard = 0;
        return false;
    }
    for (int i = 0; i < kSoundSlots; ++i) {
        std::string given = textBeforeCut(sampleSetting(i));
        if (!given.empty()) {
            // the name kept is not the owner's file: say why it is not loaded
            std::printf("Sample name %s is longer than %d characters\n", given.c_str(),
                        int(sizeof settings.startupwav) - 1);
            std::fflush(stdout);
            logMessage(1, "Sample name %s is longer than %d characters", given.c_str(),
                       int(sizeof settings.startupwav) - 1);
            continue;
        }
        std::string name = sampleFileName(sampleSetting(i));
        // a cabinet without a sample of its own plays the installed one
        if (!plainFileOrLogged(name.c_str())) {
            std::string installed = dos::dataFile(name.c_str());
            if (!installed.empty()) name = installed;
        }
        WavSample w;
        // Stays -1 both when the file cannot be read and when the kit refuses the sample, so one
        // test below handles both.
        int handle = -1;
        if (readWavFile(name.c_str(), w)) {
            handle = aud::createSample(w.data.data(), w.data.size(), w.bits);
            if (handle < 0) logMessage(1, "Unable to allocate wave");
        }
        if (handle < 0) {
            // the slot stays silent; the start-up goes on
            std::printf("Unable to load wav file %s\n", name.c_str());
            std::fflush(stdout);
            logMessage(1, "Unable to load wav file %s", name.c_str());
            continue;
        }
        slots[i] = Slot{handle, w.length, w.rate, w.bits};
    }
    aud::openVoices(kSoundVoices);
    for (int v = 0; v < kSoundVoices; ++v) {
        aud::setVoiceVolume(v, aud::kMaxVolume);
        aud::setVoicePanning(v, aud::kCentrePanning);
    }
    aud::setMasterVolume(masterVolumeFor(settings.soundvol));
    started = true;
    return true;
}

// Voices are stopped and closed before the samples they may be using are destroyed, and the device
// is closed last.
void stopSound() {
    if (!started) return;
    int64_t start = dos::clockTicks();
    for (;;) {
        bool all = true;
        for (int v = 0; v < kSoundVoices && all; ++v)
            all = aud::voiceStopped(v);
        // The limit is five times the tick rate: at 100 ticks a second the wait is given up after
        // 500 ticks.
        if (all || dos::clockTicks() - start >= int64_t(5) * usableTicks()) break;
        updateSound();
        pumpInput();
        dos::waitClockChange();
    }
    for (int v = 0; v < kSoundVoices; ++v)
        aud::stopVoice(v);
    aud::closeVoices();
    freeSlots();
    aud::closeDevice();
    started = false;
}

void closeSoundForCommand() {
    stopSound();
}

void reopenSoundAfterCommand() {
    startSound(); // what it gives is not looked at: a failure has reset `soundcard`
}

void playSoundEffect(int effect) {
    // The range test protects the slots and the setting tables, which are indexed with `effect`
    // unchecked.
    if (settings.soundcard == 0 || !started || effect < 0 || effect >= kSoundSlots) return;
    const Slot& s = slots[effect];
    if (s.handle < 0) return;
    // Volumes and pitch are read at each play, so a changed setting is heard at the next effect
    // without a restart.
    aud::setMasterVolume(masterVolumeFor(settings.soundvol));
    aud::setVoiceVolume(effect, voiceVolumeFor(volumeSetting(effect)));
    int hz = voiceFrequencyFor(s.rate, pitchSetting(effect));
    // set before the start too: SDL's callback may mix between the two calls
    aud::setVoiceFrequency(effect, hz);
    aud::playVoice(effect, s.handle);
    aud::setVoiceFrequency(effect, hz);
    // at 0 Hz the voice would hold its place for ever and keep every
    // shutdown waiting its full 5 seconds
    if (hz <= 0) aud::stopVoice(effect);
}

void playWindowSound() {
    playSoundEffect(kSoundWindow);
}

void updateSound() {
    ++soundUpdateCount;
    aud::update();
}

void waitSound(int seconds) {
    bool sound = settings.soundcard != 0;
    int64_t start = dos::clockTicks();
    // Whole seconds by integer division: at 100 ticks a second, a wait of 2 ends at tick 200. Zero
    // or less returns at once.
    while ((dos::clockTicks() - start) / usableTicks() < seconds) {
        if (sound) updateSound();
        pumpInput();
        dos::waitClockChange();
    }
}
