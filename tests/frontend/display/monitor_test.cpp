// The monitor's side of the display: what the extension is told (the
// output, the timings, the picture position), the CRT controller writes of
// the centring and the arcade totals, the Center Screen over its chart and
// the test patterns (golden frames in tests/frontend/display/golden/).
#include "common/resident.h"
#include "frontend/display/centring.h"
#include "frontend/display/output.h"
#include "frontend/display/patterns.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/extension/extension.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

// The calls an extension answered, as "d1,0 h105,9 ..." ('e' signed).
std::string seen;
// Turns a call into a word made of the service letter, bl and bh, so a test can compare the kind,
// the values and the order of calls with one string. A call of 'h' with bl 105 and bh 9 becomes
// "h105,9"; services outside the list, such as a plain query, leave no trace.
void recordCall(const ext::Request& r, const ext::Answer&) {
    static const char kDisplayServices[] = "defghi";
    if (!std::strchr(kDisplayServices, r.service)) return;
    if (!seen.empty()) seen += ' ';
    // The position is sent in bytes but may be negative: read as int8_t, F0h gives -16, where the
    // other services would show 240.
    bool isSigned = r.service == 'e';
    seen += r.service + std::to_string(isSigned ? int(int8_t(r.bl)) : int(r.bl)) + "," +
            std::to_string(isSigned ? int(int8_t(r.bh)) : int(r.bh));
}

// Gives a test its own directory, a fixed clock and a running extension server, with the calls to
// it recorded in `seen`. The display code keeps its state in globals, so what a test changes has
// to be put back here for the next one.
class MonitorTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        // Has to be set before the server starts: the child takes its environment from this
        // process, and both sides must use the same directory to find each other.
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        server = tlvtest::startProgram(tlvtest::program("tlvbios"), {"serve"});
        // The server needs a moment before it answers. This polls every 10 ms, for about five
        // seconds at the most, and leaves it to the assertion below to stop the test if nothing
        // came.
        for (int i = 0; i < 500 && !residentPresent(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(residentPresent());
        ASSERT_TRUE(ext::addCallObserver(recordCall));
        returnStart = false;
        timingMode = 0;
        // Cleared last, so the record starts empty whatever the set-up itself may have called.
        seen.clear();
    }
    // The observer goes first, so nothing done during the clean-up is recorded, and the server is
    // ended and waited for before the base class finishes with the directory.
    void TearDown() override {
        ext::removeCallObserver(recordCall);
        logClose();
        returnStart = false;
        testChartLoader = savedLoader;
        uiState = kStateMainList;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        TempDirTest::TearDown();
    }
    // A failed call gives an empty string, so a test that searches the dump for a text fails
    // instead of reading stale data.
    std::string dump() {
        ext::Request r;
        r.service = ext::kServeDump;
        ext::Answer a;
        return ext::call(r, a) ? a.text : std::string();
    }
    static int crtc(int index) { return vid::crtcRegister(index); }
    // Reads the picture as the monitor shows it, with the centring applied, while framePixel()
    // below reads the frame the program drew. Comparing the two shows how far the picture has
    // moved. Without a frame the result is -1, which no pixel can have.
    static int shown(int x, int y) {
        vid::ShownFrame f;
        if (!vid::lastFrame(&f)) return -1;
        return f.pixels[size_t(y) * f.width + x];
    }
    static int framePixel(int x, int y) { return surface.frame[size_t(y) * surface.width + x]; }
    int server = -1;
    // GoogleTest builds a new fixture for every test, so this holds the loader from before the
    // test body replaced it.
    TestChartLoader savedLoader = testChartLoader;
};

