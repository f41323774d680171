// The demo cabinet's pictures, drawn here: a title screen and a simple scene
// for each demo game (palette PNG, true-colour PNG or PCX, one in MAME's
// snapshot folder form), flyers for a few, a backdrop for each emulator and
// the monitor test chart "chart.pcx".
//   mkpictures CABINET-DIRECTORY
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Colours serve as map keys when the writers build their palettes. The order compares red first,
// then green, then blue, packed into one 24-bit number, so two colours are equivalent only if all
// three parts match.
struct Rgb {
    uint8_t r, g, b;
    bool operator<(const Rgb& o) const {
        return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b);
    }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    // Pixels lie row by row, pixel (x, y) at y * w + x, and start black.
    Canvas(int width, int height) : w(width), h(height), px(size_t(width * height), {0, 0, 0}) {}
    // Points outside the canvas are dropped here, so the shapes and letters below need no clipping
    // of their own and may hang over an edge.
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
    }
    void box(int x0, int y0, int bw, int bh, Rgb c) {
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x)
                set(x, y, c);
    }
    void disc(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
    }
    // Walks the circle in 8r + 8 steps. The circumference is about 6.28r pixels, so neighbouring
    // steps lie less than a pixel apart and leave no gaps: r = 95 takes 768 steps of about 0.78
    // pixel.
    void ring(int cx, int cy, int r, Rgb c) {
        for (int a = 0; a < 8 * r + 8; ++a) {
            double t = a * 2 * M_PI / (8 * r + 8);
            set(cx + int(std::lround(r * std::cos(t))), cy + int(std::lround(r * std::sin(t))), c);
        }
    }
};

// Our own 5 x 7 letters for the titles: each row 5 bits, most significant left.
const std::map<char, std::vector<uint8_t>> kLetters = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},       {':', {0, 12, 12, 0, 12, 12, 0}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},
};

// A letter takes 5 columns plus 1 of space, and the space after the last letter is taken off:
// "MAME" at scale 2 is 4 * 12 - 2 = 46 pixels.
int textWidth(const std::string& s, int scale) {
    return int(s.size()) * 6 * scale - scale;
}

// The shadow lies one scaled pixel right and down, where it can fall on the letter's own strokes.
// It is therefore drawn in a full pass of its own before the colour goes on top.
void text(Canvas& c, int x, int y, const std::string& s, int scale, Rgb colour, Rgb shadow) {
    for (int pass = 0; pass < 2; ++pass) {
        int at = x + (pass == 0 ? scale : 0), top = y + (pass == 0 ? scale : 0);
        for (char ch : s) {
            char u = char(std::toupper(static_cast<unsigned char>(ch)));
            // A character without a drawing, such as the space, draws nothing but still moves on
            // by one cell, which keeps textWidth right.
            auto it = kLetters.find(u);
            if (it != kLetters.end())
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (it->second[size_t(row)] >> (4 - col) & 1)
                            c.box(at + col * scale, top + row * scale, scale, scale,
                                  pass == 0 ? shadow : colour);
            at += 6 * scale;
        }
    }
}

void centredText(Canvas& c, int y, const std::string& s, int scale, Rgb colour) {
    // A title too wide for the canvas less 8 pixels is shrunk step by step, but not below scale 1.
    // "Star Fighter Nine" on 224 pixels needs 303 at scale 3 and 202 at scale 2, so it is drawn at
    // 2, starting at x = 11.
    while (scale > 1 && textWidth(s, scale) > c.w - 8)
        --scale;
    text(c, (c.w - textWidth(s, scale)) / 2, y, s, scale, colour, {0, 0, 0});
}

// 32-bit FNV-1a. It gives a name the same seed on every run, which std::hash does not promise; a
// change here alters the random parts of every scene.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char ch : s)
        h = (h ^ uint8_t(ch)) * 16777619u;
    return h;
}

// A linear congruential generator that relies on unsigned wrap-around. The result comes from the
// upper 16 bits, as the lowest bits of such a generator repeat after a few steps. n must be above
// 0, and results run from 0 to n - 1.
struct Random {
    uint32_t s;
    int next(int n) {
        s = s * 1103515245u + 12345u;
        return int((s >> 16) % uint32_t(n));
    }
};

