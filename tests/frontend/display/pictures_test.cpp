/*
 * Tests the loading of PCX and PNG pictures and the saving of screen shots. Most tests write a
 * generated file into a temporary directory, load it into a small target and compare the indices
 * in the target and the palette in the global surface with values worked out by hand. The later
 * tests cover scaling, placing and turning with a patterned picture whose painted area can be
 * measured. The surface, the settings and the text geometry are global, so a test sets what it
 * depends on before it loads, and reads the palette before the next load replaces it.
 */
#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "platform/video/vga.h"
#include "tests/frontend/display/picture_files.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

using tlvtest::makePcx;
using tlvtest::makePng;
using tlvtest::PngLayout;

constexpr int kYes = 0, kNo = 1; // yes/no settings hold 0 for yes

// Owns the pixel buffer that the targets point into and fixes the settings that affect placing, so
// that a picture is neither enlarged nor turned unless a test asks for it. A test that needs a log
// puts startLog() and stopLog() around the call it examines.
class PicturesTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The defaults come first, since they would overwrite the values set below.
        setDefaults();
        settings.scaletofit = kNo;
        settings.rotatepic = kNo;
        settings.soundcard = 0;
        textGeometry.orientation = 0;
    }
    // A target of w x h filled with 99, so that what the loader clears shows.
    PictureTarget target(int w, int h) {
        // Each call fills the one shared buffer anew, so a target is good only until the next
        // call, and a test has to check the buffer before it asks for another target.
        buffer.assign(size_t(w) * size_t(h), 99);
        return PictureTarget{buffer.data(), w, h};
    }
    std::vector<uint8_t> buffer;
    void startLog() {
        settings.logging = 2;
        settings.clearlog = 1;
        logOpen(dos::currentDirectory(), false, "");
    }
    // The log is closed before it is read, and the text is returned for the test to search. The
    // name is relative to the temporary directory, where startLog() opened it as the current one.
    std::string stopLog() {
        logClose();
        return readFile("Talvoren.LOG");
    }
};

// The bytes of a picture given as rows of text: each character a pixel,
// '.' 0, digits and letters their value in base 36.
std::vector<uint8_t> pixelsOf(const std::vector<std::string>& rows) {
    // Letters have to be lower case: 'f' gives 15. A '.' and a '0' give the same value, the dot
    // only makes the background easier to see.
    std::vector<uint8_t> out;
    for (const std::string& r : rows)
        for (char c : r)
            out.push_back(c == '.' ? 0 : uint8_t(c <= '9' ? c - '0' : c - 'a' + 10));
    return out;
}

// ---- PCX ----

TEST_F(PicturesTest, A256ColourPcxIsPlacedInTheMiddleWithItsPaletteDividedBy4) {
    // 4 x 2; the run of three 5s crosses the line end
    std::string data = {char(1), char(2), char(0xC3), char(5), char(7), char(8), char(9)};
    // The values run through 0 to 255 three times, so the division by 4 is checked for every byte
    // value, including those that do not divide evenly.
    std::string palette(768, 0);
    for (int i = 0; i < 768; ++i)
        palette[size_t(i)] = char(i % 256);
    // The 4 x 2 picture in an 8 x 4 target starts at column (8 - 4) / 2 = 2 and row (4 - 2) / 2 =
    // 1. 0xC3 is a run of three: two 5s end the first line and one begins the second.
    writeFile("p.pcx", makePcx(8, 1, 4, 2, 4, data, palette));
    ASSERT_TRUE(loadPcx("p.pcx", target(8, 4)));
    EXPECT_EQ(buffer, pixelsOf({"........", "..1255..", "..5789..", "........"}));
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(surface.picturePalette[i], (i % 256) / 4) << i;
    // composePalette() still has to move this picture's pixels off the interface colours, so a
    // load must leave the flag cleared.
    EXPECT_FALSE(surface.pictureFitted);
    EXPECT_EQ(pcxHeader[3], 8);
}

