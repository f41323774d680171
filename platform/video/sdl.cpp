// The SDL window: the frame through the DAC palette, 4:3 like the cabinet's
// monitor. 640x480 grows by whole factors; 320x200 grows by a whole factor
// and is then stretched smoothly to 4:3, so its pixels keep their shape.
#include "platform/video/backend.h"
#include "platform/video/modes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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
        window = SDL_CreateWindow("Talvoren", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                  480, flags);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            why = SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        vsync = SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        SDL_ShowCursor(SDL_DISABLE);
        holdKeyboard();
        return true;
    }

    void show(const ShownFrame& frame) override {
        if (hidden) {
            SDL_ShowWindow(window);
            hidden = false;
            holdKeyboard();
        }
        if (!prepare(frame.width, frame.height)) return;
        argb.resize(size_t(frame.width) * frame.height);
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* c = frame.rgb + frame.pixels[i] * 3;
            argb[i] = 0xFF000000u | Uint32(c[0]) << 16 | Uint32(c[1]) << 8 | c[2];
        }
        SDL_UpdateTexture(texture, nullptr, argb.data(), frame.width * 4);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_Rect area = pictureArea(ow, oh);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (frame.width == 640) {
            // whole factors; a window too small for 1:1 shrinks smoothly
            int n = std::min(area.w / 640, area.h / 480);
            SDL_Rect dest = area;
            if (n >= 1) dest = {(ow - 640 * n) / 2, (oh - 480 * n) / 2, 640 * n, 480 * n};
            SDL_SetTextureScaleMode(texture, n >= 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, texture, nullptr, &dest);
        } else {
            SDL_SetRenderTarget(renderer, upscaled);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, upscaled, nullptr, &area);
        }
        SDL_RenderPresent(renderer);
    }

    void modeSet(int width, int height) override {
        if (realModes) ownMode = useDisplayModeFor(window, width, height);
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
            if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
            HostKeyEvent k;
            k.scancode = e.key.keysym.scancode;
            k.down = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            queueKeyEvent(k);
        }
    }

    bool pacedByRefresh() const override { return vsync; }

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
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    w, h);
        if (!texture) return false;
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        if (w != 640) {
            upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, w * factor, h * factor);
            if (!upscaled) return false;
            SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
        }
        texW = w;
        texH = h;
        upFactor = factor;
        return true;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* upscaled = nullptr;
    int texW = 0, texH = 0, upFactor = 0;
    bool vsync = false, hidden = false, initialised = false;
    bool fullscreen = false, realModes = false, ownMode = false, keyboardLent = false;
    std::vector<Uint32> argb;
};

} // namespace

std::unique_ptr<HostBackend> openSdlHost(std::string& why) {
    auto h = std::make_unique<SdlHost>();
    if (!h->open(why)) return nullptr;
    return h;
}

} // namespace vid
