// The menu with the demo cabinet's pictures, driven headless by scripted
// input: the snap of each game behind the list once the cursor stops on
// it, the second emulator's backdrop, the information window, and F12.
#include "frontend/display/pictures.h"
#include "frontend/settings/settings.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <png.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Fixture for whole runs of the menu as a separate program. SetUp lays out two emulators, their
// games and pictures in the temporary directory and starts the server; a test then writes
// talvoren.cfg and input.txt, calls run, and checks the shots, log and settings left behind.
class PicturesRunTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        mkdir(path("run").c_str(), 0700);
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        setenv("TALVOREN_VIDEO", "headless", 1);
        setenv("TALVOREN_AUDIO", "null", 1);
        // Only the name is set here; each test has to write input.txt before it runs the menu.
        setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
        // The date is pinned because the menu changes its scheme late in December, which would no
        // longer match the golden pictures.
        setenv("TALVOREN_CLOCK", "2026-06-01 12:00:00", 1);
        unsetenv("TALVOREN_DRIVES");
        tlvtest::installFont();
        makeDir("mame/roms");
        makeDir("console/roms");
        // One demo program serves as the executable of both emulators.
        std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/mame"));
        std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("console/console"));
        for (const char* g : {"astrobl", "duckhunt2", "tankbat", "towerup", "vecwars"})
            writeFile(std::string("mame/roms/") + g + ".zip", "z");
        for (const char* g : {"brickout", "froggo"})
            writeFile(std::string("console/roms/") + g + ".zip", "z");
        for (const char* f : {"console.app", "console.nms"})
            std::filesystem::copy_file(std::string(TLV_SOURCE_DIR) + "/demo/template/" + f,
                                       path(f));
        // A failed assertion returns from SetUp at once, so server stays -1 and TearDown has
        // nothing to stop.
        ASSERT_EQ(run("mkpictures", {root}), 0);
        server = tlvtest::startBiosServer(path("run"));
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            // Reaps the child, so the server is gone before the base class tears down.
            waitpid(server, nullptr, 0);
        }
        unsetenv("TALVOREN_INPUT");
        unsetenv("TALVOREN_VIDEO");
        unsetenv("TALVOREN_AUDIO");
        unsetenv("TALVOREN_CLOCK");
        TempDirTest::TearDown();
    }
    // Returns the program's exit code; its output goes to stdout.txt, which the tests print when a
    // run fails.
    int run(const char* name, std::vector<std::string> args) {
        return tlvtest::runToEnd(tlvtest::program(name), args, path("stdout.txt"));
    }
    int server = -1;
};

// An indexed picture: pixels holds one palette index per byte, row by row, and rgb three bytes per
// palette entry, so index p has its colour at rgb[3 * p].
struct Indexed {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rgb; // 8-bit
};

// A PNG file in memory with a read position; at never passes the end of data.
struct Bytes {
    std::string data;
    size_t at = 0;
};

// Read callback for libpng, which expects exactly n bytes. A short file ends in png_error, which
// does not return but jumps to the setjmp in readShot.
void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* b = static_cast<Bytes*>(png_get_io_ptr(png));
    if (n > b->data.size() - b->at) png_error(png, "short");
    std::memcpy(out, b->data.data() + b->at, n);
    b->at += n;
}