TEST_F(PicturesTest, A16ColourPcxUsesEntries16To31AndNeverTheInterfaceColours) {
    // 8 x 1, bytes per line 1: plane bits give 16 + value
    // F0 and CC would read as counts: each a run of one
    std::string data = {char(0xC1), char(0xF0), char(0xC1), char(0xCC), char(0xAA), char(0x01)};
    // Multiples of 4, so that entry byte i comes out as exactly i after the division by 4.
    std::string header16(48, 0);
    for (int i = 0; i < 48; ++i)
        header16[size_t(i)] = char(4 * i);
    writeFile("p.pcx", makePcx(1, 4, 8, 1, 1, data, "", header16));
    ASSERT_TRUE(loadPcx("p.pcx", target(8, 1)));
    // pixel x: plane 0 bit (F0), plane 1 (CC), plane 2 (AA), plane 3 (01)
    std::vector<uint8_t> want = {16 | 1 | 2 | 4, 16 | 1 | 2, 16 | 1 | 4, 16 | 1,
                                 16 | 2 | 4,     16 | 2,     16 | 4,     16 | 8};
    EXPECT_EQ(buffer, want);
    // Byte 48 is where entry 16 begins, at three bytes an entry. The sixteen colours of the header
    // land there, and the checks below show that the entries on both sides stay black.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(surface.picturePalette[48 + i], i) << i;
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(surface.picturePalette[i], 0);
    EXPECT_EQ(surface.picturePalette[96], 0);
}

TEST_F(PicturesTest, AMonochromePcxWrites15AndTakesTheInterfaceColours) {
    // 0xA5 is 10100101 and 0x80 begins with 10, which makes the ten pixels. The last six bits only
    // pad the line. Both bytes are below 0xC0, so they are plain values and not run counts.
    std::string data = {char(0xA5), char(0x80)};
    writeFile("p.pcx", makePcx(1, 1, 10, 1, 2, data, ""));
    ASSERT_TRUE(loadPcx("p.pcx", target(10, 1)));
    EXPECT_EQ(buffer, pixelsOf({"f.f..f.ff."}));
    // 48 bytes are the sixteen interface colours, among them the 15 that the set bits were given.
    EXPECT_EQ(0, std::memcmp(surface.picturePalette, vid::kDefaultVgaPalette.data(), 48));
    EXPECT_EQ(surface.picturePalette[48], 0);
}

TEST_F(PicturesTest, BadPcxHeadersFailAndATruncatedFileStillLoads) {
    // What the header promises decides the result, not how much data follows it. A line may not be
    // shorter than the width needs: 17 pixels at one bit a plane take 3 bytes, so 2 are refused. A
    // file that ends early is accepted, even with no pixel data at all.
    struct Case {
        const char* what;
        std::string file;
        bool loads;
    } cases[] = {
        {"unsupported kind", makePcx(4, 1, 4, 2, 4, std::string(8, 1), ""), false},
        {"Xmax below Xmin", makePcx(8, 1, -1, 2, 4, std::string(8, 1), ""), false},
        {"Ymax below Ymin", makePcx(8, 1, 4, -1, 4, std::string(8, 1), ""), false},
        {"bytes per line shorter than the width", makePcx(8, 1, 4, 2, 3, std::string(8, 1), ""),
         false},
        {"no bytes per line", makePcx(8, 1, 4, 2, 0, std::string(8, 1), ""), false},
        {"planar line too short", makePcx(1, 4, 17, 1, 2, std::string(8, 1), ""), false},
        {"header only", makePcx(8, 1, 4, 2, 4, "", ""), true},
        {"half the data", makePcx(8, 1, 4, 2, 4, std::string(5, 3), ""), true},
        {"short header", std::string(100, 0), false},
    };
    for (const Case& c : cases) {
        writeFile("p.pcx", c.file);
        EXPECT_EQ(loadPcx("p.pcx", target(4, 2)), c.loads) << c.what;
    }
    // the truncated one: what came is placed, the rest keeps the cleared value
    writeFile("p.pcx", makePcx(8, 1, 4, 2, 4, std::string(5, 3), ""));
    // Five bytes fill the first line of four and give one pixel of the second.
    ASSERT_TRUE(loadPcx("p.pcx", target(4, 2)));
    EXPECT_EQ(buffer, pixelsOf({"3333", "...."})); // a line cut short is not shown
    EXPECT_FALSE(loadPcx("", target(4, 2)));
    EXPECT_FALSE(loadPcx("missing.pcx", target(4, 2)));
}

