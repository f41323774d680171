/*
 * Brings the front-end's display up without a screen, draws known pictures and compares frames
 * with stored PNG files. A test first needs the font in the current directory, then startDisplay,
 * then drawing, and a presented frame before matchesGoldenFrame can compare one. matchesGoldenPng
 * works from a shot file instead and needs no display in the test process. Both read PNGs through
 * readPng, and both replace the golden file instead of comparing when regeneration is asked for.
 */
#include "tests/support/display.h"

#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/settings.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tlvtest {

void installFont() {
    // The target is a relative name, so the test directory must already be current. Overwriting
    // lets a test install the font more than once.
    std::filesystem::copy_file(TLV_FONT_FILE, "talvoren.fnt",
                               std::filesystem::copy_options::overwrite_existing);
}

// Repeats the start-up steps in their order, ending with the front-end's own startDisplay. That
// call needs its leading :: because this function hides the global one inside the namespace.
void startDisplay(bool hires, int fontsize, int orientation, bool reopenHost) {
    if (reopenHost) vid::closeHost();
    // Defaults come before the fields set below, so that the test's choices are the last word.
    setDefaults();
    settings.vga640x480 = hires ? 1 : 0;
    // fontsize is an offset: 0 selects kBaseFontsize itself.
    settings.fontsize = kBaseFontsize + fontsize;
    // Orientation slot 0 is the one that counts because curremu is set to 0 too.
    settings.orientation[0] = orientation;
    settings.curremu = 0;
    queryVesaMode();
    computeLayout();
    allocateSurfaces();
    loadFirstPicture(); // no picture of an earlier test stays shown
    setVideoMode();
    initialiseText();
    ::startDisplay(false);
}

void loadBandedPicture() {
    // The colour depends on x + y alone, which makes the bands diagonal. Sums 0 to 23 give 32, 24
    // to 47 give 33, and the remainder by 72 keeps the highest at 103.
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.backdrop[size_t(y) * surface.width + x] = uint8_t(32 + ((x + y) / 24) % 72);
    // the picture's own colours: the standard palette, whatever was composed before
    std::memcpy(surface.picturePalette, vid::kDefaultVgaPalette.data(), 768);
    // The pixels, the picture palette and these flags are set before composing, and loadDac comes
    // last so that it gets the backdrop palette as composing leaves it.
    surface.pictureFitted = false;
    surface.backdropShown = true;
    composePalette();
    loadDac(surface.backdropPalette);
}

