/*
 * Turns PCX and PNG files into 8-bit palette pixels in a target buffer, and writes the current
 * frame out as a PCX screen shot. A load reads the whole file into memory, checks its header,
 * decodes it to rows of palette indices and feeds these to a Placer, which scales and positions
 * them; finish() then turns the result if the screen is turned, and newPicture() stores the
 * palette with 6-bit components. Refusals come before the Placer is built, so a refused file
 * leaves the old pixels and palette alone. The PNG path keeps its buffers in statics and the PCX
 * path its header in a global, so loads must not overlap.
 */
#include "frontend/display/pictures.h"

#include "frontend/display/surface.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/dos/dos.h"
#include "platform/video/vga.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// Holds the header of the last PCX that had 128 bytes and a usable target, even if its format was
// then refused.
uint8_t pcxHeader[128];

// The pointer goes straight into surface.backdrop, so it is good only until that vector is
// resized. When the layer does not have exactly surface.size bytes, the target is returned as
// constructed.
PictureTarget backdropTarget() {
    PictureTarget t;
    if (surface.backdrop.size() == size_t(surface.size) && surface.size > 0) {
        t.pixels = surface.backdrop.data();
        t.width = surface.width;
        t.height = surface.height;
    }
    return t;
}

// Gives the percentage at which a picture of pw by ph fits a target of tw by th. The first guess
// comes from the side with the larger difference in pixels, not in proportion, so the search below
// may have to lower it. A picture more than 100 times the target can end at 0, and the Placer then
// draws only the background.
int pictureScale(int64_t pw, int64_t ph, int64_t tw, int64_t th, bool scaleToFit) {
    if (pw <= 0 || ph <= 0 || tw <= 0 || th <= 0) return 100;
    int64_t dx = pw - tw, dy = ph - th, p;
    bool enlarge = false;
    if (dx > 0 || dy > 0) {
        p = dx > dy ? tw * 100 / pw : th * 100 / ph;
    } else if (!scaleToFit) {
        return 100;
    } else {
        p = dx < dy ? tw * 100 / pw : th * 100 / ph;
        enlarge = true;
    }
    int steps = 0;
    // Both sides are tested because the guess looked at one. 1000x300 on 800x150 differs by 200
    // and 150, so the width gives 80; 300 lines at 80% are 240, and p falls until 50 gives 150.
    while (p > 0 && (pw * p / 100 > tw || ph * p / 100 > th)) {
        --p;
        // a large picture takes a long search: the samples play on meanwhile
        if (settings.soundcard != 0 && ++steps % 200 == 0) updateSound();
    }
    if (enlarge && p < 100) p = 100;
    return int(p);
}

namespace {

// A long decoding lets the samples play on: every 200 lines.
void soundEvery200(int64_t lines) {
    if (settings.soundcard != 0 && lines % 200 == 0) updateSound();
}

// Takes the source lines of a picture one by one and writes them into the
// target (or a turned scratch target), scaled by the accumulator rule; the
// turn to the screen comes at the end.
class Placer {
  public:
    // Clears the buffer and works out the scale and the first row's position. The target must have
    // passed usableTarget(), since the fill does not test the pointer.
    Placer(const PictureTarget& target, int64_t pw, int64_t ph, uint8_t clear)
        : out_(target), pw_(pw), ph_(ph) {
        // For a turned screen the layout is done with width and height exchanged, in a scratch
        // buffer that finish() copies across.
        turned_ = isYes(settings.rotatepic) && textGeometry.orientation != 0;
        tw_ = turned_ ? target.height : target.width;
        th_ = turned_ ? target.width : target.height;
        size_ = tw_ * th_;
        if (turned_) {
            scratch_.assign(size_t(size_), clear);
            buf_ = scratch_.data();
        } else {
            buf_ = target.pixels;
            std::fill(buf_, buf_ + size_, clear);
        }
        bool fit = isYes(settings.scaletofit);
        p_ = pictureScale(pw, ph, tw_, th_, fit);
        if (p_ == 100) {
            // A scale of 100 means the picture fits on both sides, so these differences are not
            // negative. 100x50 on 320x200 is centred at 75 * 320 + 110 = 24110; top right would be
            // 220.
            offset_ = ((th_ - ph) / 2) * tw_ + (tw_ - pw) / 2;
            // The position setting counts only without scaletofit; otherwise the picture stays
            // centred.
            if (!fit) {
                switch (usableOption(settings.shotposition, kBaseShotposition, 4)) {
                case 1: // top right
                    offset_ = tw_ - pw;
                    break;
                case 2: // bottom right
                    offset_ = (tw_ - pw) + (th_ - ph) * tw_;
                    break;
                case 3: // middle right
                    offset_ = ((th_ - ph) / 2) * tw_ + (tw_ - pw);
                    break;
                default:
                    break;
                }
            }
        } else {
            // Without scaletofit, a picture that is too tall but not too wide loses rows and keeps
            // its full width. 300x400 on 320x200 gets p_ = 50, 200 rows of 300 pixels, and starts
            // at column 10.
            scaleColumns_ = tw_ < pw || (pw < tw_ && fit);
            length_ = scaleColumns_ ? pw * p_ / 100 : pw;
            int64_t rows = ph * p_ / 100;
            offset_ = (std::max<int64_t>(th_ - rows, 0) / 2) * tw_ +
                      std::max<int64_t>(tw_ - length_, 0) / 2;
        }
        offset_ = std::max<int64_t>(offset_, 0);
    }