// ---- the screen shot ----

TEST_F(PicturesTest, RunsFollowTheScreenShotRules) {
    // a run of 70 (63 + 7), a lone value, values of 64 and more as pairs
    std::vector<uint8_t> px(70, 3);
    px.push_back(4);
    px.push_back(64);
    px.push_back(64);
    px.push_back(200);
    px.push_back(4);
    px.push_back(4);
    // A count byte is 0xC0 plus the length, at most 63, so 70 threes become 0xFF (63) and 0xC7
    // (7). A lone 4 stands by itself. The two 64s are equal neighbours and still make two runs of
    // one, while the two 4s at the end share one run.
    std::string want = {char(0xFF), char(3),    char(0xC7), char(3),  char(4),
                        char(0xC1), char(64),   char(0xC1), char(64), char(0xC1),
                        char(200),  char(0xC2), char(4)};
    EXPECT_EQ(encodePcxRuns(px.data(), px.size()), want);
}

TEST_F(PicturesTest, ASavedScreenShotLoadsBackToTheSamePixelsAndPalette) {
    // No display is started here, so the test gives the surface its size itself.
    surface.width = 320;
    surface.height = 200;
    surface.size = 320 * 200;
    surface.frame.assign(size_t(surface.size), 0);
    // Sized like the frame, because loadPcx() without a target puts the picture here.
    surface.backdrop.assign(size_t(surface.size), 0);
    // long runs over line ends, lone pixels, values above 64
    for (size_t i = 0; i < surface.frame.size(); ++i)
        surface.frame[i] = uint8_t((i / 500) % 7 == 0 ? (i * 37) % 256 : (i / 300) % 60);
    // The palette holds 6-bit levels. Staying below 64 lets each level come back unchanged from a
    // file whose bytes the loader divides by 4.
    for (int i = 0; i < 768; ++i)
        surface.backdropPalette[i] = uint8_t((i * 7) % 64);
    EXPECT_EQ(saveScreenShot(), "arc.pcx");
    std::string bytes = readFile("arc.pcx");
    // 128 bytes of header and 769 of palette, which are the 0x0C mark and 256 entries of three
    // bytes. Anything beyond that is pixel data.
    ASSERT_GT(bytes.size(), 128u + 769u);
    EXPECT_EQ(bytes[0], char(0x0A));
    EXPECT_EQ(bytes[1], char(5));
    EXPECT_EQ(bytes[2], char(1));
    // Header words are stored low byte first. The offsets read below are Xmax, Ymax and bytes per
    // line, the same ones makePcx() writes; the maxima are inclusive, hence 319 and 199.
    auto word = [&](size_t at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
    EXPECT_EQ(word(8), 319);
    EXPECT_EQ(word(10), 199);
    EXPECT_EQ(word(66), 320);
    EXPECT_EQ(bytes[bytes.size() - 769], char(0x0C));
    ASSERT_TRUE(loadPcx("arc.pcx"));
    EXPECT_EQ(surface.backdrop, surface.frame);
    EXPECT_EQ(0, std::memcmp(surface.picturePalette, surface.backdropPalette, 768));
    // the next names, and the fourth shot is number 3
    EXPECT_EQ(saveScreenShot(), "arc1.pcx");
    EXPECT_EQ(saveScreenShot(), "arc2.pcx");
    EXPECT_EQ(saveScreenShot(), "arc3.pcx");
}

TEST_F(PicturesTest, AScreenShotThatCannotBeCreatedIsLoggedNotPrinted) {
    surface.width = 320;
    surface.height = 200;
    surface.size = 320 * 200;
    surface.frame.assign(size_t(surface.size), 1);
    // the first free name leads nowhere: it does not exist, but cannot be made
    ASSERT_EQ(::symlink("/nonexistent-dir/arc.pcx", path("arc.pcx").c_str()), 0);
    startLog();
    std::string name = saveScreenShot();
    std::string log = stopLog();
    // An empty name tells the caller that no file was made; the reason goes to the log.
    EXPECT_EQ(name, "");
    EXPECT_NE(log.find("Unable to create PCX file arc.pcx"), std::string::npos) << log;
}

// ---- PNG ----

TEST_F(PicturesTest, PalettePngsOfEveryBitDepthGiveTheSameIndices) {
    // 4 colours used of an 8-entry palette: compaction renumbers them 0-3
    std::vector<uint8_t> idx = {1, 3, 5, 7, 7, 5, 3, 1, 3, 3, 1, 1};
    // The indices 1, 3, 5 and 7 become 0, 1, 2 and 3 in rising order, whatever the order in which
    // they appear in the picture.
    std::vector<uint8_t> want = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 0, 0};
    for (int depth : {4, 8}) {
        PngLayout s;
        s.width = 4;
        s.height = 3;
        s.colorType = 3;
        s.depth = depth;
        s.paletteSize = 8;
        s.indices = idx;
        writeFile("p.png", makePng(s));
        ASSERT_TRUE(loadPng("p.png", target(4, 3))) << depth;
        EXPECT_EQ(buffer, want) << depth;
    }
    // depths 1 and 2 hold fewer indices: 2 and 4 used
    for (int depth : {1, 2}) {
        PngLayout s;
        s.width = 5;
        s.height = 2;
        s.colorType = 3;
        s.depth = depth;
        s.paletteSize = 1 << depth;
        // At depth 2 the picture uses 0 and 3, at depth 1 it uses 0 and 1. Both are renumbered to
        // 0 and 1, so one expected result serves both. A row of five pixels also ends inside a
        // byte.
        int top = (1 << depth) - 1;
        s.indices = {0, uint8_t(top), 0, uint8_t(top), uint8_t(top), 0, 0, 0, uint8_t(top), 0};
        writeFile("p.png", makePng(s));
        ASSERT_TRUE(loadPng("p.png", target(5, 2))) << depth;
        EXPECT_EQ(buffer, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 0, 0, 1, 0})) << depth;
    }
}

