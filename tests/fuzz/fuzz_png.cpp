// PNG pictures of a cabinet's directories (screen shots people download):
// any bytes fail cleanly or give a picture inside the target. With the
// first byte's bit 0 the chunk checksums are made right first, so that the
// fuzzer gets past them into the chunks themselves.
#include "tests/fuzz/fuzz_pictures.h"
#include "tests/fuzz/fuzz_support.h"

#include <zlib.h>

#include <string>

namespace {

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

void fixCrcs(std::string& s) {
    size_t at = 8;
    while (at + 12 <= s.size()) {
        uint32_t len = be32(s, at);
        if (len > s.size() - at - 12) break;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(s.data() + at + 4), uInt(len + 4));
        size_t c = at + 8 + len;
        for (int i = 0; i < 4; ++i)
            s[c + size_t(i)] = char(crc >> (24 - 8 * i));
        at = c + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    tlvfuzz::PictureCase c = tlvfuzz::pictureCase(data, size);
    std::string file(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                     size - std::min<size_t>(size, 2));
    if (c.fixCrcs) fixCrcs(file);
    if (loadPngBytes(file, "fuzz.png", c.target)) {
        // the background and the colours used: never more than 256 entries
        for (int i = 0; i < 768; ++i)
            tlvfuzz::check(surface.picturePalette[i] < 64, "palette components are 6-bit");
    }
    return 0;
}
