// The last presented frame as a PNG file, 1:1, with its palette.
#include "platform/video/host.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vid {

namespace {

// Encodes the host's last frame as an 8-bit palette PNG. writeShot borrows pixels and colours
// through lastFrame, then has writePng stream them to a temporary file, which takes the final name
// only after writing and closing succeed.
bool writePng(FILE* f, const ShownFrame& frame) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in the calls below also frees both
    // structs and returns false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // endFrame has already widened the 6-bit DAC values, 63 to 255.
    for (int i = 0; i < 256; ++i)
        palette[i] = {frame.rgb[i * 3], frame.rgb[i * 3 + 1], frame.rgb[i * 3 + 2]};
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y)
        png_write_row(png, frame.pixels + size_t(y) * size_t(frame.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

int writeShot(const char* hostPath) {
    ShownFrame frame;
    if (!hostPath || !lastFrame(&frame)) return -1;
    // written beside the file and renamed, so a reader never sees half a picture
    std::string temp = std::string(hostPath) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return -1;
    bool ok = writePng(f, frame);
    // fclose stands first so the file is closed even after a failed write, and a failed final
    // flush counts too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), hostPath) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return 0;
}

} // namespace vid