// A sky, a ground, a few things and the title; `smooth` gives gradients of
// many colours (true colour), otherwise few flat steps (palette pictures).
Canvas scene(const std::string& name, const std::string& title, int w, int h, bool smooth,
             bool titleScreen) {
    Canvas c(w, h);
    // Each call to next() moves the one shared state, so adding, removing or reordering a draw
    // changes everything drawn after it.
    Random rnd{hashOf(name)};
    // The ranges keep each sum within a byte: the largest here is 80 + 119 = 199, and 120 + 119 =
    // 239 for the low colour. Braces evaluate from left to right, so the draws go to red, green
    // and blue in turn.
    Rgb skyTop{uint8_t(rnd.next(80)), uint8_t(rnd.next(80)), uint8_t(80 + rnd.next(120))};
    Rgb skyLow{uint8_t(120 + rnd.next(120)), uint8_t(60 + rnd.next(120)), uint8_t(rnd.next(160))};
    int ground = h * 3 / 4;
    for (int y = 0; y < h; ++y) {
        double t = double(y) / h;
        // Rounds down to twelfths, so the sky has flat bands. The ground starts at three quarters
        // of the height, which leaves 9 bands in view and keeps the picture far below the 256
        // colours a palette can hold.
        if (!smooth) t = std::floor(t * 12) / 12;
        Rgb sky{uint8_t(skyTop.r + (skyLow.r - skyTop.r) * t),
                uint8_t(skyTop.g + (skyLow.g - skyTop.g) * t),
                uint8_t(skyTop.b + (skyLow.b - skyTop.b) * t)};
        for (int x = 0; x < w; ++x) {
            Rgb v = sky;
            if (y >= ground) {
                // The smooth ground has a diagonal ramp of shades 0 to 39; the flat one is a
                // chequerboard of 16-pixel squares with just two shades.
                int shade = smooth ? (x * 7 + y * 3) % 40 : ((x / 16 + y / 16) % 2) * 30;
                v = {uint8_t(30 + shade), uint8_t(90 + shade), uint8_t(30)};
            }
            c.set(x, y, v);
        }
    }
    if (titleScreen) {
        // Stars stay above the ground line and are set before the texts, which cover them.
        for (int i = 0; i < 40; ++i)
            c.set(rnd.next(w), rnd.next(ground), {255, 255, 255});
        centredText(c, h / 4, title, 3, {255, 230, 60});
        centredText(c, h / 2 + 10, "PRESS START", 2, {255, 255, 255});
        centredText(c, h - 20, "DEMO  1980", 1, {200, 200, 200});
    } else {
        // Odd turns give discs, even ones boxes twice as wide as high. Centres lie above the
        // ground line, but a shape may reach below it or past an edge.
        for (int i = 0; i < 6; ++i) {
            Rgb col{uint8_t(100 + rnd.next(155)), uint8_t(rnd.next(255)), uint8_t(rnd.next(255))};
            int x = rnd.next(w), y = rnd.next(ground), r = 4 + rnd.next(h / 10);
            if (i % 2)
                c.disc(x, y, r, col);
            else
                c.box(x - r, y - r, 2 * r, r, col);
        }
        // Drawn after the random shapes so that none hides it; its last row is the one just above
        // the ground.
        c.box(w / 2 - 8, ground - 16, 16, 16, {255, 255, 255}); // the player
        text(c, 4, 4, "1UP 00100", 1, {255, 80, 80}, {0, 0, 0});
        centredText(c, h - 12, title, 1, {255, 255, 255});
    }
    return c;
}

// ---- writers ----