TEST_F(PicturesTest, EveryRowFilterAndInterlaceDecodeToTheSamePicture) {
    PngLayout s;
    s.width = 13;
    s.height = 9;
    s.colorType = 3;
    s.depth = 8;
    s.paletteSize = 200;
    // Neither 13 nor 9 is a multiple of 8, so the interlace passes meet incomplete blocks at the
    // right and bottom edges.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            s.indices.push_back(uint8_t((x * 7 + y * 11 + x * y) % 200));
    std::vector<uint8_t> first;
    for (int filter = -1; filter <= 4; ++filter)
        for (bool interlaced : {false, true}) {
            s.filter = filter;
            s.interlaced = interlaced;
            writeFile("p.png", makePng(s));
            ASSERT_TRUE(loadPng("p.png", target(13, 9))) << filter << interlaced;
            // The first file, with libpng's own filters and no interlace, becomes the reference
            // for the other eleven. That shows only that they agree; the loop after this one
            // checks the reference itself.
            if (first.empty()) first = buffer;
            EXPECT_EQ(buffer, first) << "filter " << filter << " interlaced " << interlaced;
        }
    // the renumbering keeps the order of the file's indices
    std::set<uint8_t> used(s.indices.begin(), s.indices.end());
    std::vector<uint8_t> order(used.begin(), used.end());
    for (size_t i = 0; i < first.size(); ++i) {
        // The set is sorted, so the position of an index in it is the number the loader has to
        // give it.
        size_t at = size_t(std::find(order.begin(), order.end(), s.indices[i]) - order.begin());
        ASSERT_EQ(first[i], at);
    }
}

