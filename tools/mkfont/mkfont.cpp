// Writes talvoren.fnt: the lens table of the savers, the 23 colour pictures
// drawn in pictures.txt, and the four fonts in code page 437 order, taken
// from the system's console and X fonts through their Unicode tables.
//
//   mkfont OUT PICTURES GLYPHS8 SMALL.bdf VGA8 VGA14 VGA16 FILL14 FILL16
//
// VGA8/14/16 are console fonts (PSF 1 or 2, gzip'ed or not); FILL14/16 are
// console fonts of the same heights that supply the glyphs the VGA fonts
// lack; GLYPHS8 holds our own 8x8 drawings for what no 8-line font has.
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Unicode of each code page 437 byte (0: an empty glyph).
const uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Other code points fonts use for the same picture.
const std::map<uint16_t, std::vector<uint16_t>> kAlternatives = {
    {0x25BA, {0x25B6}}, {0x25C4, {0x25C0}},         {0x00DF, {0x03B2}}, {0x00B5, {0x03BC}},
    {0x03B5, {0x2208}}, {0x2219, {0x00B7, 0x2022}}, {0x00A0, {0x0020}}, {0x03A9, {0x2126}}};

// One font: for each code point, its rows (one byte per row, MSB leftmost).
struct Font {
    int height = 0;
    std::map<uint32_t, std::vector<uint8_t>> glyphs;
};

bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return n == 0;
}

// PSF 1 and PSF 2 console fonts with their Unicode tables.
bool readPsf(const std::string& path, Font& font) {
    std::vector<uint8_t> d;
    if (!readAll(path, d) || d.size() < 4) return false;
    auto le32 = [&](size_t o) {
        return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 |
               uint32_t(d[o + 3]) << 24;
    };
    uint32_t count, size, header, height, width = 8;
    bool v2 = d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86;
    if (d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        size = height = d[3];
        header = 4;
        if (!(d[2] & 2)) return false;
    } else if (v2 && d.size() >= 32) {
        header = le32(8);
        if (!(le32(12) & 1)) return false;
        count = le32(16);
        size = le32(20);
        height = le32(24);
        width = le32(28);
    } else {
        return false;
    }
    if (width != 8 || size != height || header + size_t(count) * size > d.size()) return false;
    font.height = static_cast<int>(height);
    size_t p = header + size_t(count) * size;
    for (uint32_t g = 0; g < count && p < d.size(); ++g) {
        std::vector<uint8_t> rows(d.begin() + header + size_t(g) * size,
                                  d.begin() + header + size_t(g + 1) * size);
        bool inSequence = false;
        while (p < d.size()) {
            uint32_t cp;
            if (!v2) {
                if (p + 1 >= d.size()) return false;
                cp = d[p] | d[p + 1] << 8;
                p += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) inSequence = true;
            } else {
                uint8_t b = d[p];
                if (b == 0xFF) {
                    ++p;
                    break;
                }
                if (b == 0xFE) {
                    ++p;
                    inSequence = true;
                    continue;
                }
                int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
                cp = more == 0 ? b : b & (0x3F >> more);
                ++p;
                for (int i = 0; i < more && p < d.size(); ++i)
                    cp = cp << 6 | (d[p++] & 0x3F);
            }
            if (!inSequence && cp != 0xFFFE && !font.glyphs.count(cp)) font.glyphs[cp] = rows;
        }
    }
    return true;
}

// A BDF font (as pcf2bdf writes it) into cells of `cellHeight` rows.
bool readBdf(const std::string& path, int cellHeight, Font& font) {
    std::ifstream in(path);
    if (!in) return false;
    font.height = cellHeight;
    int ascent = cellHeight - 1, encoding = -1, bw = 0, bh = 0, bx = 0, by = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "FONT_ASCENT") {
            ls >> ascent;
        } else if (key == "ENCODING") {
            ls >> encoding;
        } else if (key == "BBX") {
            ls >> bw >> bh >> bx >> by;
        } else if (key == "BITMAP") {
            std::vector<uint8_t> rows(cellHeight, 0);
            int top = ascent - (bh + by);
            for (int r = 0; r < bh && std::getline(in, line); ++r) {
                unsigned long bits = std::stoul(line.substr(0, 2), nullptr, 16);
                int y = top + r;
                if (y >= 0 && y < cellHeight && bx >= 0) rows[y] = uint8_t(bits >> bx);
            }
            if (encoding >= 0 && bw + bx <= 6) font.glyphs[uint32_t(encoding)] = rows;
        }
    }
    return !font.glyphs.empty();
}

