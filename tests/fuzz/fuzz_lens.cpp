// The lens table of "talvoren.fnt": whatever the file holds, every entry
// reads inside the 100 x 100 block, and lenses anywhere on or off a frame
// (the last bytes place them) read and write only the frame.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/display/surface.h"
#include "frontend/savers/effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("talvoren.fnt", bytes);
    bool read = loadLensTable("talvoren.fnt");
    tlvfuzz::check(read == (size >= 2 * kLensPixels), "read exactly when the table is whole");
    for (int j = 0; j < kLensPixels; ++j)
        tlvfuzz::check(lensTable[j] < kLensPixels, "an entry reads inside the block");
    surface.width = 320;
    surface.height = 200;
    surface.size = 64000;
    surface.frame.assign(64000, 7);
    static Lens lenses[2];
    for (int i = 0; i < 2; ++i) {
        size_t at = size >= 8 ? size - 8 + 4 * size_t(i) : 0;
        auto word = [&](size_t k) {
            return at + k + 1 < size ? int(int8_t(data[at + k])) * 4 + data[at + k + 1] % 4 : 0;
        };
        lenses[i].x = word(0);
        lenses[i].y = word(2);
    }
    std::vector<uint8_t> before = surface.frame;
    drawLenses(lenses, 2);
    undrawAndMoveLenses(lenses, 2);
    tlvfuzz::check(surface.frame == before, "the lenses put the frame back");
    return 0;
}