TEST_F(MonitorTest, DecideOutput) {
    // A row holds the settings before the call, then the settings and the calls expected after it.
    // The calls come in a fixed order: output (d), the cabinet's or TV's totals (h, left out for
    // timing 0), the scan timings (i) and the position (e). Scan lines are 0 for on and 1 for off,
    // so the arcade, PAL and extdriver rows all end with them off. With extdriver the timing stays
    // 0, and an incabinet of 0 becomes 1 while 2 is kept.
    struct Case {
        const char* name;
        int extdriver, incabinet, svga, hires, scanlines, centerx, centery;
        // afterwards
        int timing, incabinetNow, hiresNow, scanlinesNow, centerxNow, centeryNow;
        const char* calls;
    } cases[] = {
        {"a PC monitor", 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, "d0,0 i95,11 e0,0"},
        {"arcade without SVGA: 320x200", 0, 1, 0, 1, 0, 2, -1, 1, 1, 0, 1, 2, -1,
         "d1,0 h105,9 i95,11 e2,-1"},
        {"arcade with SVGA keeps 640x480", 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0,
         "d1,0 h105,9 i95,11 e0,0"},
        {"PAL TV", 0, 2, 0, 0, 0, -3, 4, 2, 2, 0, 1, -3, 4, "d2,0 h105,23 i95,11 e-3,4"},
        {"extdriver with incabinet 0", 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, "d0,0 i95,11 e0,0"},
        {"extdriver with PAL", 1, 2, 0, 1, 0, 0, 0, 0, 2, 1, 1, 0, 0, "d0,0 i95,11 e0,0"},
        {"positions clamped", 0, 0, 1, 0, 0, 12, -20, 0, 0, 0, 0, 8, -16, "d0,0 i95,11 e8,-16"},
        {"and at the other ends", 0, 0, 1, 0, 0, -9, 17, 0, 0, 0, 0, -8, 16, "d0,0 i95,11 e-8,16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults again because decideOutput() writes back into the settings; a
        // clamped position or a changed resolution would otherwise leak into the next case.
        setDefaults();
        settings.extdriver = c.extdriver ? 0 : 1; // 0 is Yes in memory
        settings.incabinet = c.incabinet;
        settings.vga640x480 = c.hires;
        settings.scanlines = c.scanlines;
        settings.centerx = c.centerx;
        settings.centery = c.centery;
        seen.clear();
        EXPECT_EQ(decideOutput(c.svga), c.timing);
        EXPECT_EQ(timingMode, c.timing);
        EXPECT_EQ(settings.incabinet, c.incabinetNow);
        EXPECT_EQ(settings.vga640x480, c.hiresNow);
        EXPECT_EQ(settings.scanlines, c.scanlinesNow);
        EXPECT_EQ(settings.centerx, c.centerxNow);
        EXPECT_EQ(settings.centery, c.centeryNow);
        EXPECT_EQ(seen, c.calls);
    }
}

// At a return start the extension still holds the timings and the position
// (it adds up the adjustments): only the output, then the mode set at once.
TEST_F(MonitorTest, AReturnStartSendsNoTimingsAndSetsTheMode) {
    setDefaults();
    settings.incabinet = 1;
    settings.centerx = 3;
    // An ordinary start first, so the extension already holds the position 3,0 when the return
    // start follows.
    decideOutput(1);
    returnStart = true;
    vid::closeHost(); // text mode
    seen.clear();
    // Asks for 320x200, so the mode set expected below is 13h, although SVGA is reported as
    // present.
    settings.vga640x480 = 0;
    EXPECT_EQ(decideOutput(1), 1);
    EXPECT_EQ(seen, "d1,0 f0,0 f0,0"); // scan lines are off on a cabinet
    EXPECT_EQ(vid::currentMode(), 0x13);
    // The extension adds up what it is sent: a position sent a second time would show here as 6,0.
    EXPECT_NE(dump().find("centre=3,0"), std::string::npos) << dump();
}

TEST_F(MonitorTest, SendTimingsByTimingMode) {
    // The timings differ from the defaults (105,9 and 95,11, for example), so the expected calls
    // can come only from these settings and not from built-in values.
    setDefaults();
    settings.arcade_h = 110;
    settings.arcade_v = 12;
    settings.pal_h = 100;
    settings.pal_v = 30;
    settings.scan_h = 90;
    settings.scan_v = 14;
    settings.logging = 2;
    logOpen(dos::currentDirectory(), false, "");
    struct Case {
        int timing, dx, dy;
        bool returnStart;
        const char* calls;
        const char* logged; // nullptr: neither timings line
    } cases[] = {
        {0, 1, 0, false, "i90,14 e1,0", nullptr},
        {1, 0, -1, false, "h110,12 i90,14 e0,-1", "Setting Arcade Mode timings"},
        {2, -1, 1, false, "h100,30 i90,14 e-1,1", "Setting PAL TV Mode timings"},
        {1, 8, -16, true, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timing);
        timingMode = c.timing;
        returnStart = c.returnStart;
        seen.clear();
        // The log grows from case to case. Remembering its size lets the check look at what this
        // one call added, so a line from an earlier case cannot satisfy it.
        size_t before = readFile("Talvoren.LOG").size();
        sendTimings(c.dx, c.dy);
        EXPECT_EQ(seen, c.calls);
        std::string log = readFile("Talvoren.LOG").substr(before);
        // Both lines are tested in every case: the expected one must be there and the other must
        // not. Where `logged` is nullptr the && stops before strcmp(), and both must be absent.
        for (const char* line : {"Setting Arcade Mode timings", "Setting PAL TV Mode timings"})
            EXPECT_EQ(log.find(line) != std::string::npos, c.logged && !std::strcmp(line, c.logged))
                << line << "\n"
                << log;
    }
}

TEST_F(MonitorTest, MoveCentreWritesTheRetraceRegisters) {
    // The expected values follow from the start registers. 04h moves by dx, and 05h becomes the
    // low five bits of the new 04h plus 10: 55h + 0Ah = 5Fh, which leaves 1Fh. 10h moves by dy. In
    // mode 13h the low four bits of 11h move with it, 8Eh to 0Fh for one step up the count, and
    // bit 7 is cleared. The wrapping rows make sure a carry stays inside its field: FFh + 1 is
    // 00h, and Fh + 1 is 0.
    struct Case {
        bool hires;
        int dx, dy;
        int r04, r05, r10, r11; // r04 -1: as the mode set it
        int e04, e05, e10, e11;
    } cases[] = {
        // mode 13h: 04h 54h, 05h 80h, 10h 9Ch, 11h 8Eh
        {false, 1, 0, -1, -1, -1, -1, 0x55, 0x1F, 0x9C, 0x0E},
        {false, -1, 0, -1, -1, -1, -1, 0x53, 0x1D, 0x9C, 0x0E},
        {false, 0, 1, -1, -1, -1, -1, 0x54, 0x1E, 0x9D, 0x0F},
        {false, 0, -1, -1, -1, -1, -1, 0x54, 0x1E, 0x9B, 0x0D},
        // 8-bit and 4-bit wrapping
        {false, 1, 1, 0xFF, 0x00, 0xFF, 0x8F, 0x00, 0x0A, 0x00, 0x00},
        {false, 0, -1, 0x54, 0x00, 0x00, 0x80, 0x54, 0x1E, 0xFF, 0x0F},
        // mode 101h: 10h EAh, 11h 8Ch; 11h only loses its protection
        {true, 0, 1, -1, -1, -1, -1, 0x54, 0x1E, 0xEB, 0x0C},
        {true, 0, -1, -1, -1, -1, -1, 0x54, 0x1E, 0xE9, 0x0C},
        {true, 1, 0, -1, -1, -1, -1, 0x55, 0x1F, 0xEA, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hires << " " << c.dx << "," << c.dy);
        tlvtest::startDisplay(c.hires, 0, 0);
        // One -1 in r04 stands for all four registers, which then keep what the mode set gave
        // them.
        if (c.r04 >= 0) {
            // Bit 7 of 11h write-protects registers 00h to 07h, so it must be cleared before 04h
            // and 05h are written. The case's own 11h goes in last because it may set the
            // protection again.
            writeCrtc(0x11, 0x00);
            writeCrtc(0x04, c.r04);
            writeCrtc(0x05, c.r05);
            writeCrtc(0x10, c.r10);
            writeCrtc(0x11, c.r11);
        }
        // Starting away from zero shows that the step is added to the stored position: a dx of 1
        // must give 3, not 1.
        settings.centerx = 2;
        settings.centery = -2;
        seen.clear();
        moveCentre(c.dx, c.dy);
        EXPECT_EQ(crtc(0x04), c.e04);
        EXPECT_EQ(crtc(0x05), c.e05);
        EXPECT_EQ(crtc(0x10), c.e10);
        EXPECT_EQ(crtc(0x11), c.e11);
        EXPECT_EQ(settings.centerx, 2 + c.dx);
        EXPECT_EQ(settings.centery, -2 + c.dy);
        // The extension gets the step and not the new position, as it keeps the sum itself. There
        // is no 'h' because the timing mode is 0.
        EXPECT_EQ(seen, "i95,11 e" + std::to_string(c.dx) + "," + std::to_string(c.dy));
    }
}

TEST_F(MonitorTest, CentreStepInTheViewersFrame) {
    // The settings count against the key: left adds one to centerx and up adds one to centery. On
    // a turned screen the key is first mapped to the monitor's axes, so up changes centerx when
    // the orientation is 1. The limits are 8 either way for centerx and 16 for centery, and a step
    // past a limit leaves the value alone while the other axis may still move.
    struct Case {
        const char* name;
        int orientation;
        std::vector<int> down;
        int x, y;   // before
        int ex, ey; // after
    } cases[] = {
        {"left moves the picture left", 0, {kleft}, 0, 0, 1, 0},
        {"right", 0, {kright}, 0, 0, -1, 0},
        {"up", 0, {kup}, 0, 0, 0, 1},
        {"down", 0, {kdown}, 0, 0, 0, -1},
        {"player 2", 0, {k2left, k2down}, 0, 0, 1, -1},
        {"both players one step", 0, {kleft, k2left}, 0, 0, 1, 0},
        {"turned right: up is along x", 1, {kup}, 0, 0, 1, 0},
        {"turned right: down", 1, {kdown}, 0, 0, -1, 0},
        {"turned right: right is along y", 1, {kright}, 0, 0, 0, 1},
        {"turned right: left", 1, {kleft}, 0, 0, 0, -1},
        {"turned left: down", 2, {kdown}, 0, 0, 1, 0},
        {"turned left: up", 2, {kup}, 0, 0, -1, 0},
        {"turned left: left", 2, {kleft}, 0, 0, 0, 1},
        {"turned left: right", 2, {kright}, 0, 0, 0, -1},
        {"at 8 left does nothing", 0, {kleft}, 8, 0, 8, 0},
        {"7 goes to 8", 0, {kleft}, 7, 0, 8, 0},
        {"at -8 right does nothing", 0, {kright}, -8, 0, -8, 0},
        {"at 16 up does nothing", 0, {kup}, 0, 16, 0, 16},
        {"at -16 down does nothing", 0, {kdown}, 0, -16, 0, -16},
        {"at the limit the other way", 0, {kright, kdown}, 8, 16, 7, 15},
        {"two directions in one pass", 0, {kleft, kup}, 0, 0, 1, 1},
        {"nothing down", 0, {}, 3, 3, 3, 3},
    };
    // Started once for all cases, so the CRT registers carry on from one case to the next; that
    // does no harm because the checks below look at the settings alone.
    tlvtest::startDisplay(false, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textGeometry.orientation = c.orientation;
        // The actions stay set until they are cleared, so a key of the case before would count as
        // held down in this one.
        std::memset(browse.actions, 0, sizeof browse.actions);
        for (int a : c.down)
            browse.actions[a] = 1;
        settings.centerx = c.x;
        settings.centery = c.y;
        centreStep();
        EXPECT_EQ(settings.centerx, c.ex);
        EXPECT_EQ(settings.centery, c.ey);
    }
    std::memset(browse.actions, 0, sizeof browse.actions);
}

TEST_F(MonitorTest, ArcadeTotals) {
    // The registers are written in both timing modes, but the extension is told only when the
    // timing mode is the arcade's.
    for (int timing : {1, 0}) {
        SCOPED_TRACE(timing);
        tlvtest::startDisplay(false, 0, 0);
        timingMode = timing;
        settings.arcade_h = 112;
        settings.arcade_v = 40;
        seen.clear();
        writeArcadeTotals();
        EXPECT_EQ(crtc(0x00), 112);
        EXPECT_EQ(crtc(0x06), 40);
        // 00h and 06h are both behind the write protection of 11h, so the totals could not have
        // arrived with bit 7 still set. The next check makes sure the rest of 11h, 0Eh after mode
        // 13h, was not disturbed.
        EXPECT_EQ(crtc(0x11) & 0x80, 0); // unlocked
        EXPECT_EQ(crtc(0x11) & 0x7F, 0x0E);
        // the games get them as well (the return start sends no timings)
        EXPECT_EQ(seen, timing == 1 ? "h112,40" : "");
    }
}

TEST_F(MonitorTest, SetTextModeTakesAnyMode) {
    settings.logging = 2;
    logOpen(dos::currentDirectory(), false, "");
    // Modes are logged in hexadecimal, so 0x101 appears as 101. The log is searched as a whole,
    // which works because none of the three texts is contained in another.
    struct Case {
        int mode, now;
        const char* logged;
    } cases[] = {{0x13, 0x13, "Setting mode 13"},
                 {0x101, 0x101, "Setting mode 101"},
                 {kTextMode, 0x03, "Setting mode 3"}};
    for (const Case& c : cases) {
        setTextMode(c.mode);
        EXPECT_EQ(vid::currentMode(), c.now);
        EXPECT_NE(readFile("Talvoren.LOG").find(c.logged), std::string::npos) << c.logged;
    }
}

// ---- the Center Screen and its chart ------------------------------------

// A test chart drawn here: a dark field, a grid every 40 pixels and a ring
// round the middle, in colours of its own (100-102).
bool drawnChart(const char* file) {
    // Refusing other names makes the test notice if the screen asks for a different file.
    if (std::strcmp(file, "chart.pcx") != 0) return false;
    int w = surface.width, h = surface.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Comparing squared distances avoids a root: the ring covers radii from 60 up to, but
            // not including, 64.
            int dx = x - w / 2, dy = y - h / 2, r2 = dx * dx + dy * dy;
            bool ring = r2 >= 60 * 60 && r2 < 64 * 64;
            // The last column and row are added by hand, as 319 and 199 are not multiples of 40
            // and the grid would be open on those sides.
            bool grid = x % 40 == 0 || y % 40 == 0 || x == w - 1 || y == h - 1;
            surface.backdrop[size_t(y) * w + x] = ring ? 102 : grid ? 101 : 100;
        }
    // Blacks out the whole palette before the three colours go in at 300, which is colour 100
    // times three bytes. Components run from 0 to 63, as in the VGA's DAC.
    std::memset(surface.picturePalette, 0, 768);
    const uint8_t colours[3][3] = {{8, 8, 12}, {63, 63, 63}, {63, 20, 0}};
    std::memcpy(surface.picturePalette + 300, colours, 9);
    return true;
}