// Our own 8x8 drawings: "U+XXXX" lines, each followed by 8 rows of "#" and ".".
bool readDrawn(const std::string& path, Font& font) {
    std::ifstream in(path);
    if (!in) return false;
    font.height = 8;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("U+", 0) != 0) continue;
        uint32_t cp = uint32_t(std::stoul(line.substr(2, 4), nullptr, 16));
        std::vector<uint8_t> rows(8, 0);
        for (int r = 0; r < 8 && std::getline(in, line); ++r)
            for (int c = 0; c < 8 && c < int(line.size()); ++c)
                if (line[c] == '#') rows[r] |= uint8_t(0x80 >> c);
        font.glyphs[cp] = rows;
    }
    return true;
}

bool blank(const std::vector<uint8_t>& rows) {
    for (uint8_t r : rows)
        if (r) return false;
    return true;
}

// Only the blanks may be blank: some fonts map a code point they cannot draw
// to an empty bitmap (the 14-line VGA font does so for U+00B6), and then the
// next font must be asked.
bool drawsNothing(uint16_t cp, const std::vector<uint8_t>& rows) {
    return cp != 0x0020 && cp != 0x00A0 && blank(rows);
}

const std::vector<uint8_t>* find(const Font& f, uint16_t cp) {
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end() && !drawsNothing(cp, it->second)) return &it->second;
    auto alt = kAlternatives.find(cp);
    if (alt != kAlternatives.end())
        for (uint16_t a : alt->second)
            if ((it = f.glyphs.find(a)) != f.glyphs.end() && !drawsNothing(cp, it->second))
                return &it->second;
    return nullptr;
}

// The rows a glyph keeps in a block of `rows` rows.
using RowPick = std::vector<uint8_t> (*)(int code, const std::vector<uint8_t>& glyph, int rows);

std::vector<uint8_t> topRows(int, const std::vector<uint8_t>& glyph, int rows) {
    std::vector<uint8_t> out(size_t(rows), 0);
    for (int r = 0; r < rows && r < int(glyph.size()); ++r)
        out[size_t(r)] = glyph[size_t(r)];
    return out;
}

// The 8x12 font from the 14-line font. Rows 1-12 keep every glyph on one
// baseline. A glyph that reaches row 13 (descenders, "_") with row 0 free
// gives up row 12 instead, so its foot stays and its body does not move;
// lines and blocks (B0h-DFh) keep rows 1-12, so they still join.
std::vector<uint8_t> rowsOf14(int code, const std::vector<uint8_t>& glyph, int rows) {
    std::vector<uint8_t> out(glyph.begin() + 1, glyph.begin() + 1 + rows);
    bool lineOrBlock = code >= 0xB0 && code <= 0xDF;
    if (!lineOrBlock && glyph[13] && !glyph[0]) out[size_t(rows) - 1] = glyph[13];
    return out;
}

// 256 glyphs of `rows` rows each, in code page 437 order. A glyph that no
// font has, or that ends up empty, fails the whole block (empty result).
std::vector<uint8_t> block(const char* name, int rows, const std::vector<const Font*>& fonts,
                           RowPick pick = topRows) {
    std::vector<uint8_t> out(256 * size_t(rows), 0);
    std::string missing, empty;
    for (int c = 1; c < 256; ++c) {
        const std::vector<uint8_t>* g = nullptr;
        const Font* from = nullptr;
        for (const Font* f : fonts)
            if ((g = find(*f, kCp437[c]))) {
                from = f;
                break;
            }
        char hex[8];
        std::snprintf(hex, sizeof hex, " %02X", c);
        if (!g || int(g->size()) != from->height) {
            missing += hex;
            continue;
        }
        std::vector<uint8_t> kept = pick(c, *g, rows);
        if (drawsNothing(kCp437[c], kept)) empty += hex;
        std::copy(kept.begin(), kept.end(), out.begin() + ptrdiff_t(c) * rows);
    }
    if (!missing.empty()) std::fprintf(stderr, "mkfont: %s lacks%s\n", name, missing.c_str());
    if (!empty.empty())
        std::fprintf(stderr, "mkfont: %s draws nothing for%s\n", name, empty.c_str());
    if (!missing.empty() || !empty.empty()) out.clear();
    return out;
}

