// PCX pictures of a cabinet's directories: any bytes are read without a
// crash or a read outside the file, the line or the target; and the screen
// shot's own runs read back to the frame they were made from.
#include "tests/fuzz/fuzz_pictures.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    tlvfuzz::PictureCase c = tlvfuzz::pictureCase(data, size);
    std::string file(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                     size - std::min<size_t>(size, 2));
    loadPcxBytes(file, c.target);
    for (int i = 0; i < 768; ++i)
        tlvfuzz::check(surface.picturePalette[i] < 64, "palette components are 6-bit");

    // the input as a frame of 16 x n: encoded as the shot does, read back 1:1
    size_t n = std::min<size_t>(file.size() / 16, 64);
    if (n == 0) return 0;
    const uint8_t* frame = reinterpret_cast<const uint8_t*>(file.data());
    uint8_t header[128] = {};
    header[0] = 0x0A, header[1] = 5, header[2] = 1, header[3] = 8;
    header[8] = 15, header[10] = uint8_t(n - 1), header[65] = 1, header[66] = 16;
    std::string shot(reinterpret_cast<const char*>(header), 128);
    shot += encodePcxRuns(frame, 16 * n);
    std::vector<uint8_t> back(16 * n, 0xEE);
    settings.scaletofit = 1;
    settings.rotatepic = 1;
    tlvfuzz::check(loadPcxBytes(shot, PictureTarget{back.data(), 16, int(n)}), "the shot loads");
    tlvfuzz::check(std::memcmp(back.data(), frame, 16 * n) == 0, "the shot reads back");
    return 0;
}