    // One source line of pw pixels; false when no more are wanted.
    bool line(const uint8_t* row) {
        // Hands over the next source line, which may be written to no row, one or several. The
        // caller can stop at the first false: either the source lines are used up or the buffer is
        // full.
        if (lines_ >= ph_ || offset_ >= size_ || !buf_) return false;
        ++lines_;
        soundEvery200(lines_);
        if (p_ == 100) {
            put(row, pw_);
            offset_ += tw_;
        } else {
            // Each source line adds p_, and every full 100 writes one row. At 50 the second,
            // fourth and so on are written; at 250 the first line gives two rows and leaves 50, so
            // the second gives three.
            accumulator_ += p_;
            while (accumulator_ >= 100 && offset_ < size_) {
                accumulator_ -= 100;
                if (scaleColumns_)
                    putScaled(row);
                else
                    put(row, pw_);
                offset_ += tw_;
            }
        }
        return lines_ < ph_ && offset_ < size_;
    }

    // The turned target onto the screen.
    void finish() {
        // Must follow the last line(): a turned picture is in the scratch buffer until now, and
        // the target has not even been cleared.
        if (!turned_) return;
        int w = out_.width, h = out_.height;
        for (int i = 0; i < th_; ++i)     // rows of the turned target
            for (int j = 0; j < tw_; ++j) // its columns
            {
                uint8_t v = scratch_[size_t(i) * size_t(tw_) + size_t(j)];
                // Orientation 1 puts the picture's top row in the left column and its left edge at
                // the bottom, a quarter turn counterclockwise. Other values put the top row in the
                // right column, a clockwise turn.
                if (textGeometry.orientation == 1)
                    out_.pixels[size_t(h - 1 - j) * size_t(w) + size_t(i)] = v;
                else
                    out_.pixels[size_t(j) * size_t(w) + size_t(w - 1 - i)] = v;
            }
    }

  private:
    // Clips at the end of the buffer, not of the row. That is enough because it is used only when
    // the picture is no wider than the target.
    void put(const uint8_t* row, int64_t n) {
        n = std::min(n, size_ - offset_);
        if (n > 0) std::memcpy(buf_ + offset_, row, size_t(n));
    }
    // Applies the rule of line() to the columns: at 50% a row of four pixels keeps the second and
    // the fourth. Limiting `end` to length_ keeps the output inside its own row.
    void putScaled(const uint8_t* row) {
        int64_t at = offset_, end = std::min(offset_ + length_, size_);
        int acc = 0;
        for (int64_t k = 0; k < pw_ && at < end; ++k) {
            acc += p_;
            while (acc >= 100 && at < end) {
                acc -= 100;
                buf_[at++] = row[k];
            }
        }
    }