TEST_F(PicturesTest, APaletteOf200With37UsedEndsWith37EntriesAndBlack) {
    PngLayout s;
    s.width = 37;
    s.height = 1;
    s.colorType = 3;
    s.depth = 8;
    s.paletteSize = 200;
    // The indices rise from 3 to 183 in steps of 5, so pixel i is renumbered to i.
    for (int i = 0; i < 37; ++i)
        s.indices.push_back(uint8_t(i * 5 + 3));
    writeFile("p.png", makePng(s));
    ASSERT_TRUE(loadPng("p.png", target(40, 1)));
    // test palette entry i is (i, 255 - i, 128): never black; 37 is the added black
    for (int i = 0; i < 37; ++i) {
        // For i = 0 the old entry is (3, 252, 128), which divided by 4 gives (0, 63, 32).
        int was = i * 5 + 3;
        EXPECT_EQ(surface.picturePalette[i * 3], was / 4);
        EXPECT_EQ(surface.picturePalette[i * 3 + 1], (255 - was) / 4);
        EXPECT_EQ(surface.picturePalette[i * 3 + 2], 32);
    }
    for (int i = 37 * 3; i < 768; ++i)
        ASSERT_EQ(surface.picturePalette[i], 0) << i;
    // centred in 40 columns, the cleared columns the background black
    EXPECT_EQ(buffer[0], 37);
    // (40 - 37) / 2 = 1 column lies left of the picture, so its pixels 0 to 36 are in columns 1 to
    // 37, and columns 0, 38 and 39 show the background entry 37.
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[37], 36);
    EXPECT_EQ(buffer[38], 37);
    EXPECT_EQ(buffer[39], 37);
}

TEST_F(PicturesTest, TrueColourPicturesAreReducedToAPaletteWithRoomForTheDarkenedCopies) {
    struct Case {
        const char* what;
        int colorType, depth;
        bool interlaced;
    } cases[] = {
        {"RGB", 2, 8, false},           {"RGB 16-bit", 2, 16, false}, {"RGBA", 6, 8, false},
        {"RGBA 16-bit", 6, 16, true},   {"grey", 0, 8, false},        {"grey alpha", 4, 8, true},
        {"RGB interlaced", 2, 8, true},
    };
    for (const Case& c : cases) {
        PngLayout s;
        s.width = 6;
        s.height = 2;
        s.colorType = c.colorType;
        s.depth = c.depth;
        s.interlaced = c.interlaced;
        // three colours (grey: three levels); the second row with alpha half and 0
        s.rgba = {{200, 40, 0, 255}, {0, 100, 252, 255}, {200, 40, 0, 255}, {0, 100, 252, 255},
                  {12, 12, 12, 255}, {200, 40, 0, 255},  {200, 40, 0, 255}, {200, 40, 0, 255},
                  {200, 40, 0, 255}, {200, 40, 0, 128},  {200, 40, 0, 0},   {12, 12, 12, 255}};
        bool alpha = c.colorType == 4 || c.colorType == 6;
        bool grey = c.colorType == 0 || c.colorType == 4;
        writeFile("p.png", makePng(s));
        ASSERT_TRUE(loadPng("p.png", target(6, 2))) << c.what;
        // Looks a pixel up through the palette, because the numbering of the reduced colours is
        // not part of what is tested. The picture fills the target exactly, so x can run over both
        // rows as one index from 0 to 11.
        auto colour = [&](int x) {
            const uint8_t* e = surface.picturePalette + buffer[size_t(x)] * 3;
            return std::vector<int>{e[0], e[1], e[2]};
        };
        // exact: so few colours need no cutting; alpha over black
        for (int i = 0; i < 12; ++i) {
            // The steps are rounded down one after the other. Red 200 at alpha 128 gives 200 * 128
            // / 255 = 100 and then 100 / 4 = 25. Types without alpha count as opaque, and grey
            // types show the red level in all three channels.
            const auto& p = s.rgba[size_t(i)];
            int a = alpha ? p[3] : 255;
            std::vector<int> want;
            for (int ch = 0; ch < 3; ++ch)
                want.push_back((grey ? p[0] : p[ch]) * a / 255 / 4);
            EXPECT_EQ(colour(i), want) << c.what << " pixel " << i;
        }
        if (alpha) {
            // Pixel 10 has alpha 0, so nothing of its colour is left over the black.
            EXPECT_EQ(colour(10), (std::vector<int>{0, 0, 0})) << c.what;
        }
    }
}

