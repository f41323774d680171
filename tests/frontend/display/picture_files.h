// Picture files for the tests, written here byte by byte (PCX) or with
// libpng (PNG), so that each test shows the picture it reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tlvtest {

// A PCX file: header (Xmin, Ymin 0 and Xmax, Ymax from the size; a size of
// 0 or less gives Xmin 5 and Xmax below it), the data as given, then "\x0C"
// and the palette when one is given.
std::string makePcx(int bitsPerPixel, int planes, int width, int height, int bytesPerLine,
                    const std::string& data, const std::string& palette,
                    const std::string& palette16 = std::string(48, 0));

struct PngLayout {
    int width = 1, height = 1;
    int colorType = 3; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    int filter = -1; // 0-4 one filter for every row; -1 libpng's choice
    // palette pictures: entry i is (i, 255 - i, 128)
    int paletteSize = 0;
    std::vector<uint8_t> indices;
    // the others: one RGBA a pixel (grey takes red as its level)
    std::vector<std::array<uint8_t, 4>> rgba;
    // grey and RGB: a tRNS chunk keying this colour (grey: its first value)
    bool keyed = false;
    std::array<uint16_t, 3> key = {};
};
std::string makePng(const PngLayout& layout);

} // namespace tlvtest