void drawSampleScreen() {
    clearFrame();
    const TextGeometry& g = textGeometry;
    drawText(0, 1, "Talvoren 2.45", settings.extracolour, true, 0, 0, 1);
    drawText(0, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", settings.forecolour, true, 0, 0, 1);
    drawText(0, 3, "abcdefghijklmnopqrstuvwxyz !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
             settings.clonecolour, true, 0, 0, 1);
    // Eight rows of 32 go through all 256 character codes: part 2 with i = 1 is code 65, "A". Code
    // 0 would end the string at its first byte, so a space takes its place. The 33rd byte holds
    // the terminator.
    char line[33];
    for (int part = 0; part < 8; ++part) {
        for (int i = 0; i < 32; ++i)
            line[i] = char(part * 32 + i == 0 ? ' ' : part * 32 + i);
        line[32] = 0;
        drawText(0, 5 + part, line, part % 2 ? 11 : 15, false, 0, 0, 1);
    }
    drawCursorBar(3, 0, 12, 0, 11);
    drawText(0, 14, "Cursor bar", 0, false, 0, 0, 1);
    // the small font, a window frame of colour pictures and the title tab
    // small rows below the main rows of the lines above
    int top = 15 * g.mainGlyphHeight / 8 - 2;
    // top counts small rows, eight pixels high, where fifteen main rows end, less 2. With a main
    // glyph height of 16 it is 15 * 16 / 8 - 2 = 28, so this text stands in small row 32, two rows
    // below the main text.
    drawText(0, top + 4, "The small font: 6 x 8 cells", 10, true, 0, 0, 0);
    fillCells(0, top + 6, 20, 5, 1);
    int key = currentScheme.iconKey;
    // The window is 20 by 5 cells, the area just filled: two rows of top edge, two rows with only
    // the sides, drawn by the next loop, and the bottom edge in row top + 10. Columns 0 and 19
    // take their own end pieces.
    for (int x = 0; x < 20; ++x) {
        drawCell(x, top + 6, x == 0 ? 207 : x == 19 ? 206 : 203, key, false, 0, 0, 0);
        drawCell(x, top + 7, x == 0 ? 209 : x == 19 ? 210 : 208, key, false, 0, 0, 0);
        drawCell(x, top + 10, x == 0 ? 204 : x == 19 ? 205 : 202, key, false, 0, 0, 0);
    }
    for (int y = top + 8; y < top + 10; ++y) {
        drawCell(0, y, 200, key, false, 0, 0, 0);
        drawCell(19, y, 201, key, false, 0, 0, 0);
    }
    // Drawn after the frame, since this cell and the title lie over its top edge.
    drawCell(18, top + 6, 211, key, false, 2, 4, 0);
    drawText(1, top + 6, "Window", settings.extracolour, true, 0, 4, 0);
    drawText(2, top + 8, "Inside", settings.forecolour, true, 0, 0, 0);
    // A column five cells high: 212 and 213 at its ends, 214 in the middle and 215 in the two
    // cells between.
    for (int i = 0; i < 5; ++i)
        drawCell(22, top + 6 + i,
                 i == 0   ? 212
                 : i == 4 ? 213
                 : i == 2 ? 214
                          : 215,
                 key, false, 1, 0, 0);
    // The tab is two rows high and six cells wide: a left end in column 25, a repeated middle in
    // 26 to 29 and a right end in 30.
    drawCell(25, top + 6, 217, key, false, 0, 0, 0);
    drawCell(25, top + 7, 218, key, false, 0, 0, 0);
    for (int x = 26; x < 30; ++x) {
        drawCell(x, top + 6, 221, key, false, 0, 0, 0);
        drawCell(x, top + 7, 222, key, false, 0, 0, 0);
    }
    drawCell(30, top + 6, 219, key, false, 0, 0, 0);
    drawCell(30, top + 7, 220, key, false, 0, 0, 0);
    drawCell(32, top + 6, 216, key, false, 0, 0, 0);
    for (int i = 0; i < 6; ++i)
        shadeCell(33 + i, top + 8, 0);
}

namespace {

// Decodes a PNG into packed RGB, three bytes a pixel, with libpng's simplified interface. w and h
// are set only once the header has been read, so callers look at them only after true.
bool readPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be chosen before PNG_IMAGE_SIZE, which computes the buffer from it, and
    // before finish_read, which converts the stored pixels to it.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    w = int(image.width);
    h = int(image.height);
    bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace

::testing::AssertionResult matchesGoldenFrame(const std::string& name) {
    std::string path = std::string(TLV_SOURCE_DIR) + "/tests/" + name;
    const char* regenerate = std::getenv("TLV_REGENERATE_GOLDEN");
    // Only the exact value "1" regenerates; with anything else the comparison runs.
    if (regenerate && std::strcmp(regenerate, "1") == 0) {
        if (vid::writeShot(path.c_str()) != 0)
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    vid::ShownFrame frame;
    if (!vid::lastFrame(&frame)) return ::testing::AssertionFailure() << "no frame presented";
    int w, h;
    std::vector<uint8_t> rgb;
    if (!readPng(path, w, h, rgb))
        return ::testing::AssertionFailure()
               << "cannot read " << path << " (TLV_REGENERATE_GOLDEN=1 writes it)";
    // The loop below indexes both images with one counter, so unequal sizes have to end here.
    if (w != frame.width || h != frame.height)
        return ::testing::AssertionFailure() << name << " is " << w << "x" << h << ", the frame "
                                             << frame.width << "x" << frame.height;
    int differ = 0, firstX = -1, firstY = -1;
    for (int i = 0; i < w * h; ++i) {
        // The frame holds palette indexes and the PNG holds colours, so each index is looked up
        // first: index 5 starts at byte 15 of frame.rgb. Different indexes with the same colour
        // therefore match.
        const uint8_t* c = frame.rgb + frame.pixels[i] * 3;
        // differ++ is reached only for a differing pixel and is 0 only at the first, whose place
        // is kept. In a frame 640 wide, i = 650 is (10, 1).
        if (std::memcmp(c, &rgb[size_t(i) * 3], 3) != 0 && differ++ == 0) {
            firstX = i % w;
            firstY = i / w;
        }
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    // talvoren.fnt is made at build time from Debian's console and X fonts
    return ::testing::AssertionFailure()
           << differ << " pixels differ from " << name << ", the first at (" << firstX << ", "
           << firstY << ") (if only text differs: were console-setup-linux or xfonts-base "
           << "updated? regenerate with TLV_REGENERATE_GOLDEN=1 and look)";
}

} // namespace tlvtest

namespace tlvtest {

::testing::AssertionResult matchesGoldenPng(const std::string& shot, const std::string& name) {
    std::string path = std::string(TLV_SOURCE_DIR) + "/tests/" + name;
    const char* regenerate = std::getenv("TLV_REGENERATE_GOLDEN");
    if (regenerate && std::strcmp(regenerate, "1") == 0) {
        std::error_code ec;
        // With an error code the copy does not throw, and a failure becomes an ordinary assertion
        // result.
        std::filesystem::copy_file(shot, path, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    int w, h, sw, sh;
    std::vector<uint8_t> rgb, shotRgb;
    if (!readPng(shot, sw, sh, shotRgb))
        return ::testing::AssertionFailure() << "cannot read the shot " << shot;
    if (!readPng(path, w, h, rgb))
        return ::testing::AssertionFailure()
               << "cannot read " << path << " (TLV_REGENERATE_GOLDEN=1 writes it)";
    if (w != sw || h != sh)
        return ::testing::AssertionFailure()
               << name << " is " << w << "x" << h << ", the shot " << sw << "x" << sh;
    int differ = 0;
    // Equal sizes were checked above, so both buffers have the same length. Each step is one
    // pixel, counted once however many of its channels differ.
    for (size_t i = 0; i < rgb.size(); i += 3)
        differ += std::memcmp(&rgb[i], &shotRgb[i], 3) != 0;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ from " << name;
}

} // namespace tlvtest