// A tRNS colour key is read and has no effect: the keyed colour shows as
// itself, not as black.
TEST_F(PicturesTest, AColourKeyedByTrnsShowsAsItself) {
    for (int type : {2, 0}) {
        PngLayout s;
        s.width = 2;
        s.colorType = type;
        s.rgba = {{252, 0, 0, 255}, {0, 200, 0, 255}};
        s.keyed = true;
        s.key = {252, 0, 0};
        writeFile("k.png", makePng(s));
        ASSERT_TRUE(loadPng("k.png", target(2, 1))) << type;
        const uint8_t* e = surface.picturePalette + buffer[0] * 3;
        // 252 / 4 = 63. The grey file stores only the red level, so the same 63 appears in all
        // three channels. Had the key made the pixel transparent, it would be black.
        std::vector<int> want =
            type == 2 ? std::vector<int>{63, 0, 0} : std::vector<int>{63, 63, 63};
        EXPECT_EQ((std::vector<int>{e[0], e[1], e[2]}), want) << type;
    }
}

TEST_F(PicturesTest, APhotoOfManyColoursIsCutToTheLimitWithoutDithering) {
    PngLayout s;
    s.width = 64;
    s.height = 64;
    s.colorType = 2;
    s.depth = 8;
    // Red follows x and green follows y, so all 4096 pixels have different colours and the
    // reduction has to merge many of them.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            s.rgba.push_back({uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2), 255});
    writeFile("p.png", makePng(s));
    ASSERT_TRUE(loadPng("p.png", target(64, 64)));
    // The picture fills the target, so only its own colours are counted here and not the
    // background.
    std::set<uint8_t> used(buffer.begin(), buffer.end());
    EXPECT_LE(used.size(), size_t(kTrueColourLimit));
    // The lower bound catches a reduction that stays within the limit by throwing away far more
    // colours than it has to.
    EXPECT_GE(used.size(), size_t(kTrueColourLimit - 10));
    // no dithering: a flat area stays flat, and every colour is near its pixel's
    int worst = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const uint8_t* e = surface.picturePalette + buffer[size_t(i)] * 3;
        const auto& p = s.rgba[size_t(i)];
        // The 6-bit entry is scaled back by 4 before the comparison, and the differences of the
        // three channels are added. The bound of 80 below is therefore for the sum, not for a
        // single channel.
        int d = std::abs(e[0] * 4 - p[0]) + std::abs(e[1] * 4 - p[1]) + std::abs(e[2] * 4 - p[2]);
        worst = std::max(worst, d);
    }
    EXPECT_LT(worst, 80);
    // entries after the colours used (and the background) are 0
    int k = *used.rbegin() + 1;
    // The highest index used is k - 1 and entry k is the background, so the check for zeros begins
    // at entry k + 1.
    for (int i = (k + 1) * 3; i < 768; ++i)
        ASSERT_EQ(surface.picturePalette[i], 0);
}

TEST_F(PicturesTest, BadPngFilesFailAndSayWhy) {
    PngLayout good;
    good.width = 4;
    good.height = 2;
    good.colorType = 3;
    good.depth = 8;
    good.paletteSize = 4;
    good.indices = {0, 1, 2, 3, 3, 2, 1, 0};
    std::string ok = makePng(good);
    // Changes one byte of the good file and leaves the header's CRC as it was. The cases that
    // expect a message of their own thus also require that the loader reports the bad field rather
    // than the CRC. Offset 16 is the top byte of the width: 0x7F there turns 4 into 0x7F000004.
    auto withByte = [&](size_t at, uint8_t v) {
        std::string s = ok;
        s[at] = char(v);
        return s;
    };
    PngLayout beyond = good;
    beyond.indices[3] = 9; // beyond the palette of 4
    struct Case {
        const char* what;
        std::string file;
        const char* logged; // nullptr: anything
    } cases[] = {
        {"bad signature", withByte(1, 'Q'), "Not a PNG file"},
        {"colour type 5", withByte(25, 5), "Unsupported PNG color type 5 (has to be 3)"},
        {"palette of 16 bits", withByte(24, 16), "Unsupported PNG bit depth 16 (8 bit max.)"},
        {"interlace method 2", withByte(28, 2), "PNG Interlace unsupported"},
        {"huge width", withByte(16, 0x7F), "PNG picture too large"},
        {"CRC of the header", withByte(30, 0x55), nullptr},
        {"cut short", ok.substr(0, ok.size() - 20), nullptr},
        {"index beyond the palette", makePng(beyond), "beyond its palette"},
    };
    for (const Case& c : cases) {
        // Every case writes over the same file and gets a refilled target, so a buffer still full
        // of 99 at the end shows that this load wrote nothing.
        writeFile("p.png", c.file);
        startLog();
        EXPECT_FALSE(loadPng("p.png", target(4, 2))) << c.what;
        std::string log = stopLog();
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        }
        // nothing of the failed file reached the target
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, 99)) << c.what;
    }
    // The unchanged file loads, so the failures above come from the altered bytes and not from the
    // picture they were made of.
    writeFile("p.png", ok);
    EXPECT_TRUE(loadPng("p.png", target(4, 2)));
    EXPECT_FALSE(loadPng("missing.png", target(4, 2)));
    // a file far larger than any screen's picture is not read at all
    std::filesystem::resize_file(path("p.png"), kPictureMaxFileBytes + 1);
    startLog();
    EXPECT_FALSE(loadPng("p.png", target(4, 2)));
    EXPECT_NE(stopLog().find("Cannot read PNG file p.png"), std::string::npos);
    std::filesystem::rename(path("p.png"), path("p.pcx"));
    EXPECT_FALSE(loadPcx("p.pcx", target(4, 2)));
}

