// The SDL host in a real X window: Xvfb on a free display, and a
// screenshot of the X screen (xwd) checked against the frame's pixels at the
// scale and aspect the host promises.
#include "frontend/commands/commands.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "platform/video/host.h"
#include "tests/support/display.h"
#include "tests/support/tempdir.h"
#include "tests/support/xvfb.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

uint32_t be32(const std::vector<uint8_t>& d, size_t o) {
    return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | d[o + 3];
}

// A ZPixmap XWD file of 32 bits per pixel.
bool readXwd(const std::string& path, Screenshot& shot) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    uint32_t headerSize = be32(d, 0), format = be32(d, 8), w = be32(d, 16), h = be32(d, 20),
             byteOrder = be32(d, 28), bpp = be32(d, 44), stride = be32(d, 48),
             masks[3] = {be32(d, 56), be32(d, 60), be32(d, 64)}, ncolors = be32(d, 76);
    uint32_t bytes = bpp / 8;
    if (format != 2 || (bpp != 24 && bpp != 32) || stride < w * bytes) return false;
    size_t data = headerSize + size_t(ncolors) * 12;
    if (d.size() < data + size_t(stride) * h) return false;
    shot.width = int(w);
    shot.height = int(h);
    shot.rgb.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &d[data + size_t(y) * stride + x * bytes];
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                v |= uint32_t(p[byteOrder ? bytes - 1 - i : i]) << (8 * i);
            uint32_t c = 0;
            for (uint32_t m : masks) {
                int shift = __builtin_ctz(m);
                c = c << 8 | ((v & m) >> shift);
            }
            shot.rgb[size_t(y) * w + x] = c;
        }
    return true;
}

