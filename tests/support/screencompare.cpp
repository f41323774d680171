// tlv_screencompare ROOT.xwd FRAME.png: the X screen (a root window dump of
// xwd) shows the menu's frame whole, at the largest whole factor that fits,
// centred, with black around it. Prints what differs; exit code 0 when it
// matches, 1 when not, 2 on a file that cannot be read.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pixels stand row by row, (x, y) at y * width + x. Both readers leave the top byte 0, so two
// pixels can be compared as whole numbers.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB
};

// The caller makes sure that four bytes are there. The cast to unsigned char matters: a signed
// 0x80 would widen to 0xFFFFFF80 and spoil the higher bytes.
uint32_t be32(const std::string& s, size_t at) {
    auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(s[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The number of zero bits below the mask: 0xFF0000 gives 16. An empty mask gives 0 instead of
// looping forever.
int shiftOf(uint32_t mask) {
    int n = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// A ZPixmap of 24 or 32 bits a pixel, as xwd writes a true-colour screen.
bool readXwd(const char* path, Image& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Covers the header fields read below, the last of which ends at byte 80. A file that cannot
    // be opened leaves the string empty and ends here too.
    if (s.size() < 100) return why = "too short", false;
    uint32_t headerSize = be32(s, 0), format = be32(s, 8), width = be32(s, 16),
             height = be32(s, 20), byteOrder = be32(s, 28), bpp = be32(s, 44),
             bytesPerLine = be32(s, 48), red = be32(s, 56), green = be32(s, 60), blue = be32(s, 64),
             colours = be32(s, 76);
    // 7 is the version of the dump format and 2 means ZPixmap. The size limits keep width and
    // height within int.
    if (be32(s, 4) != 7 || format != 2 || (bpp != 32 && bpp != 24) || width > 16384 ||
        height > 16384)
        return why = "not a true-colour ZPixmap dump", false;
    // The pixels come after the header and a colour map of 12 bytes an entry.
    size_t data = size_t(headerSize) + size_t(colours) * 12;
    if (s.size() < data + size_t(bytesPerLine) * height) return why = "cut short", false;
    out.width = int(width);
    out.height = int(height);
    out.rgb.resize(size_t(width) * height);
    int rs = shiftOf(red), gs = shiftOf(green), bs = shiftOf(blue);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + data +
                                     size_t(y) * bytesPerLine + size_t(x) * (bpp / 8);
            // Byte order 0 puts the lowest byte first: 33 22 11 00 becomes 0x00112233.
            uint32_t v = 0;
            for (uint32_t i = 0; i < bpp / 8; ++i)
                v |= uint32_t(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bpp / 8 - 1 - i));
            out.rgb[size_t(y) * width + x] =
                ((v & red) >> rs) << 16 | ((v & green) >> gs) << 8 | ((v & blue) >> bs);
        }
    return true;
}

bool readPng(const char* path, Image& out, std::string& why) {
    png_image image{};
    // libpng wants the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return why = image.message, false;
    // Set between the two calls, so that libpng converts whatever the file holds to three bytes a
    // pixel; the buffer size below depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr))
        return why = image.message, false;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(size_t(out.width) * out.height);
    for (size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = uint32_t(px[i * 3]) << 16 | uint32_t(px[i * 3 + 1]) << 8 | px[i * 3 + 2];
    return true;
}

} // namespace

// Goes over the pixels of the screen, not of the frame, so that the border is checked as well.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tlv_screencompare ROOT.xwd FRAME.png\n");
        return 2;
    }
    Image screen, frame;
    std::string why;
    // Stops at the first file that fails, so the reason printed is that file's.
    if (!readXwd(argv[1], screen, why) || !readPng(argv[2], frame, why)) {
        std::fprintf(stderr, "tlv_screencompare: %s\n", why.c_str());
        return 2;
    }
    // Whole division: a 320x200 frame on 1024x768 gives min(3, 3) = 3.
    int n = std::min(screen.width / frame.width, screen.height / frame.height);
    if (n < 1) {
        std::printf("the screen %dx%d is smaller than the frame\n", screen.width, screen.height);
        return 1;
    }
    // In the same example the picture is 960x600 and starts at 32, 84.
    int x0 = (screen.width - frame.width * n) / 2, y0 = (screen.height - frame.height * n) / 2;
    long wrong = 0, outside = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            uint32_t got = screen.rgb[size_t(y) * screen.width + x];
            // Division rounds towards zero, so x = 31 with x0 = 32 also gives column 0. That is
            // why the test below compares x and y with the corner as well.
            int fx = (x - x0) / n, fy = (y - y0) / n;
            bool inside = x >= x0 && y >= y0 && fx < frame.width && fy < frame.height;
            uint32_t want = inside ? frame.rgb[size_t(fy) * frame.width + fx] : 0;
            if (got == want) continue;
            (inside ? wrong : outside)++;
            // Rows are scanned from the top, so this is the leftmost difference of the highest row
            // that has one.
            if (firstX < 0) firstX = x, firstY = y;
        }
    std::printf("screen %dx%d, frame %dx%d at factor %d at +%d+%d: %ld pixels differ inside, "
                "%ld outside",
                screen.width, screen.height, frame.width, frame.height, n, x0, y0, wrong, outside);
    if (firstX >= 0) std::printf(" (the first at %d,%d)", firstX, firstY);
    std::printf("\n");
    return wrong || outside ? 1 : 0;
}