// ---- placing, scaling, turning ----

struct Bounds {
    // The limits start out reversed, so the first painted pixel sets all four. If nothing is
    // painted, right and bottom stay -1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Takes 0 for background, so it measures correctly only for a picture that has no pixel of value
// 0, such as those of patternPcx().
Bounds paintedArea(const std::vector<uint8_t>& px, int w, int h) {
    Bounds b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)] != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// A 256-colour PCX of w x h whose pixel (x, y) is 1 + (x + 3 * y) % 150.
std::string patternPcx(int w, int h) {
    // The values lie between 1 and 150. None is 0, which paintedArea() relies on, and none reaches
    // 0xC0, so each byte stands for one pixel without a run count.
    std::string data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data += char(1 + (x + 3 * y) % 150);
    return makePcx(8, 1, w, h, w, data, std::string(768, 0));
}

TEST_F(PicturesTest, TheScaleCasesOfTheScreen) {
    // The tighter side decides: for 640 x 480, 320 / 640 allows 50 % and 200 / 480 only 41.
    // Without the fit flag 160 x 100 stays at 100 %, while 640 x 480 is shrunk with or without it.
    // A very wide picture can round down to 0.
    struct Case {
        int pw, ph, tw, th;
        bool fit;
        int percent;
    } cases[] = {
        {160, 100, 320, 200, true, 200}, {160, 100, 320, 200, false, 100},
        {640, 480, 320, 200, true, 41},  {640, 480, 320, 200, false, 41},
        {400, 200, 320, 200, true, 80},  {320, 400, 320, 200, true, 50},
        {100, 100, 320, 200, true, 200}, {330, 190, 320, 200, true, 96},
        {1, 1, 320, 200, true, 20099},   {50000, 10, 320, 200, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureScale(c.pw, c.ph, c.tw, c.th, c.fit), c.percent)
            << c.pw << "x" << c.ph << " in " << c.tw << "x" << c.th;
}

TEST_F(PicturesTest, APictureAtTwiceItsSizeDoublesEveryPixel) {
    settings.scaletofit = kYes;
    writeFile("p.pcx", patternPcx(160, 100));
    ASSERT_TRUE(loadPcx("p.pcx", target(320, 200)));
    // Each source pixel covers a 2 x 2 block. Target (3, 5) comes from source (1, 2) and holds 1 +
    // (1 + 6) % 150 = 8.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(buffer[size_t(y) * 320 + size_t(x)], 1 + (x / 2 + 3 * (y / 2)) % 150)
                << x << "," << y;
}

TEST_F(PicturesTest, ALargePictureIsShrunkAndCentred) {
    // 640 x 480 at 41 %: 262 x 196, centred (with a sound card the samples
    // are served every 200 lines meanwhile; every line still counts once)
    settings.soundcard = 1;
    writeFile("p.pcx", patternPcx(640, 480));
    ASSERT_TRUE(loadPcx("p.pcx", target(320, 200)));
    Bounds b = paintedArea(buffer, 320, 200);
    // 640 * 41 / 100 = 262 and 480 * 41 / 100 = 196, both rounded down, which leaves margins of 29
    // columns and 2 lines.
    EXPECT_EQ(b.left, (320 - 262) / 2);
    EXPECT_EQ(b.right - b.left + 1, 262);
    EXPECT_EQ(b.top, (200 - 196) / 2);
    EXPECT_EQ(b.bottom - b.top + 1, 196);
    // 400 x 200 at 80 %: 320 x 160, centred vertically
    writeFile("p.pcx", patternPcx(400, 200));
    ASSERT_TRUE(loadPcx("p.pcx", target(320, 200)));
    b = paintedArea(buffer, 320, 200);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 319);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.bottom, 179);
    // five source columns give four: the first dropped, the second kept
    EXPECT_EQ(buffer[20 * 320 + 0], 1 + (1 + 3 * 1) % 150);
    // as wide as the screen and taller: only the lines are dropped
    writeFile("p.pcx", patternPcx(320, 400));
    // pictureScale() gives 50 % for this size, yet the width already fits and is kept at 320. The
    // painted area therefore covers the whole screen instead of a strip 160 wide.
    ASSERT_TRUE(loadPcx("p.pcx", target(320, 200)));
    b = paintedArea(buffer, 320, 200);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 319);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 199);
    EXPECT_EQ(buffer[5], 1 + (5 + 3) % 150); // row 0 is source line 1, full width
}