    PictureTarget out_;
    int64_t pw_, ph_, tw_ = 0, th_ = 0, size_ = 0;
    bool turned_ = false, scaleColumns_ = false;
    std::vector<uint8_t> scratch_;
    // Points into scratch_ or into the target, so a copied Placer would still write to the scratch
    // buffer of the first.
    uint8_t* buf_ = nullptr;
    int p_ = 100, accumulator_ = 0;
    // offset_ is the index in buf_ where the next row begins, and moves on by tw_ for each row
    // written.
    int64_t offset_ = 0, length_ = 0, lines_ = 0;
};

bool usableTarget(const PictureTarget& t) {
    return t.pixels && t.width > 0 && t.height > 0;
}

// Expects components of 0 to 63. Both loaders call it last, once the pixels are in place.
void newPicture(const uint8_t palette[768]) {
    std::memcpy(surface.picturePalette, palette, 768);
    surface.pictureFitted = false;
}

// ---- PCX ----

int word(const uint8_t* h, int at) {
    // Reads a 16-bit value with its low byte first.
    return h[at] | h[at + 1] << 8;
}

constexpr int kPcxMaxBytesPerLine = 32768;

} // namespace

// True only when the whole file was read. After a short read `bytes` has its full size but
// incomplete contents, so the result has to be tested before it is used.
bool readPictureFile(const char* name, std::string& bytes) {
    bytes.clear();
    dos::File* f = openOutsideFile(name, "rb", kPictureMaxFileBytes);
    if (!f) return false;
    long length = dos::fileLength(f);
    bool ok = length >= 0 && length <= kPictureMaxFileBytes;
    if (ok) {
        bytes.resize(size_t(length));
        ok = dos::fileRead(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    dos::fileClose(f);
    return ok;
}

// Decodes 256 colours (8 bits, one plane), 16 colours (1 bit, four planes) or monochrome (1 bit,
// one plane). If the data ends early the load still succeeds, with the lines completed so far
// drawn and the rest left at colour 0.
bool loadPcxBytes(const std::string& bytes, const PictureTarget& target) {
    if (bytes.size() < 128 || !usableTarget(target)) return false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::memcpy(pcxHeader, data, 128);
    const uint8_t* h = pcxHeader;
    int bits = h[3], planes = h[65];
    enum { k256, k16, kMono } kind;
    if (bits == 8 && planes == 1)
        kind = k256;
    else if (bits == 1 && planes == 4)
        kind = k16;
    else if (bits == 1 && planes == 1)
        kind = kMono;
    else
        return false;
    int xmin = word(h, 4), ymin = word(h, 6), xmax = word(h, 8), ymax = word(h, 10);
    int bpl = word(h, 66);
    if (xmax < xmin || ymax < ymin) return false;
    // The corners are inclusive: 0 to 319 is 320 pixels.
    int64_t pw = xmax - xmin + 1, ph = ymax - ymin + 1;
    // the line as the file lays it out must hold the picture's width
    int64_t lineBits = int64_t(bpl) * (kind == k256 ? 1 : 8);
    // lineBits counts pixels: a byte holds one in the 256-colour format and eight in the others,
    // so 80 bytes per line serve a width of up to 640. Larger bpl values are fine, as take() skips
    // the padding.
    if (bpl == 0 || bpl > kPcxMaxBytesPerLine || lineBits < pw) return false;

    uint8_t palette[768] = {};
    if (kind == k256) {
        // The palette is taken from the last 768 bytes of the file; a file too short for one gets
        // an all-black palette. Dividing by 4 brings 0..255 down to 0..63.
        if (bytes.size() >= 128 + 768)
            for (int i = 0; i < 768; ++i)
                palette[i] = data[bytes.size() - 768 + size_t(i)] / 4;
    } else if (kind == k16) {
        // The 16 header colours go to entries 16 to 31, matching the 16 that complete() adds to
        // each pixel. Entry 0 stays black for the area around the picture.
        for (int i = 0; i < 48; ++i)
            palette[48 + i] = h[16 + i] / 4;
    } else {
        std::memcpy(palette, vid::kDefaultVgaPalette.data(), 48);
    }

    Placer placer(target, pw, ph, 0);
    std::vector<uint8_t> line(size_t(pw), 0);
    int64_t at = 0; // bytes of the current plane line
    int plane = 0;
    bool more = true;
    // Runs when a picture line is whole, for 16 colours after its fourth plane. The buffer must go
    // back to zero because take() only sets bits in the 1-bit formats and would otherwise mix two
    // lines.
    auto complete = [&]() {
        if (kind == k16)
            for (uint8_t& v : line)
                v = uint8_t(16 | v);
        more = placer.line(line.data());
        std::fill(line.begin(), line.end(), 0);
        at = 0;
        plane = 0;
    };
    // Takes one unpacked byte. Bytes past the picture's width are not stored but still count
    // towards bpl, or the following lines would shift.
    auto take = [&](uint8_t b) {
        if (kind == k256) {
            if (at < pw) line[size_t(at)] = b;
            if (++at == bpl) complete();
            return;
        }
        // The highest bit is the leftmost pixel. With a width of 100, byte 12 covers pixels 96 to
        // 103 and only the first four are used. Plane 0 gives bit 0 of the colour, so planes 0 and
        // 2 together make 5, stored as 21.
        int64_t x = at * 8;
        for (int bit = 7; bit >= 0; --bit, ++x) {
            if (x >= pw) break;
            if (!(b >> bit & 1)) continue;
            if (kind == kMono)
                line[size_t(x)] = 15;
            else
                line[size_t(x)] |= uint8_t(1 << plane);
        }
        if (++at < bpl) return;
        if (kind == kMono || ++plane == 4) {
            complete();
        } else {
            at = 0;
        }
    };
    size_t i = 128, end = bytes.size();
    // A normal file still has its palette ahead when the picture is done; `more` ends the loop
    // after the last line, before those bytes are taken for pixels.
    while (more && i < end) {
        uint8_t b = data[i++];
        // The low six bits are a count for the byte that follows: C5 07 is five times 7. A pixel
        // byte of 0xC0 or more must therefore be stored as a pair itself.
        if (b >= 0xC0) {
            if (i >= end) break;
            uint8_t v = data[i++];
            // a run carries on into the next line (the screen shot writes such runs)
            for (int n = b - 0xC0; n > 0 && more; --n)
                take(v);
        } else {
            take(b);
        }
    }
    placer.finish();
    newPicture(palette);
    return true;
}

bool loadPcx(const char* name, const PictureTarget& target) {
    if (!name || !*name) return false;
    std::string bytes;
    if (!readPictureFile(name, bytes)) return false;
    return loadPcxBytes(bytes, target);
}

bool loadPcx(const char* name) {
    return loadPcx(name, backdropTarget());
}

// ---- PNG ----

namespace {

// The casts come before the shifts because a byte of 0x80 or more moved up by 24 would not fit a
// signed int.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The state shared by libpng's read and error callbacks. `data` is borrowed from the caller's
// string, and `jump` is valid only while decodePng() is running.
struct PngReader {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    char error[200] = "";
    std::jmp_buf jump;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // `at` never passes `size`, so the subtraction cannot wrap. png_error() does not return, which
    // keeps the copy below inside the file.
    if (n > r->size - r->at) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

// libpng requires that an error handler does not return. The message is copied first, cut to 199
// characters, so that loadPngBytes() can log it after the jump.
void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message);
    std::longjmp(r->jump, 1);
}

// Being set at all, it replaces libpng's own handler, which would print the warnings.
void pngWarning(png_structp, png_const_charp) {}

// What the decoder hands on: one byte per pixel with its palette, or 3
// bytes (RGB) or 4 (RGBA, when the picture has alpha) per pixel.
struct Decoded {
    int64_t width = 0, height = 0;
    bool indexed = false;
    int channels = 1;
    std::vector<uint8_t> pixels;
    // One pointer per row into `pixels`, so it must be built again whenever that vector is
    // resized.
    std::vector<png_bytep> rows;
    uint8_t palette[768] = {}; // 8-bit components
    int paletteSize = 0;
};

// libpng jumps out of here on any error, so nothing in this frame owns memory.
bool decodePng(PngReader& r, Decoded& d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
    if (!png) {
        std::snprintf(r.error, sizeof r.error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(r.error, sizeof r.error, "out of memory");
        return false;
    }
    // `png` and `info` got their values before this point and do not change until the end, so they
    // still hold when an error jumps back here to free them.
    if (setjmp(r.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &r, pngRead);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(png, png_uint_32(kPngMaxSide), png_uint_32(kPngMaxSide));
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // Two sides within their limits can still make too large an area. medianCut() relies on this
    // bound for its 32-bit sums.
    if (int64_t(w) * int64_t(h) > kPngMaxPixels) png_error(png, "the picture is too large");
    d.width = w;
    d.height = h;
    d.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (d.indexed) {
        png_colorp pal = nullptr;
        int n = 0;
        if (!png_get_PLTE(png, info, &pal, &n) || n <= 0 || n > 256)
            png_error(png, "the palette is missing or holds more than 256 colours");
        // The colours are copied because `pal` points at memory that libpng frees with the read
        // struct.
        d.paletteSize = n;
        for (int i = 0; i < n; ++i) {
            d.palette[i * 3] = pal[i].red;
            d.palette[i * 3 + 1] = pal[i].green;
            d.palette[i * 3 + 2] = pal[i].blue;
        }
        // Indices of 1, 2 or 4 bits are spread out to one per byte.
        if (depth < 8) png_set_packing(png);
    } else {
        // grey below 8 bits to 8; a tRNS colour key stays a colour (it has no
        // effect on the display), only an alpha channel is laid over black
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        // Together these bring every format without a palette to 3 or 4 bytes per pixel: grey
        // becomes RGB, and grey with alpha RGBA.
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    // The conversions set above show in `info` only after this call, so the row size and channel
    // count must be read after it.
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    d.channels = png_get_channels(png, info);
    if (d.indexed ? d.channels != 1 : d.channels != 3 && d.channels != 4)
        png_error(png, "unexpected pixel layout");
    size_t want = size_t(w) * size_t(d.channels);
    // The row pointers below are spaced `want` bytes apart, so a longer row would run into the
    // next one.
    if (rowBytes != want) png_error(png, "unexpected row layout");
    d.pixels.resize(want * h);
    d.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        d.rows[y] = d.pixels.data() + size_t(y) * want;
    png_read_image(png, d.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The few colours of a picture exactly; false when it has more than `limit`.
bool exactColours(const std::vector<uint8_t>& rgba, int stride, size_t count, int limit,
                  std::vector<uint8_t>& index, uint8_t* palette, int& k) {
    // An open hash table from colour to index. A colour has 24 bits, so kEmpty cannot be one. The
    // indices are bytes, so `limit` must not exceed 256, which also leaves free slots for the
    // search to end on.
    constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFF;
    uint32_t key[kSlots];
    uint8_t value[kSlots];
    std::fill(key, key + kSlots, kEmpty);
    k = 0;
    index.resize(count);
    uint32_t last = kEmpty;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &rgba[i * size_t(stride)];
        uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // Runs of one colour skip the table.
        if (c == last) {
            index[i] = lastIndex;
            continue;
        }
        // The shift keeps the top 10 bits, 0 to 1023, and so belongs to kSlots = 1024; the two
        // must change together.
        uint32_t s = (c * 2654435761u) >> 22;
        while (key[s] != kEmpty && key[s] != c)
            s = (s + 1) & (kSlots - 1);
        if (key[s] == kEmpty) {
            if (k == limit) return false;
            key[s] = c;
            value[s] = uint8_t(k);
            palette[k * 3] = p[0];
            palette[k * 3 + 1] = p[1];
            palette[k * 3 + 2] = p[2];
            ++k;
        }
        last = c;
        lastIndex = value[s];
        index[i] = lastIndex;
    }
    return true;
}

// Median cut over a histogram of 5 bits a component: the box with the most
// pixels times its longest side is cut at the median of that side, until
// there are `limit` boxes; each box's colour is the mean of its pixels.
void medianCut(const std::vector<uint8_t>& rgba, int stride, size_t count, int limit,
               std::vector<uint8_t>& index, uint8_t* palette, int& k) {
    // 32-bit sums hold kPngMaxPixels pixels of 255
    static_assert(kPngMaxPixels * 255 <= int64_t(UINT32_MAX));
    // The sums are of the full 8-bit components, so the final means are finer than the 5-bit
    // cells.
    struct Cell {
        uint32_t n = 0, r = 0, g = 0, b = 0;
    };
    // kept from one picture to the next: the menu loads one on every stop
    static std::vector<Cell> cells;
    cells.assign(32768, Cell());
    // Red is in the top five bits, then green, then blue: 255, 128, 8 becomes 31, 16, 1, which is
    // cell 32257.
    auto cellOf = [&](size_t i) {
        const uint8_t* p = &rgba[i * size_t(stride)];
        return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
    };
    for (size_t i = 0; i < count; ++i) {
        Cell& c = cells[size_t(cellOf(i))];
        const uint8_t* p = &rgba[i * size_t(stride)];
        ++c.n;
        c.r += p[0];
        c.g += p[1];
        c.b += p[2];
    }
    // `used` lists the cells that have pixels. Each box is a range [begin, end) of it, and the
    // ranges together cover the list without overlap.
    std::vector<uint16_t> used, sorted;
    for (int c = 0; c < 32768; ++c)
        if (cells[size_t(c)].n) used.push_back(uint16_t(c));
    struct Box {
        size_t begin, end;
        uint64_t n;
        int side, axis; // the longest side's length and its axis (0 red, 1 green, 2 blue)
    };
    auto component = [](uint16_t c, int axis) { return (c >> (10 - 5 * axis)) & 31; };
    // Fills in a box's pixel count and its longest side; on a tie red goes before green and green
    // before blue.
    auto measure = [&](Box& b) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        b.n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int a = 0; a < 3; ++a) {
                int v = component(used[i], a);
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
            }
            b.n += cells[used[i]].n;
        }
        b.axis = 0;
        b.side = hi[0] - lo[0];
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > b.side) b.side = hi[a] - lo[a], b.axis = a;
    };
    std::vector<Box> boxes;
    Box all{0, used.size(), 0, 0, 0};
    measure(all);
    boxes.push_back(all);
    while (int(boxes.size()) < limit) {
        int best = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            uint64_t score = boxes[i].n * uint64_t(boxes[i].side);
            // A side of 0 means the box is a single cell and cannot be cut. When only such boxes
            // remain the loop ends with fewer than `limit`.
            if (boxes[i].side > 0 && score > bestScore) best = int(i), bestScore = score;
        }
        if (best < 0) break;
        Box b = boxes[size_t(best)];
        int axis = b.axis;
        // the box's cells by their value on the axis (32 values: a counting
        // sort), and the pixels of each value
        uint32_t cellsAt[32] = {};
        uint64_t pixelsAt[32] = {};
        for (size_t i = b.begin; i < b.end; ++i) {
            int v = component(used[i], axis);
            ++cellsAt[v];
            pixelsAt[v] += cells[used[i]].n;
        }
        int lo = 0, hi = 31;
        // Both searches end because a box has at least one cell.
        while (!cellsAt[lo])
            ++lo;
        while (!cellsAt[hi])
            --hi;
        // the cut falls between two values, where half the pixels are passed,
        // and leaves something on both sides
        uint64_t half = b.n / 2, sum = 0;
        int last = lo; // the last value of the first half
        // Stopping before `hi` leaves the second half at least the cells at `hi`. With 10 pixels
        // at 3, 80 at 7 and 10 at 20, half is 50, the sum passes it at 7, and the cut leaves 20
        // alone.
        for (int v = lo; v < hi; ++v) {
            sum += pixelsAt[v];
            last = v;
            if (sum >= half) break;
        }
        // at[v] is where the cells of value v start in the sorted range; it moves up as they are
        // placed.
        size_t at[32], cut = b.begin;
        for (int v = 0; v < 32; ++v) {
            at[v] = cut;
            cut += cellsAt[v];
        }
        sorted.resize(b.end - b.begin);
        for (size_t i = b.begin; i < b.end; ++i)
            sorted[at[component(used[i], axis)]++ - b.begin] = used[i];
        // Only this box's own range is rewritten, so the other boxes stay valid.
        std::copy(sorted.begin(), sorted.end(), used.begin() + long(b.begin));
        cut = b.begin;
        for (int v = 0; v <= last; ++v)
            cut += cellsAt[v];
        Box first{b.begin, cut, 0, 0, 0}, second{cut, b.end, 0, 0, 0};
        measure(first);
        measure(second);
        boxes[size_t(best)] = first;
        boxes.push_back(second);
    }
    // From cell to palette index, which is the box's position in `boxes`. Cells without pixels
    // stay 0 and are never looked up.
    static std::vector<uint8_t> map;
    map.assign(32768, 0);
    k = int(boxes.size());
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (size_t i = boxes[bi].begin; i < boxes[bi].end; ++i) {
            const Cell& c = cells[used[i]];
            n += c.n;
            r += c.r;
            g += c.g;
            b += c.b;
            map[used[i]] = uint8_t(bi);
        }
        if (n == 0) n = 1;
        palette[bi * 3] = uint8_t(r / n);
        palette[bi * 3 + 1] = uint8_t(g / n);
        palette[bi * 3 + 2] = uint8_t(b / n);
    }
    index.resize(count);
    for (size_t i = 0; i < count; ++i)
        index[i] = map[size_t(cellOf(i))];
}

} // namespace

