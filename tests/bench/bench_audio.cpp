// The mixer's cost and the delay from starting a sample to the device.
//   bench_audio
// 1. Twelve voices, each a 16-bit sample resampled at its own rate, mixed
//    for 60 seconds of 44.1 kHz stereo: CPU time as a share of one core.
// 2. Through SDL's device (the dummy driver where no device opens): the time
//    from playVoice to the start of the callback that mixes it, over 50
//    starts, and that plus one buffer, what the device has before the sound.
#include "platform/audio/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

std::vector<uint8_t> tone(int frames, double step) {
    std::vector<uint8_t> b;
    for (int i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(8000 * std::sin(i * step));
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    return b;
}

void playTwelve(int sample) {
    for (int v = 0; v < aud::kMaxVoices; ++v) {
        aud::setVoiceVolume(v, 40);
        aud::setVoicePanning(v, v * 20);
        aud::playVoice(v, sample);
        aud::setVoiceFrequency(v, 11025 + v * 3000);
    }
}

} // namespace

int main() {
    constexpr int kRate = 44100, kSeconds = 60, kBlock = 1024;
    setenv("TALVOREN_AUDIO", "null", 1);
    std::string why;
    if (!aud::openDevice(1, kRate, why) || !aud::openVoices(aud::kMaxVoices)) {
        std::fprintf(stderr, "bench_audio: %s\n", why.c_str());
        return 1;
    }
    std::vector<uint8_t> data = tone(kRate * 30, 0.05); // 30 s: long enough at every rate
    int sample = aud::createSample(data.data(), data.size(), 16);
    playTwelve(sample);
    std::vector<int16_t> out(kBlock * 2);
    double start = cpuSeconds();
    int replays = 0;
    for (int done = 0; done < kRate * kSeconds; done += kBlock) {
        aud::mixInto(out.data(), kBlock);
        if (aud::voiceStopped(0)) { // keep all twelve going
            playTwelve(sample);
            ++replays;
        }
    }
    double cpu = cpuSeconds() - start;
    std::printf("mixing 12 voices at %d Hz: %.3f s CPU for %d s of sound = %.3f %% of one core\n",
                kRate, cpu, kSeconds, 100 * cpu / kSeconds);
    aud::closeDevice();

    unsetenv("TALVOREN_AUDIO");
    const char* driver = "default";
    if (!aud::openDevice(1, kRate, why)) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        driver = "dummy (no audio device opened)";
        if (!aud::openDevice(1, kRate, why)) {
            std::fprintf(stderr, "bench_audio: no SDL audio: %s\n", why.c_str());
            return 1;
        }
    }
    aud::openVoices(aud::kMaxVoices);
    std::vector<uint8_t> blip = tone(2000, 0.1);
    int short1 = aud::createSample(blip.data(), blip.size(), 16);
    aud::setVoiceFrequency(0, kRate);
    double sum = 0, worst = 0;
    int n = 0;
    std::vector<double> all;
    // the device's first buffers come when it has started its stream
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 50; ++i) {
        // start at an arbitrary moment of the device's cycle
        std::this_thread::sleep_for(std::chrono::microseconds(7000 + 1931 * (i % 11)));
        aud::playVoice(0, short1);
        aud::setVoiceFrequency(0, kRate);
        double l = -1;
        for (int wait = 0; wait < 500 && (l = aud::playToMixSeconds()) < 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (l < 0) continue;
        sum += l;
        all.push_back(l);
        worst = std::max(worst, l);
        ++n;
    }
    double buffer = double(aud::sdlBufferFrames()) / kRate;
    std::printf("SDL driver %s, buffer %d frames (%.1f ms)\n", driver, aud::sdlBufferFrames(),
                buffer * 1000);
    std::sort(all.begin(), all.end());
    std::printf("play to mixed: mean %.1f ms, median %.1f ms, 90 %% %.1f ms, worst %.1f ms over "
                "%d starts\n",
                1000 * sum / n, 1000 * all[all.size() / 2], 1000 * all[all.size() * 9 / 10],
                1000 * worst, n);
    std::printf("play to the device (worst + one buffer): %.1f ms\n", 1000 * (worst + buffer));
    aud::closeDevice();
    return 0;
}