int runAndWait(const std::string& program, const std::vector<std::string>& args) {
    int pid = tlvtest::startProgram(program, args);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t frameColour(const vid::ShownFrame& f, int x, int y) {
    const uint8_t* c = f.rgb + f.pixels[size_t(y) * f.width + x] * 3;
    return uint32_t(c[0]) << 16 | c[1] << 8 | c[2];
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

class WindowTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        // the X, GL and D-Bus libraries under SDL keep memory we cannot free
        __lsan_disable();
#endif
        if (access("/usr/bin/xwd", X_OK) != 0) GTEST_SKIP() << "xwd is not installed";
        std::string why;
        xvfb = tlvtest::startXvfb(why, {"-cc", "4"});
        if (xvfb < 0) GTEST_SKIP() << why;
        display = std::getenv("DISPLAY");
        setenv("TALVOREN_VIDEO", "sdl", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1); // no GL driver loaded (and leaking) under ASan
        tlvtest::installFont();
    }
    void TearDown() override {
        vid::closeHost();
        setenv("TALVOREN_VIDEO", "headless", 1);
        unsetenv("TALVOREN_FULLSCREEN");
        tlvtest::stopXvfb(xvfb);
        TempDirTest::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // Presents frames and shoots the screen until it shows what `shows` wants
    // (a window that was just opened or resized takes a moment to settle on a
    // busy machine), at most about three seconds; the last shot is returned.
    template <typename Shows> Screenshot present(Shows shows) {
        Screenshot shot;
        for (int attempt = 0; attempt < 30; ++attempt) {
            for (int i = 0; i < 3; ++i) {
                presentFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            shot = Screenshot();
            if (runAndWait("/usr/bin/xwd",
                           {"-root", "-silent", "-display", display, "-out", path("x.xwd")}) == 0 &&
                readXwd(path("x.xwd"), shot) && shows(shot))
                break;
        }
        return shot;
    }
    // The frame on the screen of the host as it is opened now.
    void showsTheFrameAtItsScaleAndAspect() {
        tlvtest::startDisplay(true, 3, 0);
        ASSERT_EQ(vid::hostFallbackReason(), nullptr) << "the SDL window did not open";
        const char* chosen = vid::hostRenderer();
        ASSERT_NE(chosen, nullptr);
        EXPECT_NE(std::strstr(chosen, wantedRenderer.c_str()), nullptr) << chosen;
        tlvtest::drawSampleScreen();
        presentFrame();
        vid::ShownFrame f;
        ASSERT_TRUE(vid::lastFrame(&f));
        int left = (kScreenW - 640) / 2, top = (kScreenH - 480) / 2;
        auto differing = [&](const Screenshot& shot) {
            int differ = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    differ += shot.at(left + x, top + y) != frameColour(f, x, y);
            return differ;
        };
        auto full = [&](const Screenshot& s) {
            return s.width == kScreenW && s.height == kScreenH;
        };
        Screenshot shot =
            present([&](const Screenshot& s) { return full(s) && differing(s) == 0; });
        ASSERT_EQ(shot.width, kScreenW);
        ASSERT_EQ(shot.height, kScreenH);
        EXPECT_EQ(differing(shot), 0);
        EXPECT_EQ(shot.at(left - 1, top + 10), 0u);
        EXPECT_EQ(shot.at(10, 10), 0u);
        // a few changed pixels of a few rows, then a changed palette entry:
        // only those rows, then all of them, go to the window again
        for (int y = 100; y < 104; ++y)
            for (int x = 200 + y % 3; x < 211; ++x)
                surface.frame[size_t(y) * 640 + x] = uint8_t(12 + x % 2);
        presentFrame();
        ASSERT_TRUE(vid::lastFrame(&f));
        shot = present([&](const Screenshot& s) { return full(s) && differing(s) == 0; });
        EXPECT_EQ(differing(shot), 0);
        uint8_t palette[768];
        std::memcpy(palette, surface.backdropPalette, 768);
        palette[12 * 3 + 1] = 40;
        loadDac(palette);
        presentFrame();
        ASSERT_TRUE(vid::lastFrame(&f));
        EXPECT_EQ(frameColour(f, 202, 101), 0xFFA255u); // light red with green 40
        shot = present([&](const Screenshot& s) { return full(s) && differing(s) == 0; });
        EXPECT_EQ(differing(shot), 0);
        loadDac(surface.backdropPalette);

        tlvtest::startDisplay(false, 0, 0, false);
        ASSERT_EQ(vid::hostFallbackReason(), nullptr) << "the SDL window did not open";
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                surface.frame[size_t(y) * 320 + x] = uint8_t(1 + (x / 16 + y / 10) % 15);
        presentFrame();
        ASSERT_TRUE(vid::lastFrame(&f));
        // the first block point that is not the frame's colour, or an empty text
        auto wrongBlock = [&](const Screenshot& s) -> std::string {
            for (int by = 0; by < 20; ++by)
                for (int bx = 0; bx < 20; ++bx) {
                    // the middle of the block, and points 40 % of the way to its edges
                    double cx = left + (bx * 16 + 8) * 2.0, cy = top + (by * 10 + 5) * 2.4;
                    uint32_t want = frameColour(f, bx * 16 + 8, by * 10 + 5);
                    for (double ox : {-0.4, 0.0, 0.4})
                        for (double oy : {-0.4, 0.0, 0.4}) {
                            int sx = int(cx + ox * 32), sy = int(cy + oy * 24);
                            if (!near(s.at(sx, sy), want, 16))
                                return "block " + std::to_string(bx) + "," + std::to_string(by) +
                                       " at " + std::to_string(sx) + "," + std::to_string(sy);
                        }
                }
            return "";
        };
        shot = present([&](const Screenshot& s) { return full(s) && wrongBlock(s).empty(); });
        ASSERT_EQ(shot.width, kScreenW);
        EXPECT_EQ(wrongBlock(shot), "");
    }
    int xvfb = -1;
    std::string display;
    std::string wantedRenderer;
};

// The window is 640x480, centred on the 1024x768 screen. A 640x480 frame
// fills it at a whole factor of 1, pixel for pixel. A 320x200 frame grows
// to 4:3: 320 pixels over 640 (2 each) and 200 lines over 480 (2.4 each),
// so blocks of 16 x 10 frame pixels become 32 x 24 on the screen, smooth
// only at their edges. Both renderers, and the one chosen by itself: Xvfb
// has no GPU, so that is SDL's software renderer, and the log says why.
// (One test: one X server serves them all.)
TEST_F(WindowTest, TheSdlHostShowsTheFrameAtItsScaleAndAspect) {
    struct Renderer {
        const char* asked;
        const char* chosen;
    };
    std::vector<Renderer> renderers = {
        {"software", "SDL software renderer (TALVOREN_RENDERER=software)"},
        {"", "SDL software renderer ("}};
#if !defined(__SANITIZE_ADDRESS__)
    // OpenGL drawn by Mesa's rasteriser: slow and leaky under the sanitizers
    renderers.push_back({"accelerated", "(TALVOREN_RENDERER=accelerated)"});
#endif
    unsetenv("SDL_RENDER_DRIVER");
    for (const Renderer& r : renderers) {
        SCOPED_TRACE(std::string("TALVOREN_RENDERER=") + r.asked);
        setenv("TALVOREN_RENDERER", r.asked, 1);
        wantedRenderer = r.chosen;
        vid::closeHost();
        showsTheFrameAtItsScaleAndAspect();
        if (HasFatalFailure()) break;
    }
    unsetenv("TALVOREN_RENDERER");
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

// With the window open, SIGTERM (how tlvbios stops a cycle) and SIGINT
// (Ctrl-C) still end the program; the close button asks for a final exit.
TEST_F(WindowTest, SignalsEndTheProgramAndTheCloseButtonAsksForAFinalExit) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            tlvtest::startDisplay(false, 0, 0);
            if (vid::hostFallbackReason()) _exit(3);
            presentFrame();
            [[maybe_unused]] ssize_t w = write(ready[1], "r", 1);
            for (;;)
                presentFrame();
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child's window did not open";
        close(ready[0]);
        kill(child, sig);
        int status = 0;
        pid_t r = 0;
        for (int i = 0; i < 300 && (r = waitpid(child, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (r == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program was still running 3 seconds after the signal";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        }
    }

    tlvtest::startDisplay(false, 0, 0);
    ASSERT_EQ(vid::hostFallbackReason(), nullptr) << "the SDL window did not open";
    presentFrame();
    pollKeyboard();
    EXPECT_FALSE(takeFinalExitRequest());
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    pollKeyboard();
    pollKeyboard(); // kept until taken
    EXPECT_TRUE(takeFinalExitRequest());
    EXPECT_FALSE(takeFinalExitRequest());
}

// In full screen the window holds the keyboard while the menu shows, and
// lets it go while a command runs directly and while text mode hides it.
TEST_F(WindowTest, FullScreenHoldsTheKeyboardWhileTheMenuShows) {
    setenv("TALVOREN_FULLSCREEN", "1", 1);
    tlvtest::startDisplay(false, 0, 0);
    ASSERT_EQ(vid::hostFallbackReason(), nullptr) << "the SDL window did not open";
    presentFrame();
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    auto held = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_KEYBOARD_GRABBED) != 0; };
    EXPECT_TRUE(held());
    vid::lendKeyboard(true);
    EXPECT_FALSE(held());
    vid::lendKeyboard(false);
    EXPECT_TRUE(held());
    // a command run directly: given back while it runs, held again after
    writeFile("probe", "#!/bin/sh\necho ran >probe.txt\n");
    chmod(path("probe").c_str(), 0755);
    installKeyboardHook();
    EXPECT_EQ(runCommandDirectly("probe", 0), 0);
    removeKeyboardHook();
    EXPECT_EQ(readFile("probe.txt"), "ran\n");
    EXPECT_TRUE(held());
    setTextMode(kTextMode);
    EXPECT_FALSE(held());
    setVideoMode();
    presentFrame();
    EXPECT_TRUE(held());
}

// Full screen asks for a display mode of the picture's size. The X server
// here offers only its 1024x768, so the window stays on the desktop's mode
// (and the picture is scaled on it), and the log is told why.
TEST_F(WindowTest, FullScreenWithoutTheModeScalesOnTheDesktop) {
    setenv("TALVOREN_FULLSCREEN", "1", 1);
    tlvtest::startDisplay(false, 0, 0);
    ASSERT_EQ(vid::hostFallbackReason(), nullptr) << "the SDL window did not open";
    settings.logging = 2;
    logOpen(dos::currentDirectory(), false, "");
    setVideoMode(); // the front-end logs the choice of each mode set
    EXPECT_NE(readFile("Talvoren.LOG")
                  .find("Full screen: the desktop's own mode 1024x768 is the "
                        "nearest to 320x200; the picture is scaled on 1024x768"),
              std::string::npos)
        << readFile("Talvoren.LOG");
    EXPECT_EQ(vid::takeDisplayModeNote(), nullptr); // told once
    presentFrame();
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    SDL_DisplayMode now = {};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &now), 0);
    EXPECT_EQ(now.w, kScreenW);
    EXPECT_EQ(now.h, kScreenH);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &ow, &oh);
    EXPECT_EQ(ow, kScreenW);
    EXPECT_EQ(oh, kScreenH);
    // a new mode set chooses again
    settings.vga640x480 = 1;
    setVideoMode();
    logClose();
    EXPECT_NE(readFile("Talvoren.LOG").find("is the nearest to 640x480"), std::string::npos)
        << readFile("Talvoren.LOG");
}

} // namespace
