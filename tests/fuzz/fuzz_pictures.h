// What the picture targets share: the first two bytes of an input choose
// the placing (target size, scaling, turning), the rest is the file.
#pragma once

#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlvfuzz {

struct PictureCase {
    std::vector<uint8_t> pixels;
    PictureTarget target;
    bool fixCrcs = false;
};

inline PictureCase pictureCase(const uint8_t* data, size_t size) {
    static bool defaults = false;
    if (!defaults) {
        setDefaults();
        defaults = true;
    }
    PictureCase c;
    uint8_t options = size > 0 ? data[0] : 0, shape = size > 1 ? data[1] : 0;
    c.fixCrcs = options & 1;
    textGeometry.orientation = (options >> 1 & 3) % 3;
    settings.scaletofit = options >> 3 & 1;
    settings.rotatepic = options >> 4 & 1;
    settings.shotposition = kBaseShotposition + (options >> 5 & 3);
    static const int kSizes[8][2] = {{320, 200}, {640, 480}, {256, 256}, {1, 1},
                                     {3, 7},     {200, 320}, {17, 5},    {64, 64}};
    c.pixels.assign(size_t(kSizes[shape & 7][0]) * size_t(kSizes[shape & 7][1]), 0xEE);
    c.target = PictureTarget{c.pixels.data(), kSizes[shape & 7][0], kSizes[shape & 7][1]};
    return c;
}

} // namespace tlvfuzz
