// A menu for the savers' tests: the headless display, a catalogue of games,
// scripted input that ends a saver, and pictures drawn by the test.
#pragma once

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/loop.h"
#include "frontend/state/browse.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "tests/support/display.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <string>
#include <vector>

namespace tlvtest {

class SaverTest : public TempDirTest {
  protected:
    struct Load {
        int index, kind, width, height;
    };
    static inline std::vector<Load> loads;

    void SetUp() override {
        TempDirTest::SetUp();
        installFont();
        dos::useTestClock(2026, 6, 1, 12, 0, 0);
        setenv("TALVOREN_VIDEO", "headless", 1);
        loads.clear();
        saverPictureLoader = drawnPicture;
        resetSlideShowTimer();
    }
    void TearDown() override {
        inp::stopScript();
        removeKeyboardHook();
        uiState = kStateMainList;
        saverPictureLoader = nullptr;
        dos::useRealClock();
        TempDirTest::TearDown();
    }
    // The menu of `count` games in the mode, the cursor on the first.
    void start(bool hires, int count = 12) {
        startDisplay(hires, 0, 0);
        useBuiltInMame();
        settings.vga640x480 = hires ? 1 : 0;
        settings.savertime = 0;
        emulators[0].screenshots = 1;
        static const char* const names[] = {
            "Astro Blaster", "Brick Out",  "Dig Down",  "Duck Season", "Footy '88",  "Froggo",
            "Grid Runner",   "Kong Climb", "Moon Base", "Pin Chase",   "Rally Nine", "Tower Up"};
        for (int i = 0; i < count; ++i) {
            GameEntry& g = gameCatalogue[size_t(i)];
            g = GameEntry();
            std::snprintf(g.name, sizeof g.name, "GAME%d", i % 1000);
            std::snprintf(g.description, sizeof g.description, "%s", names[i % 12]);
        }
        catalogueCount = count;
        listCursor = 0;
        settings.offset[0] = 0;
        seedRandom(1);
        prepareRandomOrder(count);
        clearKeyStates();
        installKeyboardHook();
        prepareLoop();
        seedSaverRandom(1);
        resetSlideShowTimer();
    }
    // The script that plays while the saver runs.
    void script(const std::string& text) {
        writeFile("script.txt", text);
        std::string error;
        ASSERT_EQ(inp::loadScript(path("script.txt").c_str(), 1, keyNames, kKeyNames, error), 0)
            << error;
    }
    void addSecondEmulator() {
        EmulatorDef& e = emulators[1];
        e = emulators[0];
        std::strcpy(e.name, "Console");
        emulatorCount = 2;
    }
    static int pixel(int x, int y) { return surface.frame[size_t(y) * surface.width + x]; }

    // A picture of the game: rings round the middle in colours by the
    // game, with the kind in a band at the top; composed as a loaded one.
    static bool drawnPicture(int index, int kind) {
        loads.push_back({index, kind, surface.width, surface.height});
        int w = surface.width, h = surface.height;
        if (surface.backdrop.size() != size_t(w) * size_t(h)) return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int dx = x - w / 2, dy = y - h / 2, r = (dx * dx + dy * dy) / (w / 2 + 8);
                uint8_t c = uint8_t(32 + (index * 9 + r) % 72);
                if (y < h / 16)
                    c = uint8_t(kind == kSaverShot ? 40 : kind == kSaverFlyer ? 44 : 48);
                if ((x / 32 + y / 32) % 5 == 0 && r % 3 == 0) c = 0;
                surface.backdrop[size_t(y) * w + x] = c;
            }
        std::memcpy(surface.picturePalette, vid::kDefaultVgaPalette.data(), 768);
        surface.pictureFitted = false;
        surface.backdropShown = true;
        composePalette();
        return true;
    }
};

} // namespace tlvtest