// The shot as written: indices and its 256-entry palette, untransformed.
bool readShot(Bytes& bytes, Indexed& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given above, libpng's default one jumps back here on an error in any
    // later call; the caller gets false and out may be partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &bytes, readBytes);
    png_read_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    png_colorp pal = nullptr;
    int n = 0;
    // The palette belongs to libpng's structures, so its colours are copied out before these are
    // destroyed.
    png_get_PLTE(png, info, &pal, &n);
    for (int i = 0; i < n; ++i)
        out.rgb.insert(out.rgb.end(), {pal[i].red, pal[i].green, pal[i].blue});
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    // Rows are placed width bytes apart, which fits one byte per pixel.
    for (int y = 0; y < out.height; ++y)
        png_read_row(png, out.pixels.data() + size_t(y) * size_t(out.width), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

TEST_F(PicturesRunTest, TheSnapsFollowTheCursorAndF12SavesTheMenu) {
    writeFile("talvoren.cfg", "logging=2\nticks=91\nexplodewin=0\n");
    std::string script;
    // the list: Astro Blaster, Astro Blaster (Japan), Duck Season, Tank Battalion, ...
    const char* names[] = {"astrobl", "astroblj", "duckhunt2", "tankbat", "towerup"};
    // The cursor starts on the first game, so only the later four need a Down. The names must
    // stand in list order, as each picks the golden file for its row.
    for (int i = 0; i < 5; ++i) {
        if (i > 0) script += "tap Down\n";
        script += "wait 300\nshot " + path(std::string("snap-") + names[i] + ".png") + "\n";
    }
    script += "tap F12\nwait 200\nshot " + path("f12.png") + "\n";
    // 5 opens the information window and Esc closes it; 6 then changes to the second emulator, and
    // the last Esc leaves the menu so that the run ends.
    script += "tap 5\nwait 300\nshot " + path("info.png") + "\ntap Esc\nwait 200\n";
    script += "tap 6\nwait 300\nshot " + path("console.png") + "\ntap Esc\n";
    writeFile("input.txt", script);
    ASSERT_EQ(run("talvoren", {"1"}), 0) << readFile("stdout.txt");
    std::string log = readFile("Talvoren.LOG");
    for (const char* n : names) {
        std::string file = std::string("frontend/startup/golden/snap-") + n + ".png";
        EXPECT_TRUE(tlvtest::matchesGoldenPng(path(std::string("snap-") + n + ".png"), file)) << n;
    }
    // the clone's picture is its parent's; the PCX, MAME's snapshot folder
    for (const char* line :
         {"Loading PNG screen shot c:\\mame\\snap\\ASTROBL.png", "Getting screen shot:ASTROBLJ",
          "Loading PCX screen shot c:\\mame\\pcx\\DUCKHUNT2.pcx",
          "Loading PNG screen shot c:\\mame\\snap\\TANKBAT\\0000.png"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("Saving Screen Shot arc.pcx"), std::string::npos) << log;
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("info.png"), "frontend/startup/golden/info.png"));
    EXPECT_TRUE(
        tlvtest::matchesGoldenPng(path("console.png"), "frontend/startup/golden/console.png"));

    // F12's file holds the frame the menu presented
    setDefaults();
    Bytes shot{readFile("f12.png")};
    Indexed shown;
    ASSERT_TRUE(readShot(shot, shown));
    ASSERT_GT(shown.width, 0);
    std::string bytes = readFile("arc.pcx");
    // Sized from the shot, so the decoder's target has the same dimensions; a pixel it leaves
    // unwritten stays 0.
    std::vector<uint8_t> decoded(shown.pixels.size(), 0);
    ASSERT_TRUE(loadPcxBytes(bytes, PictureTarget{decoded.data(), shown.width, shown.height}));
    EXPECT_EQ(decoded, shown.pixels);
    // A 256-colour PCX file ends in a marker byte and 768 palette bytes, 769 in all. The check
    // also keeps the offset below from wrapping on a short file.
    ASSERT_GE(bytes.size(), 769u);
    for (int i = 0; i < 768; ++i) {
        // The cast matters where char is signed: a palette byte of 200 would otherwise read as
        // -56.
        int pcx = uint8_t(bytes[bytes.size() - 768 + size_t(i)]);
        // A difference of 3 is what dropping the low two bits of an 8-bit value can cost: 255
        // becomes 252.
        ASSERT_LE(std::abs(pcx - shown.rgb[size_t(i)]), 3) << "palette byte " << i;
    }
}

// The Center Screen from the control menu (its tenth entry for MAME), over
// the cabinet's "chart.pcx": two steps left and one up move the whole
// picture 16 pixels left and a line up; Start 2 goes back to the control
// menu, and the main list has its game's picture again, at the new place,
// which the settings file keeps.
TEST_F(PicturesRunTest, CenterScreenFromTheControlMenu) {
    writeFile("talvoren.cfg", "logging=2\nticks=91\nexplodewin=0\n");
    std::string script = "wait 300\nshot " + path("list-before.png") + "\ntap 2\nwait 100\n";
    // Nine steps down from the first entry reach the tenth.
    for (int i = 0; i < 9; ++i)
        script += "tap Down\nwait 50\n";
    script += "tap 1\nwait 300\nshot " + path("chart.png") + "\n";
    script += "tap Left\nwait 100\ntap Left\nwait 100\ntap Up\nwait 300\nshot " +
              path("chart-moved.png") + "\n";
    script += "tap 2\nwait 200\ntap Esc\nwait 300\nshot " + path("list-after.png") + "\ntap Esc\n";
    writeFile("input.txt", script);
    ASSERT_EQ(run("talvoren", {"1"}), 0) << readFile("stdout.txt");
    // The file keeps steps, not pixels: 2 stands for the 16 pixels to the left, 8 a step.
    EXPECT_EQ(tlvtest::settingInFile(readFile("talvoren.cfg"), "centerx"), "2");
    EXPECT_EQ(tlvtest::settingInFile(readFile("talvoren.cfg"), "centery"), "1");
    auto shot = [&](const char* name) {
        Bytes bytes{readFile(name)};
        Indexed out;
        EXPECT_TRUE(readShot(bytes, out)) << name;
        return out;
    };
    Indexed listBefore = shot("list-before.png"), chart = shot("chart.png"),
            moved = shot("chart-moved.png"), listAfter = shot("list-after.png");
    ASSERT_EQ(chart.width, 640);
    ASSERT_EQ(moved.width, 640);
    ASSERT_EQ(listAfter.width, 640);
    EXPECT_NE(chart.pixels, listBefore.pixels); // the chart, not the game's picture
    // Counts the pixels of after whose colour differs from the one 16 to the right and a line
    // below in before. The loops stop at 624 and 479 because the last 16 columns and the last line
    // have no source pixel.
    auto movedBy = [](const Indexed& before, const Indexed& after) {
        int wrong = 0;
        for (int y = 0; y < 479; ++y)
            for (int x = 0; x < 624; ++x) {
                // For x 0, y 0 this compares offset 0 with 656; the last pair reads offset 307199,
                // the final pixel of a 640x480 shot.
                size_t a = size_t(y) * 640 + x, b = size_t(y + 1) * 640 + x + 16;
                // Colours are compared, not indices, since each shot carries its own palette.
                wrong += std::memcmp(&after.rgb[after.pixels[a] * 3u],
                                     &before.rgb[before.pixels[b] * 3u], 3) != 0;
            }
        return wrong;
    };
    EXPECT_EQ(movedBy(chart, moved), 0);
    // The whole frame is compared, so anything on the list screen that kept its old place would
    // count as wrong.
    EXPECT_EQ(movedBy(listBefore, listAfter), 0);
    EXPECT_TRUE(tlvtest::matchesGoldenPng(path("chart-moved.png"),
                                          "frontend/startup/golden/centre-chart-moved.png"));
}

} // namespace