bool writePng(const std::string& file, const Canvas& c, int type, bool interlace) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was passed to libpng, so its errors jump back to this point; the file is
    // then closed and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    std::vector<std::vector<uint8_t>> rows(size_t(c.h));
    if (type == PNG_COLOR_TYPE_PALETTE) {
        std::map<Rgb, int> index;
        std::vector<png_color> pal;
        // Colours get entries in the order they first appear. Once 256 are taken, further colours
        // have no entry and are written as 0, the colour of the top left pixel.
        for (const Rgb& p : c.px)
            if (!index.count(p) && pal.size() < 256) {
                // The size before the push is the position the new colour is about to take, so
                // index and pal stay in step.
                index[p] = int(pal.size());
                pal.push_back({p.r, p.g, p.b});
            }
        png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, type,
                     interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                auto it = index.find(c.px[size_t(y * c.w + x)]);
                rows[size_t(y)].push_back(uint8_t(it == index.end() ? 0 : it->second));
            }
    } else {
        // RGBA rows hold 4 bytes a pixel, RGB rows 3. Alpha climbs by 32 over the first 8 columns,
        // 0 at x = 0 and 224 at x = 7, and is 255 from there on.
        bool alpha = type == PNG_COLOR_TYPE_RGBA;
        png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, type,
                     interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Rgb& p = c.px[size_t(y * c.w + x)];
                rows[size_t(y)].insert(rows[size_t(y)].end(), {p.r, p.g, p.b});
                // a soft edge of see-through pixels: blended over black when shown
                if (alpha) rows[size_t(y)].push_back(uint8_t(x < 8 ? x * 32 : 255));
            }
    }
    // Writes out the header and palette set above, so it has to come after them and before the
    // pixels.
    png_write_info(png, info);
    // libpng wants one pointer per row. They point into rows, which must not change until the
    // image is written. png_write_image gets the whole picture and runs the Adam7 passes itself.
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(f) == 0;
}