// A chart file that breaks off: a part of it in the layer, and no picture.
bool brokenChart(const char*) {
    // Spoils both the layer and the palette before reporting failure, so the caller has to undo a
    // half-finished load and not merely ignore the result.
    std::fill(surface.backdrop.begin(), surface.backdrop.begin() + 320 * 20, 101);
    surface.picturePalette[0] = 63;
    return false;
}

TEST_F(MonitorTest, CentreScreenOverTheChartMovedTwoRightAndOneUp) {
    tlvtest::startDisplay(false, 0, 0);
    tlvtest::loadBandedPicture(); // the game's picture before
    // Kept as a copy because the chart is loaded into this same layer; it is compared with the
    // layer again after the screen closes.
    std::vector<uint8_t> gamePicture = surface.backdrop;
    testChartLoader = drawnChart;
    registerCentreScreen();
    settings.centerx = 0;
    settings.centery = 0;
    timingMode = 1;
    ASSERT_TRUE(enterState(kStateCentre));
    // One round of the main loop. Drawing and presenting come before the keys are handled, so a
    // move made in one pass is visible in the next; that is why an empty pass follows the two with
    // keys.
    auto pass = [&](std::vector<int> down) {
        clearFrame();
        uiStates[kStateCentre].draw();
        presentFrame();
        std::memset(browse.actions, 0, sizeof browse.actions);
        for (int a : down)
            browse.actions[a] = 1;
        uiStates[kStateCentre].handle();
    };
    pass({});
    // the chart is behind the texts: its grid line at x = 40, from the top
    EXPECT_EQ(framePixel(40, 3), framePixel(80, 3));
    EXPECT_NE(framePixel(40, 3), framePixel(41, 3));
    EXPECT_EQ(shown(40, 3), framePixel(40, 3));
    seen.clear();
    pass({kright});
    pass({kright, kup});
    pass({});
    EXPECT_EQ(settings.centerx, -2);
    EXPECT_EQ(settings.centery, 1);
    // Right and up held together are sent as two separate moves, first along x and then along y,
    // each with the timings in front of it.
    EXPECT_EQ(seen, "h105,9 i95,11 e-1,0 h105,9 i95,11 e-1,0 h105,9 i95,11 e0,1");
    // Two steps right take 04h from 54h to 52h, and one step up takes 10h from 9Ch to 9Dh: an
    // earlier retrace shifts the picture right, a later one shifts it up.
    EXPECT_EQ(crtc(0x04), 0x52);
    EXPECT_EQ(crtc(0x10), 0x9D);
    // on the monitor the picture is 2 x 8 pixels to the right and a line up
    vid::ShownFrame f;
    ASSERT_TRUE(vid::lastFrame(&f));
    ASSERT_EQ(f.width, 320);
    // A step in 04h is one character clock, 8 pixels wide, so two steps leave 16 black columns at
    // the left. Row y shows row y + 1 of the frame, which leaves nothing for row 199, checked on
    // its own below. Every seventh column is enough to catch a wrong shift.
    for (int y = 0; y < 199; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shown(x, y), 0) << x << "," << y;
        for (int x = 16; x < 320; x += 7)
            ASSERT_EQ(shown(x, y), framePixel(x - 16, y + 1)) << x << "," << y;
    }
    for (int x = 0; x < 320; ++x)
        ASSERT_EQ(shown(x, 199), 0) << x;
    EXPECT_TRUE(tlvtest::matchesGoldenFrame("frontend/display/golden/centre-screen-moved.png"));
    // drawn again (back from help): the chart is not taken over twice
    pass({});
    EXPECT_EQ(framePixel(40, 3), framePixel(80, 3));
    uiStates[kStateCentre].close();
    // The way back leads to the control menu if that state is built, and to the main list
    // otherwise.
    EXPECT_EQ(uiState, stateIsBuilt(kStateControlMenu) ? kStateControlMenu : kStateMainList);
    EXPECT_EQ(settings.lastgame[0], -1);
    EXPECT_TRUE(surface.backdropShown);
    EXPECT_TRUE(surface.backdrop == gamePicture);
    // the screen was blanked, in the place the picture has now
    ASSERT_TRUE(vid::lastFrame(&f));
    // All 64000 pixels must be black. The frame is fetched again above because the earlier one
    // still showed the chart.
    EXPECT_EQ(std::count(f.pixels, f.pixels + 320 * 200, 0), 320 * 200);
}

