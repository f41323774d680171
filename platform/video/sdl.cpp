// The SDL window: the frame through the DAC palette, 4:3 like the cabinet's
// monitor. 640x480 grows by whole factors; 320x200 grows by a whole factor
// and is then stretched smoothly to 4:3, so its pixels keep their shape.
// A 1:1 copy of an 8-bit frame needs no GPU: where OpenGL would be drawn
// by a software rasteriser (or there is no GPU at all) SDL's own software
// renderer does it at a fraction of the cost. Only the rows that changed
// are converted and uploaded; an unchanged frame is not presented again.
#include "platform/video/arcade.h"
#include "platform/video/backend.h"
#include "platform/video/modes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vid {

namespace {

class SdlHost : public HostBackend {
  public:
    ~SdlHost() override {
        if (!initialised) return;
        if (upscaled) SDL_DestroyTexture(upscaled);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(std::string& why) {
        // SIGINT and SIGTERM keep ending the program: SDL would turn them
        // into a quit event, and tlvbios stops a cycle with SIGTERM
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The menu takes keys, never text: the X input method SDL opens need
        // not read the locale's whole compose table (thousands of lines, a
        // good part of opening the window). Only while the window opens; the
        // programs the menu starts get the environment as it was.
        bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
        if (!composeSet) setenv("XCOMPOSEFILE", "/dev/null", 1);
        bool opened = openWindow(why);
        if (!composeSet) unsetenv("XCOMPOSEFILE");
        return opened;
    }

    bool openWindow(std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return false;
        }
        initialised = true;
        // SDL falls back on drivers that show nothing; that is no display
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && !std::getenv("SDL_VIDEODRIVER") &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            why = std::string("SDL found only its ") + driver + " driver";
            return false;
        }
        // "1": a real display mode of the picture's size where the monitor
        // has one; "desktop": the desktop's own mode, scaled
        const char* full = std::getenv("TALVOREN_FULLSCREEN");
        realModes = full && std::strcmp(full, "1") == 0;
        fullscreen = realModes || (full && std::strcmp(full, "desktop") == 0);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // the software renderer draws into the window's own (shared memory)
        // surface, not through a GL texture
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow("Talvoren", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                  480, flags);
        if (!window || !chooseRenderer()) {
            why = SDL_GetError();
            return false;
        }
        SDL_ShowCursor(SDL_DISABLE);
        if (fullscreen) fitWindowToDisplay(window);
        holdKeyboard();
        return true;
    }

