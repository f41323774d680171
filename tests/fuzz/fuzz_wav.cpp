// The WAV reader of the samples: whatever the file holds, what it hands on
// is the file's own data, bounded by it, in a form the kit plays; and the
// kit mixes it at whatever rate the file claims.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = false;
    if (!opened) {
        tlvfuzz::cabinet();
        dos::useTestClock(2026, 6, 1, 12, 0, 0); // only what is asked for is mixed
        setenv("TALVOREN_AUDIO", "null", 1);
        std::string why;
        tlvfuzz::check(aud::openDevice(1, 22050, why), "the null output opens", why);
        tlvfuzz::check(aud::openVoices(12), "twelve voices");
        opened = true;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    WavSample w;
    if (!parseWav(bytes, w)) return 0;
    tlvfuzz::check(w.bits == 8 || w.bits == 16, "8 or 16 bits");
    tlvfuzz::check(w.length == static_cast<int>(w.data.size()), "the length is the data's");
    tlvfuzz::check(w.data.size() + 44 <= size,
                   "no more data than the file holds after its headers");
    tlvfuzz::check(w.bits == 8 || w.data.size() % 2 == 0, "whole 16-bit samples");
    std::string raw(w.data.begin(), w.data.end());
    if (w.bits == 8)
        for (char& c : raw)
            c = static_cast<char>(static_cast<uint8_t>(c) + 128);
    // the data chunk may come before "fmt ": its body starts at byte 20 at the earliest
    tlvfuzz::check(bytes.find(raw, 20) != std::string::npos, "the data comes from the file");
    tlvfuzz::check(w.rate >= 0, "a rate is not negative");

    int handle = aud::createSample(w.data.data(), w.data.size(), w.bits);
    tlvfuzz::check(handle >= 0, "the kit takes the sample");
    aud::playVoice(0, handle);
    aud::setVoiceFrequency(0, voiceFrequencyFor(w.rate, 100));
    aud::mixFrames(64);
    aud::destroySample(handle); // the voice keeps what it plays
    aud::mixFrames(64);
    aud::stopVoice(0);
    aud::clearNullOutput();
    return 0;
}