// Without a whole "chart.pcx" the picture before stays behind the texts;
// with no picture at all the cleared frame is the background colour.
TEST_F(MonitorTest, AMissingChartLeavesThePictureBehind) {
    tlvtest::startDisplay(false, 0, 0);
    testChartLoader = brokenChart;
    registerCentreScreen();
    // A colour that differs from the broken chart's 101, so the pixel check below can tell the
    // cleared frame from remains of the chart.
    settings.backcolour = 3;
    ASSERT_TRUE(enterState(kStateCentre));
    clearFrame();
    uiStates[kStateCentre].draw();
    EXPECT_FALSE(surface.backdropShown);
    // Row 5 lies within the 20 rows the broken chart filled, so its leftovers would show up here.
    EXPECT_EQ(framePixel(5, 5), 3);
    uiStates[kStateCentre].close();

    tlvtest::loadBandedPicture();
    std::vector<uint8_t> picture = surface.backdrop;
    ASSERT_TRUE(enterState(kStateCentre));
    clearFrame();
    uiStates[kStateCentre].draw();
    EXPECT_TRUE(surface.backdropShown);
    EXPECT_TRUE(surface.backdrop == picture);
    // The same spot again, now with a picture to fall back on: the rows the chart overwrote must
    // have been put back before drawing.
    EXPECT_EQ(framePixel(5, 5), picture[5 * 320 + 5]);
    uiStates[kStateCentre].close();
    EXPECT_TRUE(surface.backdrop == picture);
}