    void show(const ShownFrame& frame) override {
        if (hidden) {
            SDL_ShowWindow(window);
            hidden = false;
            if (fullscreen) fitWindowToDisplay(window);
            holdKeyboard();
            redraw = true;
        }
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ow != outW || oh != outH) redraw = true;
        outW = ow;
        outH = oh;
        if (!prepare(frame.width, frame.height)) return;
        SDL_Rect area = pictureArea(ow, oh);
        SDL_Rect dest = area;
        int n = std::min(area.w / 640, area.h / 480);
        if (frame.width == 640 && n >= 1)
            dest = {area.x + (area.w - 640 * n) / 2, area.y + (area.h - 480 * n) / 2, 640 * n,
                    480 * n};
        // SDL's software renderer draws into the window's surface; a picture
        // at a whole factor goes there straight, without the texture
        bool direct = softwareRenderer && frame.width == 640 && n >= 1 && windowSurface(ow, oh);
        if (direct != wasDirect) {
            shown.clear(); // the other way's pixels are not up to date
            redraw = true;
            wasDirect = direct;
        }
        bool changed = compare(frame);
        if (!changed && !redraw) return; // the window already shows it
        bool whole = redraw;
        redraw = false;
        if (direct) {
            toWindow(frame, dest, n, whole);
            return;
        }
        if (changed && !toTexture(frame)) return;
        SDL_SetRenderTarget(renderer, nullptr);
        // the black around the picture: a software window keeps it from
        // the last time it was drawn whole
        bool covered = dest.x == 0 && dest.y == 0 && dest.w == ow && dest.h == oh;
        if (!covered && (whole || !softwareRenderer)) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        if (frame.width == 640) {
            // whole factors; a window too small for 1:1 shrinks smoothly
            SDL_SetTextureScaleMode(texture, n >= 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, texture, nullptr, &dest);
        } else {
            SDL_SetRenderTarget(renderer, upscaled);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, upscaled, nullptr, &area);
        }
        auto t0 = std::chrono::steady_clock::now();
        SDL_RenderPresent(renderer);
        if (vsync) timePresent(std::chrono::steady_clock::now() - t0);
    }

    void modeSet(int width, int height) override {
        if (!realModes) return;
        // an arcade modeline was set on the monitor: the window's corner of
        // its size is the tube
        arcadeMode = arcadeShown(&arcadeW, &arcadeH);
        ownMode = arcadeMode || useDisplayModeFor(window, width, height);
        fitWindowToDisplay(window);
        redraw = true;
    }

    void hide() override {
        if (window && !hidden) SDL_HideWindow(window);
        hidden = true;
        holdKeyboard();
    }

    void lendKeyboard(bool lent) override {
        keyboardLent = lent;
        holdKeyboard();
    }

    void service() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                queueCloseRequest();
                continue;
            }
            // what the window showed may be gone: the next frame is drawn whole
            if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET ||
                e.type == SDL_RENDER_DEVICE_RESET)
                redraw = true;
            if (e.type == SDL_RENDER_DEVICE_RESET) shown.clear(); // the textures were lost
            if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
            HostKeyEvent k;
            k.scancode = e.key.keysym.scancode;
            k.down = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            queueKeyEvent(k);
        }
    }

    // Only presents measured to wait for the refresh pace the frames; a
    // vsync flag alone may not block at all.
    bool pacedByRefresh() const override { return presentsBlock; }

    const std::string& choice() const { return chosen; }

  private:
    // Full screen is the cabinet's own screen: its keys (Alt-Tab and the
    // system keys too) are the menu's while it is shown.
    void holdKeyboard() {
        if (!window || !fullscreen) return;
        SDL_SetWindowKeyboardGrab(window, hidden || keyboardLent ? SDL_FALSE : SDL_TRUE);
    }

    // Where the picture goes: all of a display mode of its own (the monitor
    // is the 4:3 screen then), else the largest 4:3 rectangle, centred.
    SDL_Rect pictureArea(int w, int h) const {
        if (arcadeMode) return SDL_Rect{0, 0, std::min(w, arcadeW), std::min(h, arcadeH)};
        return ownMode ? SDL_Rect{0, 0, w, h} : aspectArea(w, h);
    }

    // The largest 4:3 rectangle of the output, centred.
    static SDL_Rect aspectArea(int w, int h) {
        int aw = w, ah = h;
        if (w * 3 > h * 4)
            aw = h * 4 / 3;
        else
            ah = w * 3 / 4;
        return {(w - aw) / 2, (h - ah) / 2, aw, ah};
    }

    bool prepare(int w, int h) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        // 320x200 is first grown by the whole factor that reaches the
        // height of the 4:3 area, then drawn smoothly into it
        int factor = std::max(1, (pictureArea(ow, oh).h + h - 1) / h);
        if (texture && w == texW && h == texH && factor == upFactor) return true;
        if (upscaled) SDL_DestroyTexture(upscaled);
        if (texture) SDL_DestroyTexture(texture);
        upscaled = nullptr;
        // no alpha: the copy to the window is a plain copy, not a blend
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture) return false;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        shown.clear(); // a new texture holds nothing yet
        redraw = true;
        if (w != 640) {
            upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                         w * factor, h * factor);
            if (!upscaled) return false;
            SDL_SetTextureBlendMode(upscaled, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
        }
        texW = w;
        texH = h;
        upFactor = factor;
        return true;
    }

    // The columns of each row that differ from what the window was last
    // given ([x0, x1), empty when none), taken in; false when nothing
    // differed. A new palette changes them all.
    bool compare(const ShownFrame& frame) {
        int w = frame.width, h = frame.height;
        bool all = shown.size() != size_t(w) * h || std::memcmp(shownRgb, frame.rgb, 768) != 0;
        if (all) {
            std::memcpy(shownRgb, frame.rgb, 768);
            for (int i = 0; i < 256; ++i) {
                const uint8_t* c = frame.rgb + i * 3;
                table[i] = Uint32(c[0]) << 16 | Uint32(c[1]) << 8 | c[2];
            }
            shown.resize(size_t(w) * h);
        }
        spans.resize(size_t(h));
        bool any = false;
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = frame.pixels + size_t(y) * w;
            uint8_t* had = &shown[size_t(y) * w];
            int x0 = 0, x1 = w;
            if (!all && std::memcmp(src, had, size_t(w)) == 0) {
                x0 = x1 = 0;
            } else if (!all) {
                while (x0 + 8 <= w && word(src + x0) == word(had + x0))
                    x0 += 8;
                while (x0 < w && src[x0] == had[x0])
                    ++x0;
                while (x1 - 8 > x0 && word(src + x1 - 8) == word(had + x1 - 8))
                    x1 -= 8;
                while (x1 > x0 && src[x1 - 1] == had[x1 - 1])
                    --x1;
            }
            if (x0 < x1) {
                std::memcpy(had + x0, src + x0, size_t(x1 - x0));
                any = true;
            }
            spans[size_t(y)] = {x0, x1};
        }
        return any;
    }

    // The changed rows through the palette table straight into the
    // texture, a run of rows at a time.
    bool toTexture(const ShownFrame& frame) {
        int w = frame.width, h = frame.height;
        for (int y = 0; y < h;) {
            if (spans[size_t(y)].first >= spans[size_t(y)].second) {
                ++y;
                continue;
            }
            int first = y++;
            while (y < h && spans[size_t(y)].first < spans[size_t(y)].second)
                ++y;
            SDL_Rect rows = {0, first, w, y - first};
            void* out = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture, &rows, &out, &pitch) != 0) {
                shown.clear(); // try them all again next time
                return false;
            }
            for (int r = first; r < y; ++r) {
                const uint8_t* src = frame.pixels + size_t(r) * w;
                Uint32* dst = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(out) +
                                                        size_t(r - first) * pitch);
                // SDL's own renderers keep what was written before; another
                // may not, so it gets whole rows
                int x0 = keepsPixels ? spans[size_t(r)].first : 0,
                    x1 = keepsPixels ? spans[size_t(r)].second : w;
                for (int x = x0; x < x1; ++x)
                    dst[x] = table[src[x]];
            }
            SDL_UnlockTexture(texture);
        }
        return true;
    }

    // The window's own surface when the picture can be written into it: 32
    // bits of red, green and blue, the size of the output.
    bool windowSurface(int ow, int oh) {
        SDL_Surface* ws = SDL_GetWindowSurface(window);
        return ws && ws->w == ow && ws->h == oh && ws->format->BytesPerPixel == 4 &&
               (ws->format->format == SDL_PIXELFORMAT_RGB888 ||
                ws->format->format == SDL_PIXELFORMAT_ARGB8888);
    }

    // The changed rows into the window's surface, each pixel n x n, and only
    // those rows shown (the whole window when it was lost).
    void toWindow(const ShownFrame& frame, const SDL_Rect& dest, int n, bool whole) {
        SDL_Surface* ws = SDL_GetWindowSurface(window);
        if (!ws || (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0)) return;
        if (whole) SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
        int w = frame.width, h = frame.height;
        Uint32 opaque = ws->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        std::vector<SDL_Rect> rects;
        for (int y = 0; y < h; ++y) {
            int x0 = whole ? 0 : spans[size_t(y)].first, x1 = whole ? w : spans[size_t(y)].second;
            if (x0 >= x1) continue;
            const uint8_t* src = frame.pixels + size_t(y) * w;
            uint8_t* line = static_cast<uint8_t*>(ws->pixels) + size_t(dest.y + y * n) * ws->pitch;
            Uint32* out = reinterpret_cast<Uint32*>(line) + dest.x;
            if (n == 1) {
                for (int x = x0; x < x1; ++x)
                    out[x] = table[src[x]] | opaque;
            } else {
                for (int x = x0; x < x1; ++x)
                    std::fill_n(out + x * n, n, table[src[x]] | opaque);
                for (int k = 1; k < n; ++k)
                    std::memcpy(line + size_t(k) * ws->pitch + size_t(dest.x + x0 * n) * 4,
                                out + x0 * n, size_t(x1 - x0) * n * 4);
            }
            SDL_Rect r = {dest.x + x0 * n, dest.y + y * n, (x1 - x0) * n, n};
            // a run of rows goes as one rectangle
            if (!rects.empty() && rects.back().y + rects.back().h == r.y) {
                SDL_Rect& last = rects.back();
                int left = std::min(last.x, r.x), right = std::max(last.x + last.w, r.x + r.w);
                last = {left, last.y, right - left, last.h + r.h};
            } else {
                rects.push_back(r);
            }
        }
        if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
        if (whole) {
            SDL_UpdateWindowSurface(window);
        } else if (!rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
        }
    }

    static uint64_t word(const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }

    // A GPU of some kind: a DRM device or NVIDIA's own.
    static bool gpuPresent() {
        if (access("/dev/nvidia0", F_OK) == 0) return true;
        DIR* d = opendir("/dev/dri");
        if (!d) return false;
        bool found = false;
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "card", 4) == 0 ||
                std::strncmp(e->d_name, "renderD", 7) == 0)
                found = true;
        closedir(d);
        return found;
    }

    // The rasteriser behind an OpenGL renderer (GL_RENDERER), or empty.
    static std::string glRendererName() {
        using GetString = const unsigned char* (*)(unsigned);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = get ? get(0x1F01) : nullptr; // GL_RENDERER
        return name ? reinterpret_cast<const char*>(name) : "";
    }

    static bool softwareRasteriser(const std::string& name) {
        for (const char* s : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
            if (strcasestr(name.c_str(), s)) return true;
        return false;
    }

    bool software(const std::string& why) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return false;
        chosen = "SDL software renderer (" + why + ")";
        keepsPixels = softwareRenderer = true;
        return true;
    }

    // TALVOREN_RENDERER=software|accelerated forces the choice; otherwise
    // the accelerated renderer is kept only where a GPU draws it.
    bool chooseRenderer() {
        const char* asked = std::getenv("TALVOREN_RENDERER");
        std::string unknown;
        if (asked && strcasecmp(asked, "software") == 0)
            return software("TALVOREN_RENDERER=software");
        bool forced = asked && strcasecmp(asked, "accelerated") == 0;
        if (asked && *asked && !forced)
            unknown = std::string("TALVOREN_RENDERER \"") + asked +
                      "\" is neither software nor accelerated; ";
        if (!forced && !gpuPresent()) return software(unknown + "no GPU found");
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) return software(unknown + "no accelerated renderer: " + SDL_GetError());
        SDL_RendererInfo info;
        std::string name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
        if (name == "software") {
            chosen = "SDL software renderer (SDL chose it)";
            keepsPixels = softwareRenderer = true;
            return true;
        }
        keepsPixels = name == "opengl" || name == "opengles2";
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        std::string gl = name.rfind("opengl", 0) == 0 ? glRendererName() : "";
        if (!forced && softwareRasteriser(gl)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            vsync = false;
            return software(unknown + "OpenGL is drawn by " + gl);
        }
        chosen = "SDL " + name + " renderer" + (gl.empty() ? "" : " on " + gl) +
                 (vsync ? ", vsync" : "") + " (" +
                 (forced ? "TALVOREN_RENDERER=accelerated" : unknown + "a GPU draws it") + ")";
        return true;
    }

    // The first presents tell whether they wait for the refresh: then the
    // refresh paces the frames, otherwise the process clock does.
    void timePresent(std::chrono::steady_clock::duration took) {
        if (presentsTimed >= kPresentsTimed) return;
        presentSeconds[presentsTimed++] = std::chrono::duration<double>(took).count();
        if (presentsTimed < kPresentsTimed) return;
        std::sort(presentSeconds, presentSeconds + kPresentsTimed);
        // called at random points of a refresh, a blocking present waits
        // half a refresh on average; 2 ms is far above a present that does not
        presentsBlock = presentSeconds[kPresentsTimed / 2] > 0.002;
    }

    static constexpr int kPresentsTimed = 15;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* upscaled = nullptr;
    int texW = 0, texH = 0, upFactor = 0, outW = 0, outH = 0;
    bool vsync = false, hidden = false, initialised = false, redraw = true;
    bool fullscreen = false, realModes = false, ownMode = false, keyboardLent = false,
         presentsBlock = false, arcadeMode = false;
    int arcadeW = 0, arcadeH = 0;
    int presentsTimed = 0;
    double presentSeconds[kPresentsTimed] = {};
    std::string chosen;
    std::vector<uint8_t> shown; // the frame the texture holds
    std::vector<std::pair<int, int>> spans;
    bool keepsPixels = false, softwareRenderer = false, wasDirect = false;
    uint8_t shownRgb[768] = {};
    Uint32 table[256] = {};
};

} // namespace

std::unique_ptr<HostBackend> openSdlHost(std::string& why, std::string& choice) {
    auto h = std::make_unique<SdlHost>();
    if (!h->open(why)) return nullptr;
    choice = h->choice();
    return h;
}

} // namespace vid