// A 256-colour PCX version 5, RLE by lines. Entry 0 is black: the menu
// clears around a PCX picture with it.
bool writePcx(const std::string& file, const Canvas& c) {
    // Black is entered before the pixels are looked at, so it holds entry 0 even in a picture
    // without black. That leaves 255 entries for other colours; those beyond them turn black.
    std::map<Rgb, int> index{{Rgb{0, 0, 0}, 0}};
    std::vector<Rgb> pal{{0, 0, 0}};
    for (const Rgb& p : c.px)
        if (!index.count(p) && pal.size() < 256) {
            index[p] = int(pal.size());
            pal.push_back(p);
        }
    // Header fields not set below stay 0, among them the left and top edges at bytes 4 to 7.
    std::string out(128, '\0');
    // PCX lines have an even number of bytes; an odd width gets one padding byte of 0.
    int bpl = c.w + (c.w & 1);
    // Stores a 16-bit value, low byte first, whatever the byte order of the machine.
    auto word = [&](int at, int v) {
        out[size_t(at)] = char(v & 0xFF);
        out[size_t(at + 1)] = char(v >> 8);
    };
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // The header holds the last column and row, not the size: a width of 320 is stored as 319, the
    // bytes 3Fh 01h.
    word(8, c.w - 1);
    word(10, c.h - 1);
    word(12, 72);
    word(14, 72);
    out[65] = 1;
    word(66, bpl);
    word(68, 1);
    for (int y = 0; y < c.h; ++y) {
        std::vector<uint8_t> line(size_t(bpl), 0);
        for (int x = 0; x < c.w; ++x) {
            auto it = index.find(c.px[size_t(y * c.w + x)]);
            line[size_t(x)] = uint8_t(it == index.end() ? 0 : it->second);
        }
        for (size_t i = 0; i < line.size();) {
            // Runs end with the line, since each line is packed by itself, and at 63, the most
            // that fits beside the two marker bits of the count byte.
            size_t n = 1;
            while (i + n < line.size() && n < 63 && line[i + n] == line[i])
                ++n;
            // A byte of C0h or more would be read as a count, so even a single one gets a count of
            // 1: C5h becomes C1h C5h, while a lone 05h stays as it is. A run of 200 times 05h
            // becomes FFh 05h three times, then CBh 05h for the last 11.
            if (n > 1 || line[i] >= 0xC0) out += char(0xC0 + n);
            out += char(line[i]);
            i += n;
        }
    }
    // Readers look for this marker 769 bytes before the end of the file. The palette is therefore
    // filled up to 256 entries, and nothing may follow it.
    out += char(0x0C);
    for (size_t i = 0; i < 256; ++i) {
        Rgb p = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
        out += char(p.r);
        out += char(p.g);
        out += char(p.b);
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The close comes first in the condition so that it also happens after a short write.
    return std::fclose(f) == 0 && ok;
}

// The monitor test chart: a grid, circles, a centre cross and the border.
Canvas testChart() {
    Canvas c(320, 200);
    Rgb white{255, 255, 255}, grey{120, 120, 120}, red{255, 40, 40};
    for (int x = 0; x < 320; x += 20)
        c.box(x, 0, 1, 200, grey);
    for (int y = 0; y < 200; y += 20)
        c.box(0, y, 320, 1, grey);
    // The border goes over the grey lines at 0. The right and bottom edges need lines of their
    // own, as the grid ends at x = 300 and y = 180.
    c.box(0, 0, 320, 1, white);
    c.box(0, 199, 320, 1, white);
    c.box(0, 0, 1, 200, white);
    c.box(319, 0, 1, 200, white);
    // The large circle spans rows 5 to 195, so it fits whole into the 200 lines.
    c.ring(160, 100, 95, white);
    c.ring(160, 100, 60, white);
    for (int cx : {30, 290})
        for (int cy : {30, 170})
            c.ring(cx, cy, 24, white);
    // Both arms are 21 pixels long, 10 to each side of (160, 100), the centre of the large
    // circles.
    c.box(150, 100, 21, 1, red);
    c.box(160, 90, 1, 21, red);
    const Rgb bars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    // The colour bars fill x = 80 to 239 and come last, covering the grid and circles beneath
    // them.
    for (int i = 0; i < 8; ++i)
        c.box(80 + i * 20, 140, 20, 14, bars[i]);
    return c;
}

// A backdrop: a framed gradient with the emulator's name at the foot.
Canvas backdrop(const std::string& name, Rgb top, Rgb low) {
    Canvas c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Bands of 10 rows run from 0 to 19, so dividing by 19 gives exactly the top colour in
            // the first and the low colour in the last. Multiplying first keeps the steps: red
            // from 10 to 120 is 10 + 110 * 10 / 19 = 67 in band 10.
            int band = y / 10;
            Rgb v{uint8_t(top.r + (low.r - top.r) * band / 19),
                  uint8_t(top.g + (low.g - top.g) * band / 19),
                  uint8_t(top.b + (low.b - top.b) * band / 19)};
            // Diagonal stripes, 2 pixels wide and repeated every 32, at half brightness.
            if ((x + y) % 32 < 2) v = {uint8_t(v.r / 2), uint8_t(v.g / 2), uint8_t(v.b / 2)};
            c.set(x, y, v);
        }
    // Set against the right edge with a margin of 6 pixels: "CONSOLE" is 82 wide and starts at x =
    // 232. Unlike in centredText, a long name is not shrunk.
    text(c, 320 - textWidth(name, 2) - 6, 200 - 20, name, 2, {255, 255, 255}, {0, 0, 0});
    return c;
}

// The game name seeds the scene and names the file; form chooses the writer and the folder. A form
// that main does not test for is written as a plain RGB PNG.
struct Picture {
    const char* game;
    const char* title;
    const char* form; // png8, rgb, rgba, rgbi (interlaced), pcx, mamedir
    int w, h;
};

