// WAV files for the sound tests, made as a writer would: the "fmt " chunk,
// any chunks given, then the data.
#pragma once

#include <cstdint>
#include <string>

namespace tlvtest {

inline void putLe(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string wavFile(int rate, int bits, int channels, const std::string& data,
                           const std::string& chunksBefore = "", int formatTag = 1) {
    std::string body = "WAVEfmt ";
    putLe(body, 16, 4);
    putLe(body, static_cast<uint32_t>(formatTag), 2);
    putLe(body, static_cast<uint32_t>(channels), 2);
    putLe(body, static_cast<uint32_t>(rate), 4);
    putLe(body, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    putLe(body, static_cast<uint32_t>(channels * bits / 8), 2);
    putLe(body, static_cast<uint32_t>(bits), 2);
    body += chunksBefore;
    body += "data";
    putLe(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    putLe(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

} // namespace tlvtest