TEST_F(PicturesTest, UnscaledPicturesArePlacedByShotPosition) {
    // The free space is 160 columns and 100 lines. Position 0 halves both, 1 is the top right
    // corner, 2 the bottom right corner, and 3 the right edge at half height.
    struct Case {
        int position, left, top;
    } cases[] = {{0, 80, 50}, {1, 160, 0}, {2, 160, 100}, {3, 160, 50}};
    writeFile("p.pcx", patternPcx(160, 100));
    for (const Case& c : cases) {
        settings.shotposition = kBaseShotposition + c.position;
        ASSERT_TRUE(loadPcx("p.pcx", target(320, 200)));
        Bounds b = paintedArea(buffer, 320, 200);
        EXPECT_EQ(b.left, c.left) << c.position;
        EXPECT_EQ(b.top, c.top) << c.position;
        EXPECT_EQ(b.right - b.left + 1, 160) << c.position;
        EXPECT_EQ(b.bottom - b.top + 1, 100) << c.position;
    }
}

TEST_F(PicturesTest, RotatePicTurnsThePictureForATurnedMenu) {
    // 3 x 2 in a 4 x 6 screen: laid out in 6 x 4 (centred at (1, 1)), then turned
    std::string data = {1, 2, 3, 4, 5, 6};
    writeFile("p.pcx", makePcx(8, 1, 3, 2, 3, data, std::string(768, 0)));
    // The turn needs both this setting and a turned orientation; the last load below keeps
    // orientation 2 and comes out upright with the setting off.
    settings.rotatepic = kYes;
    textGeometry.orientation = 1;
    ASSERT_TRUE(loadPcx("p.pcx", target(4, 6)));
    // turned target (column j, row i) -> screen (column i, row 5 - j)
    EXPECT_EQ(buffer, pixelsOf({"....", "....", ".36.", ".25.", ".14.", "...."}));
    // The first pixel, at column 1 and row 1 of the layout, went to column 1, row 4 before. Now it
    // goes to column 3 - 1 = 2, row 1.
    textGeometry.orientation = 2;
    ASSERT_TRUE(loadPcx("p.pcx", target(4, 6)));
    // -> screen (column 3 - i, row j)
    EXPECT_EQ(buffer, pixelsOf({"....", ".41.", ".52.", ".63.", "....", "...."}));
    settings.rotatepic = kNo;
    ASSERT_TRUE(loadPcx("p.pcx", target(4, 6)));
    // Upright, the picture is centred in the 4 x 6 screen directly: column (4 - 3) / 2 = 0 and row
    // (6 - 2) / 2 = 2.
    EXPECT_EQ(buffer, pixelsOf({"....", "....", "123.", "456.", "....", "...."}));
}

} // namespace
