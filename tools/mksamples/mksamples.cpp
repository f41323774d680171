// Makes the demo cabinet's six samples: short tones and sweeps as mono WAV
// files, some 8-bit and some 16-bit, at several rates, so the demo plays
// every kind the menu reads.
//   mksamples DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Tone {
    double from, to; // Hz, swept linearly
    double seconds;
};

// Keep bits at 8 or 16: render writes two bytes per sample for anything but 8, while the header
// repeats bits as given.
struct SampleFile {
    const char* name;
    int rate, bits;
    std::vector<Tone> tones; // one after the other
};

// Low byte first, as WAV requires, whatever the host's byte order; bits above the lowest 16 are
// dropped.
void put16(std::string& b, unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::string render(const SampleFile& f) {
    std::string data;
    constexpr double kPi = 3.14159265358979323846;
    for (const Tone& t : f.tones) {
        // Fractions of a sample are cut off: 0.15 s at 11025 Hz is 1653.75, so 1653 samples.
        int n = static_cast<int>(t.seconds * f.rate);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double at = static_cast<double>(i) / n;
            double hz = t.from + (t.to - t.from) * at;
            // Summing the phase step by step keeps the wave continuous while hz changes during a
            // sweep.
            phase += 2 * kPi * hz / f.rate;
            // quick attack, fading tail: no clicks at either end
            double env = std::min(1.0, i / (0.005 * f.rate)) * (1 - at) * (1 - at);
            // The 0.6 leaves headroom, so rounding can't overflow: 8-bit samples stay within 52 to
            // 204 around the unsigned midpoint 128, signed 16-bit ones within 19660 of zero.
            double x = 0.6 * env * std::sin(phase);
            if (f.bits == 8)
                data += static_cast<char>(static_cast<uint8_t>(std::lround(128 + 127 * x)));
            else
                put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * x))));
        }
    }
    std::string b = "RIFF";
    // Counts all that follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
    // chunk's header, then the samples.
    put32(b, static_cast<uint32_t>(36 + data.size()));
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, static_cast<uint32_t>(f.rate));
    // Bytes per second, e.g. 22050 * 16 / 8 = 44100; one channel, so no further factor.
    put32(b, static_cast<uint32_t>(f.rate * f.bits / 8));
    put16(b, static_cast<unsigned>(f.bits / 8));
    put16(b, static_cast<unsigned>(f.bits));
    b += "data";
    put32(b, static_cast<uint32_t>(data.size()));
    return b + data;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksamples DIR\n");
        return 2;
    }
    const std::vector<SampleFile> files = {
        {"startup.wav", 22050, 16, {{300, 900, 0.25}, {600, 1200, 0.35}}},
        {"shutdown.wav", 22050, 16, {{1200, 600, 0.35}, {900, 300, 0.35}}},
        {"window.wav", 22050, 8, {{880, 1100, 0.08}}},
        {"error.wav", 11025, 8, {{220, 220, 0.15}, {180, 180, 0.25}}},
        {"saver.wav", 44100, 16, {{660, 660, 0.15}, {880, 880, 0.15}, {1320, 1320, 0.3}}},
        {"game.wav",
         22050,
         8,
         {{440, 440, 0.1}, {554, 554, 0.1}, {659, 659, 0.1}, {880, 880, 0.2}}},
    };
    for (const SampleFile& f : files) {
        std::string path = std::string(argv[1]) + "/" + f.name;
        std::string bytes = render(f);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // fclose is checked too, since buffered bytes may fail to reach the disk only then. DIR
        // must already exist, as fopen creates no directories.
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "mksamples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