// `name` is used only for the log messages. After decoding, the picture is brought down to at most
// 256 colours and a background index is picked for the area around it.
bool loadPngBytes(const std::string& bytes, const char* name, const PictureTarget& target) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 8 || std::memcmp(data, kSignature, 8) != 0) {
        logMessage(1, "Not a PNG file: %s", name);
        return false;
    }
    // the header's values say what this loader cannot show, before anything is read
    if (bytes.size() >= 33 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        // The signature takes 8 bytes and the chunk's length and name 8 more, so width is at 16,
        // height at 20, depth at 24, colour type at 25 and interlace at 28. If the first chunk is
        // something else, libpng gets to report it.
        int depth = data[24], type = data[25], interlace = data[28];
        bool typeKnown = type == 0 || type == 2 || type == 3 || type == 4 || type == 6;
        if (!typeKnown) {
            logMessage(1, "Unsupported PNG color type %i (has to be 3)", type);
            return false;
        }
        if (depth > 16 || (type == 3 && depth > 8)) {
            logMessage(1, "Unsupported PNG bit depth %i (8 bit max.)", depth);
            return false;
        }
        if (interlace > 1) {
            logMessage(1, "PNG Interlace unsupported");
            return false;
        }
        if (be32(data + 16) > kPngMaxSide || be32(data + 20) > kPngMaxSide) {
            logMessage(1, "PNG picture too large: %s", name);
            return false;
        }
    }
    if (!usableTarget(target)) return false;
    PngReader r;
    r.data = data;
    r.size = bytes.size();
    // the buffers of the last picture serve the next (no new pages to fault in)
    static Decoded d;
    d.pixels.clear();
    d.rows.clear();
    d.paletteSize = 0;
    if (!decodePng(r, d)) {
        logMessage(1, "Cannot read PNG file %s: %s", name, r.error);
        return false;
    }
    size_t count = size_t(d.width) * size_t(d.height);
    static std::vector<uint8_t> index;
    index.clear();
    // a very large picture does not keep its memory for the ones after it
    struct Trim {
        ~Trim() {
            constexpr size_t kKeep = size_t(8) << 20;
            if (d.pixels.capacity() > kKeep) d.pixels = {};
            if (index.capacity() > kKeep) index = {};
            if (d.rows.capacity() > kKeep / 8) d.rows = {};
        }
    } trim;
    uint8_t rgb[768] = {};
    int k = 0;
    if (d.indexed) {
        // keep only the palette entries the picture uses, in index order
        bool used[256] = {};
        for (uint8_t v : d.pixels)
            used[v] = true;
        // An index without a palette entry refuses the picture, before the renumbering would give
        // it a colour.
        for (int i = d.paletteSize; i < 256; ++i)
            if (used[i]) {
                logMessage(1, "PNG colour index %d beyond its palette: %s", i, name);
                return false;
            }
        // Closes the gaps but keeps the order: a picture using entries 2, 5 and 9 gets 0, 1 and 2.
        uint8_t renumber[256] = {};
        for (int i = 0; i < 256; ++i)
            if (used[i]) {
                renumber[i] = uint8_t(k);
                std::memcpy(rgb + k * 3, d.palette + i * 3, 3);
                ++k;
            }
        for (uint8_t& v : d.pixels)
            v = renumber[v];
        index.swap(d.pixels);
        d.pixels.clear();
    } else {
        // alpha over black
        if (d.channels == 4)
            for (size_t i = 0; i < count; ++i) {
                // Done before the colours are counted, so fully transparent pixels all become the
                // same black. 200 at alpha 128 becomes 200 * 128 / 255 = 100.
                uint8_t* p = &d.pixels[i * 4];
                if (p[3] != 0xFF)
                    for (int c = 0; c < 3; ++c)
                        p[c] = uint8_t(p[c] * p[3] / 255);
            }
        // The exact palette is tried first; only a picture with more than kTrueColourLimit colours
        // is reduced, and `index` is then filled anew.
        if (!exactColours(d.pixels, d.channels, count, kTrueColourLimit, index, rgb, k))
            medianCut(d.pixels, d.channels, count, kTrueColourLimit, index, rgb, k);
        d.pixels.clear();
    }
    // the background: the last black entry, else a black one after the rest
    int background = -1;
    // The test uses the 8-bit values, so 3, 3, 3 does not count as black although it becomes 0 in
    // the 6-bit palette.
    for (int i = 0; i < k; ++i)
        if (rgb[i * 3] == 0 && rgb[i * 3 + 1] == 0 && rgb[i * 3 + 2] == 0) background = i;
    if (background < 0) {
        if (k < 256) {
            background = k++; // the entry is already black
        } else {
            // no room: the darkest entry stands in
            int best = 0;
            for (int i = 1; i < 256; ++i)
                if (rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2] <
                    rgb[best * 3] + rgb[best * 3 + 1] + rgb[best * 3 + 2])
                    best = i;
            background = best;
        }
    }
    Placer placer(target, d.width, d.height, uint8_t(background));
    for (int64_t y = 0; y < d.height; ++y)
        if (!placer.line(index.data() + size_t(y) * size_t(d.width))) break;
    placer.finish();
    uint8_t palette[768] = {};
    for (int i = 0; i < k * 3; ++i)
        palette[i] = rgb[i] / 4;
    newPicture(palette);
    return true;
}

