/*
 * Builds small PCX and PNG files in memory for the picture tests and returns their bytes as
 * strings. The PCX side fills the 128-byte header by hand and appends the caller's data unchanged,
 * so a test can also describe a broken picture. The PNG side packs the layout's pixels into rows
 * and passes them to libpng, whose output goes through a write callback into the returned string.
 */
#include "tests/frontend/display/picture_files.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace tlvtest {

// The header fields are stored as given and the data is not run-encoded here: the caller supplies
// bytes that are already encoded, and may contradict the header on purpose.
std::string makePcx(int bits, int planes, int w, int h, int bpl, const std::string& data,
                    const std::string& palette, const std::string& palette16) {
    uint8_t hd[128] = {};
    hd[0] = 0x0A;
    hd[1] = 5;
    hd[2] = 1;
    hd[3] = uint8_t(bits);
    auto word = [&](int at, int v) {
        hd[at] = uint8_t(v & 0xFF);
        hd[at + 1] = uint8_t((v >> 8) & 0xFF);
    };
    // With a size of -1 and a minimum of 0 the maximum would be -2, stored as the large unsigned
    // word 0xFFFE. Starting from 5 gives a maximum of 3, which is plainly below the minimum.
    int xmin = w > 0 ? 0 : 5, ymin = h > 0 ? 0 : 5;
    word(4, xmin);
    word(6, ymin);
    word(8, xmin + w - 1);
    word(10, ymin + h - 1);
    // A shorter palette leaves the remaining header bytes 0; a longer one is cut at 48 bytes,
    // before the planes field at 65.
    std::memcpy(hd + 16, palette16.data(), std::min<size_t>(48, palette16.size()));
    hd[65] = uint8_t(planes);
    word(66, bpl);
    std::string out(reinterpret_cast<const char*>(hd), 128);
    out += data;
    if (!palette.empty()) out += char(0x0C) + palette;
    return out;
}

namespace {

void writeTo(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// The string needs no flushing, but a null pointer would select libpng's own flush, which takes
// the I/O pointer for a FILE.
void flushNothing(png_structp) {}

} // namespace

std::string makePng(const PngLayout& s) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, writeTo, flushNothing);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.filter >= 0) {
        static const int kFilters[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                        PNG_FILTER_AVG, PNG_FILTER_PAETH};
        png_set_filter(png, 0, kFilters[s.filter]);
    }
    // At least one entry is allocated, so the vector also has storage for pictures without a
    // palette.
    std::vector<png_color> pal(size_t(std::max(s.paletteSize, 1)));
    for (int i = 0; i < s.paletteSize; ++i)
        pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), 128};
    if (s.colorType == 3) png_set_PLTE(png, info, pal.data(), s.paletteSize);
    // Grey and RGB read different members of the key, so both are filled; the null list and count
    // 0 stand for the palette alphas, which these types do not have.
    if (s.keyed) {
        png_color_16 key{};
        key.red = s.key[0];
        key.green = s.key[1];
        key.blue = s.key[2];
        key.gray = s.key[0];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    int samples = s.colorType == 0   ? 1
                  : s.colorType == 2 ? 3
                  : s.colorType == 4 ? 2
                  : s.colorType == 6 ? 4
                                     : 1;
    // Rounded up to whole bytes: 5 pixels of 2 bits are 10 bits, (10 + 7) / 8 = 2 bytes.
    size_t rowBytes = (size_t(s.width) * size_t(samples) * size_t(s.depth) + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(size_t(s.height), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t>& r = rows[size_t(y)];
        for (int x = 0; x < s.width; ++x) {
            size_t i = size_t(y) * size_t(s.width) + size_t(x);
            if (s.colorType == 3) {
                int v = s.indices[i], per = 8 / s.depth;
                // The leftmost pixel takes the highest bits. At depth 2, pixel 1 is shifted by 8 -
                // 2 * 2 = 4, into bits 5 and 4.
                int shift = 8 - s.depth * (x % per + 1);
                r[size_t(x / per)] |= uint8_t(v << shift);
                continue;
            }
            const auto& p = s.rgba[i];
            uint8_t values[4] = {p[0], p[1], p[2], p[3]};
            // Grey with alpha has its alpha as the second sample, where RGBA has green.
            if (s.colorType == 0 || s.colorType == 4) values[1] = p[3];
            for (int c = 0; c < samples; ++c) {
                size_t at = (size_t(x) * size_t(samples) + size_t(c)) * size_t(s.depth / 8);
                if (s.depth == 16) {
                    // The byte is written twice, so 200 becomes 0xC8C8 and its high byte is again
                    // the 8-bit level.
                    r[at] = values[c];
                    r[at + 1] = values[c];
                } else {
                    r[at] = values[c];
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data()); // all passes of an interlaced one
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace tlvtest