// A magnifying lens over a 100 x 100 block: each position shows the pixel of
// the block that a glass sphere would put there.
std::vector<uint8_t> lensTable() {
    std::vector<uint8_t> out;
    const double radius = 48.0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            double dx = x - 49.5, dy = y - 49.5, r = std::sqrt(dx * dx + dy * dy);
            double scale = 1.0;
            if (r < radius) scale = 1.0 - 0.5 * std::sqrt(radius * radius - r * r) / radius;
            int sx = static_cast<int>(std::lround(49.5 + dx * scale));
            int sy = static_cast<int>(std::lround(49.5 + dy * scale));
            sx = sx < 0 ? 0 : sx > 99 ? 99 : sx;
            sy = sy < 0 ? 0 : sy > 99 ? 99 : sy;
            int v = sy * 100 + sx;
            out.push_back(uint8_t(v & 0xFF));
            out.push_back(uint8_t(v >> 8));
        }
    return out;
}

// 23 pictures of 8 rows of 8 hexadecimal colour slots; "#" lines are comments.
bool readPictures(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.size() < 8) return false;
        for (int c = 0; c < 8; ++c) {
            char ch = line[c];
            int v = std::isxdigit(static_cast<unsigned char>(ch))
                        ? std::stoi(std::string(1, ch), nullptr, 16)
                        : -1;
            if (v < 0) return false;
            out.push_back(uint8_t(v));
        }
    }
    return out.size() == 23 * 64;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: mkfont OUT PICTURES GLYPHS8 SMALL.bdf VGA8 VGA14 VGA16 "
                             "FILL14 FILL16\n");
        return 2;
    }
    Font drawn, small, vga8, vga14, vga16, fill14, fill16;
    std::vector<uint8_t> pictures;
    if (!readPictures(argv[2], pictures)) {
        std::fprintf(stderr, "mkfont: %s: not 23 pictures of 8 x 8 colour slots\n", argv[2]);
        return 1;
    }
    struct {
        bool ok;
        const char* path;
    } inputs[] = {{readDrawn(argv[3], drawn), argv[3]}, {readBdf(argv[4], 8, small), argv[4]},
                  {readPsf(argv[5], vga8), argv[5]},    {readPsf(argv[6], vga14), argv[6]},
                  {readPsf(argv[7], vga16), argv[7]},   {readPsf(argv[8], fill14), argv[8]},
                  {readPsf(argv[9], fill16), argv[9]}};
    for (auto& i : inputs)
        if (!i.ok) {
            std::fprintf(stderr, "mkfont: cannot read the font %s\n", i.path);
            return 1;
        }
    if (vga8.height != 8 || vga14.height != 14 || vga16.height != 16 || fill14.height != 14 ||
        fill16.height != 16) {
        std::fprintf(stderr, "mkfont: a console font has the wrong height\n");
        return 1;
    }
    std::vector<uint8_t> out = lensTable();
    out.insert(out.end(), pictures.begin(), pictures.end());
    // the small font is drawn 6 pixels apart: lines and blocks reach the
    // sixth column so that they join
    std::vector<uint8_t> smallBlock = block("the small font", 8, {&small, &drawn});
    for (int c = 0xB0; c <= 0xDF && !smallBlock.empty(); ++c)
        for (int r = 0; r < 8; ++r)
            if (smallBlock[size_t(c) * 8 + r] & 0x08) smallBlock[size_t(c) * 8 + r] |= 0x04;
    for (const auto& b : {smallBlock, block("the 8x8 font", 8, {&vga8, &drawn}),
                          block("the 8x12 font", 12, {&vga14, &fill14}, rowsOf14),
                          block("the 8x16 font", 16, {&vga16, &fill16})}) {
        if (b.empty()) return 1;
        out.insert(out.end(), b.begin(), b.end());
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "mkfont: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