// The order matters: main makes a title screen for the 1st, 3rd, 5th row and so on, and a scene
// for the others. A row put in the middle switches the kind of all rows after it.
const Picture kPictures[] = {
    {"astrobl", "Astro Blaster", "png8", 256, 224},
    {"towerup", "Tower Up", "png8", 224, 256},
    {"vecwars", "Vector Wars", "png8", 256, 224},
    {"vecrace", "Vector Racer", "rgb", 256, 224},
    {"neobash", "Neo Bash", "png8", 320, 224},
    {"neokick", "Neo Kick Off", "rgb", 320, 224},
    {"pinchase", "Pin Chase", "pcx", 224, 256},
    {"rallyx9", "Rally Nine", "rgbi", 288, 224},
    {"duckhunt2", "Duck Season", "pcx", 256, 240},
    {"spindle", "Spindle", "png8", 224, 256},
    {"kongclimb", "Kong Climb", "rgba", 224, 256},
    {"kongclmb2", "Kong Climb II", "pcx", 224, 256},
    {"starfox9", "Star Fighter Nine", "rgb", 224, 256},
    {"brickout", "Brick Out", "pcx", 224, 256},
    {"gridrun", "Grid Runner", "png8", 256, 224},
    {"wizquest", "Wizard Quest", "rgb", 640, 480},
    {"footy88", "Footy '88", "rgbi", 384, 224},
    {"tankbat", "Tank Battalion", "mamedir", 256, 224},
    {"moonbase", "Moon Base", "pcx", 256, 224},
    {"froggo", "Froggo", "png8", 224, 256},
    {"digdown", "Dig Down", "pcx", 224, 288},
    {"shinobi9", "Shadow Nine", "rgb", 320, 224},
    {"outrun9", "Out Road", "rgba", 320, 224},
    {"sfight", "Street Fight", "rgb", 384, 224},
};

const char* const kFlyers[] = {"astrobl", "vecwars", "froggo", "sfight"};

// A name that already exists counts as success, so the tool can run again over the same cabinet.
// Only the last part of the path is made; its parent must exist.
bool makeDir(const std::string& d) {
    return mkdir(d.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures CABINET-DIRECTORY\n");
        return 2;
    }
    std::string cab = argv[1];
    std::string mame = cab + "/mame";
    // Parents come before their subfolders. The cabinet directory itself is not made here.
    bool ok = makeDir(mame) && makeDir(mame + "/snap") && makeDir(mame + "/pcx") &&
              makeDir(mame + "/flyers");
    int n = 0;
    for (const Picture& p : kPictures) {
        std::string form = p.form;
        // the screen shots alternate between a title screen and a scene
        Canvas c = scene(p.game, p.title, p.w, p.h, form != "png8" && form != "pcx", n++ % 2 == 0);
        if (form == "pcx") {
            // The writer stands before "&& ok" here and below, so one failure is remembered but
            // the remaining pictures are still tried.
            ok = writePcx(mame + "/pcx/" + p.game + ".pcx", c) && ok;
        } else if (form == "mamedir") {
            // The game's own folder must exist before its picture can be written; if it cannot be
            // made, the write is skipped.
            ok = makeDir(mame + "/snap/" + p.game) &&
                 writePng(mame + "/snap/" + p.game + "/0000.png", c, PNG_COLOR_TYPE_RGB, false) &&
                 ok;
        } else {
            int type = form == "png8"   ? PNG_COLOR_TYPE_PALETTE
                       : form == "rgba" ? PNG_COLOR_TYPE_RGBA
                                        : PNG_COLOR_TYPE_RGB;
            ok = writePng(mame + "/snap/" + p.game + ".png", c, type, form == "rgbi") && ok;
        }
    }
    for (const char* g : kFlyers) {
        // The suffix gives the flyer a different seed, and so other colours, than the game's
        // snapshot. Its heading is the short game name, not the title from the table.
        Canvas c = scene(std::string(g) + "-flyer", g, 240, 320, true, true);
        ok = writePng(mame + "/flyers/" + g + ".png", c, PNG_COLOR_TYPE_RGB, false) && ok;
    }
    ok = writePcx(cab + "/tlv.pcx", backdrop("MAME", {10, 20, 90}, {120, 30, 120})) && ok;
    ok = writePcx(cab + "/console.pcx", backdrop("CONSOLE", {20, 80, 30}, {160, 150, 40})) && ok;
    ok = writePcx(cab + "/chart.pcx", testChart()) && ok;
    if (!ok) {
        std::fprintf(stderr, "mkpictures: could not write the pictures into %s\n", cab.c_str());
        return 1;
    }
    return 0;
}