// ---- test patterns -------------------------------------------------------

TEST_F(MonitorTest, TestPatterns) {
    tlvtest::startDisplay(false, 0, 0);
    registerTestPatternScreen();
    // Blue is the last pattern of the round, so finding the grid at the first draw proves that
    // entering the screen resets it.
    testPattern = kPatternBlue;
    ASSERT_TRUE(enterState(kStateTestPatterns));
    // The rows stand in the order the button steps through them. `fill` is the colour index
    // expected over the whole area of a plain pattern; the grid has its own checks and does not
    // use it.
    const struct {
        int pattern, fill;
        const char* golden;
    } patterns[] = {{kPatternGrid, 0, "test-pattern-grid.png"},
                    {kPatternRed, 4, "test-pattern-red.png"},
                    {kPatternGreen, 2, "test-pattern-green.png"},
                    {kPatternBlue, 1, "test-pattern-blue.png"}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.golden);
        clearFrame();
        uiStates[kStateTestPatterns].draw(); // entered at the grid, whatever came before
        presentFrame();
        EXPECT_EQ(testPattern, p.pattern);
        if (p.pattern == kPatternGrid) {
            // lines on rows 0, 20 ... 180 and columns 0, 20 ... 300 (above the texts)
            for (int y = 0; y < 140; ++y)
                for (int x = 0; x < 320; ++x) {
                    bool line = y % 20 == 0 || x % 20 == 0;
                    ASSERT_EQ(framePixel(x, y), line ? 7 : 0) << x << "," << y;
                }
            // The bottom row and right edge show that the lines run the full length of the screen:
            // column 300 reaches row 199 and row 180 reaches column 319, while the pixels next to
            // them stay black.
            for (int x : {0, 20, 300})
                EXPECT_EQ(framePixel(x, 199), 7) << x;
            EXPECT_EQ(framePixel(301, 199), 0);
            EXPECT_EQ(framePixel(319, 180), 7);
            EXPECT_EQ(framePixel(319, 181), 0);
        } else {
            EXPECT_EQ(framePixel(0, 0), p.fill);
            EXPECT_EQ(framePixel(319, 100), p.fill);
        }
        EXPECT_TRUE(
            tlvtest::matchesGoldenFrame(std::string("frontend/display/golden/") + p.golden));
        std::memset(browse.actions, 0, sizeof browse.actions);
        // Pressed at the end of every case, so the next one finds the following pattern and the
        // fourth press wraps round from blue to the grid.
        browse.actions[kp1butt1] = 1;
        uiStates[kStateTestPatterns].handle();
    }
    EXPECT_EQ(testPattern, kPatternGrid); // after blue, round again
    std::memset(browse.actions, 0, sizeof browse.actions);
    browse.actions[kp1start] = 1; // another button does nothing
    uiStates[kStateTestPatterns].handle();
    EXPECT_EQ(testPattern, kPatternGrid);
    // back from help the same visit goes on with its pattern
    nextTestPattern();
    // The first draw of a visit resets the pattern, but a later one must not, or coming back from
    // help would lose the viewer's place.
    uiStates[kStateTestPatterns].draw();
    EXPECT_EQ(testPattern, kPatternRed);
    uiStates[kStateTestPatterns].close();
    EXPECT_EQ(uiState, stateIsBuilt(kStateControlMenu) ? kStateControlMenu : kStateMainList);
    startTestPatterns();
    EXPECT_EQ(uiState, kStateTestPatterns);
    // The visit before ended on red, so the grid here shows that a new visit starts afresh.
    EXPECT_EQ(testPattern, kPatternGrid);
    // Released again, because the action table is global and the start button would still be down
    // for whatever runs next.
    std::memset(browse.actions, 0, sizeof browse.actions);
}

} // namespace