bool loadPng(const char* name, const PictureTarget& target) {
    if (!name || !*name) return false;
    std::string bytes;
    if (!readPictureFile(name, bytes)) {
        logMessage(1, "Cannot read PNG file %s", name);
        return false;
    }
    return loadPngBytes(bytes, name, target);
}

bool loadPng(const char* name) {
    return loadPng(name, backdropTarget());
}

// ---- the screen shot ----

std::string encodePcxRuns(const uint8_t* pixels, size_t count) {
    // Two bytes per pixel is the worst case, when every value is 64 or more.
    std::string out;
    out.reserve(count * 2);
    size_t i = 0;
    while (i < count) {
        uint8_t v = pixels[i];
        if (v >= 64) { // would read as a count byte: always a pair
            out += char(0xC1);
            out += char(v);
            ++i;
            continue;
        }
        size_t n = 1;
        // A count has six bits, so 63 is the longest run: 100 pixels of 7 become FF 07 E5 07. Runs
        // may cross the end of a line, which loadPcxBytes() accepts.
        while (i + n < count && n < 63 && pixels[i + n] == v)
            ++n;
        if (n > 1) out += char(0xC0 + n);
        out += char(v);
        i += n;
    }
    return out;
}

// Takes the first free name of arc.pcx, arc1.pcx to arc999.pcx and returns it, or an empty string
// when none is free or the file could not be written.
std::string saveScreenShot() {
    char name[16] = "arc.pcx";
    int number = 0;
    while (dos::fileExists(name)) {
        if (++number > 999) return "";
        std::snprintf(name, sizeof name, "arc%d.pcx", number);
    }
    logMessage(1, "Saving Screen Shot %s", name);
    int w = surface.width, h = surface.height;
    if (surface.frame.size() != size_t(w) * size_t(h) || w <= 0) return "";
    uint8_t header[128] = {};
    // These are the fields loadPcxBytes() reads back: 8 bits, one plane, inclusive corners from 0,
    // 0 and w bytes per line. Byte 2 says that the pixels are run-length encoded.
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    header[8] = uint8_t((w - 1) & 0xFF);
    header[9] = uint8_t((w - 1) >> 8);
    header[10] = uint8_t((h - 1) & 0xFF);
    header[11] = uint8_t((h - 1) >> 8);
    header[65] = 1;
    header[66] = uint8_t(w & 0xFF);
    header[67] = uint8_t(w >> 8);
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end.
    std::string bytes(reinterpret_cast<const char*>(header), 128);
    bytes += encodePcxRuns(surface.frame.data(), surface.frame.size());
    // The marker byte PCX puts before a 256-colour palette. Multiplying by 4 undoes the loader's
    // division: 63 is written as 252 and read back as 63.
    bytes += char(0x0C);
    for (uint8_t c : surface.backdropPalette)
        bytes += char(uint8_t(c * 4));
    dos::File* f = dos::fileOpen(name, "wb");
    if (!f) {
        logMessage(1, "Unable to create PCX file %s", name);
        return "";
    }
    bool ok = dos::fileWrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing can fail too, when buffered data does not reach the disk. The close stands before
    // `&& ok` so that it also runs after a failed write.
    ok = dos::fileClose(f) == 0 && ok;
    if (!ok) {
        logMessage(1, "Unable to write PCX file %s", name);
        // Removes the partial file, which would otherwise also keep its name taken for the next
        // shot.
        dos::fileDelete(name);
        return "";
    }
    return name;
}
