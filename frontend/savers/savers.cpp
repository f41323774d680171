#include "frontend/savers/savers.h"

#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/commands/commands.h"
#include "frontend/display/output.h"
#include "frontend/display/screenshots.h"
#include "frontend/display/surface.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/filter.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/pump.h"
#include "frontend/launch/launch.h"
#include "frontend/savers/effects.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/browse.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/ports/printer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

uint32_t saverSeed = 1;

struct SlideShowTimer {
    bool shown = false;
    int64_t at = 0;
    int cycle = 0; // the kind cycle's position
};
SlideShowTimer slides;

// The game the last slide showed, which the menu takes over at the end.
int saverGame = -1;

bool starsReady = false;

} // namespace

bool saverDue(int64_t idleTicks) {
    // 0 is never; a value below 0 from the file is taken as never too
    return settings.savertime > 0 && idleTicks / usableTicks() >= settings.savertime;
}

void seedSaverRandom(uint32_t seed) {
    saverSeed = seed;
}

int saverRandom() {
    saverSeed = saverSeed * 1103515245u + 12345u;
    return int((saverSeed >> 16) & 0x7FFF);
}

bool inputArrived() {
    int input = pumpInput();
    return input != 0 || finalExitAsked();
}

bool pictureDue() {
    int64_t now = dos::clockTicks();
    if (slides.shown) {
        if (now == slides.at) return false;
        int shotdelay = std::max(settings.shotdelay, 0);
        if ((now - slides.at) / usableTicks() < shotdelay) return false;
    }
    slides.shown = true;
    slides.at = now;
    return true;
}

int nextPictureKind() {
    static const int kinds[3] = {kSaverShot, kSaverFlyer, kSaverCabinet};
    switch (usableOption(settings.sstype, kBaseSstype, 3)) {
    case 1: {
        int k = kinds[slides.cycle];
        slides.cycle = (slides.cycle + 1) % 3;
        return k;
    }
    case 2:
        return kinds[saverRandom() % 3];
    default:
        return kSaverShot;
    }
}

void resetSlideShowTimer() {
    slides = SlideShowTimer();
    saverGame = -1;
}

SaverPictureLoader saverPictureLoader = nullptr;

bool loadSaverPicture(int index, int kind) {
    if (index < 0 || index >= catalogueCount) return false;
    if (saverPictureLoader) return saverPictureLoader(index, kind);
    int k = kind == kSaverFlyer     ? kPictureFlyers
            : kind == kSaverCabinet ? kPictureCabinet
                                    : kPictureSnap;
    return showGamePicture(index, false, true, k);
}

void prepareSavers() {
    dos::Time t;
    dos::getTime(t);
    seedSaverRandom(uint32_t(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
    loadLensTable(fontFilePath().c_str()); // none: the lens shows the block as it is
    starsStart();
    starsReady = true;
}

void freeSavers() {
    starsReady = false;
}

bool cabinetPower(bool on) {
    bool configured = false;
    std::string why;
    if (settings.printhardware != 0) {
        configured = true;
        bool ok = !on || ports::printerInit(why);
        ok = ok && ports::printerSend(on ? 0xFF : 0x00, why);
        if (!ok) logMessage(1, "Power switch: %s", why.c_str());
    }
    if (settings.extrahardware != 0) {
        configured = true;
        std::string command =
            std::string(on ? settings.switchon : settings.switchoff) + " >c:\\x.tmp";
        runCommandDirectly(command.c_str(), 0);
        dos::fileDelete("c:\\x.tmp");
    }
    return configured;
}

namespace {

// ---- the savers ----

void runLens() {
    static Lens lens;
    lens.x = lens.y = 0;
    lens.dx = lens.dy = 1;
    while (!inputArrived())
        lensStep(&lens, 1);
}

void runPuzzle(bool withLens) {
    Puzzle p;
    puzzleStart(p);
    static Lens lens;
    lens.x = lens.y = 0;
    lens.dx = lens.dy = 1;
    while (!inputArrived()) {
        puzzleStep(p);
        if (withLens)
            lensStep(&lens, 1);
        else
            showFrame(false);
    }
}

void runStars() {
    starsStart();
    while (!inputArrived()) {
        starsStep();
        showFrame(false);
    }
}

// Smears the new picture in from one side, a column at a time. False when
// input ended the saver meanwhile.
bool smear(bool fromLeft) {
    int w = surface.width, h = surface.height;
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    int shown = 0;
    for (int d = w - 1; d >= 0; --d) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = &surface.frame[size_t(y) * w];
            const uint8_t* from = &surface.backdrop[size_t(y) * w];
            if (fromLeft)
                std::memset(row, from[d], size_t(d) + 1);
            else
                std::memset(row + (w - 1 - d), from[w - 1 - d], size_t(d) + 1);
        }
        if (inputArrived()) return false;
        if (shown++ % 2 == 0) showFrame(false);
    }
    return true;
}

// One try after another of up to 101 random games. The game shown, or -1.
int loadSlide() {
    for (int tries = 0; tries < 101; ++tries) {
        int index = nextRandomGame();
        if (index < 0) return -1;
        if (loadSaverPicture(index, nextPictureKind())) return index;
    }
    return -1;
}

void runSlideShow(int type) {
    static Lens lenses[2];
    lenses[0].x = lenses[0].y = 0;
    lenses[0].dx = lenses[0].dy = 1;
    lenses[1].x = surface.width / 2;
    lenses[1].y = surface.height / 2;
    lenses[1].dx = -1;
    lenses[1].dy = 1;
    int nameRow = 1;
    while (!inputArrived()) {
        bool fresh = false;
        if (pictureDue()) {
            int index = loadSlide();
            if (index >= 0) {
                fresh = true;
                surface.backdropShown = true;
                saverGame = index;
                clearFrame();
                if (type == kSaverSlideSmear && surface.backdrop.size() == surface.frame.size() &&
                    !smear(nameRow == 1))
                    return;
                drawSaverGameText(index, nameRow == 1 ? textGeometry.textRows : 2);
                nameRow = nameRow ? 0 : 1;
            }
        }
        if (type == kSaverSlideLens)
            lensStep(lenses, 2);
        else if (type == kSaverSlideExplode && fresh)
            zoomTransition(3);
        else if (type == kSaverSlideSlats && fresh)
            revealTransition();
        else
            showFrame(false);
    }
}

void runScreens3D() {
    static Screens3D s;
    screens3DStart(s);
    while (!inputArrived()) {
        if (pictureDue()) screens3DNextPicture(s);
        if (s.loaded) saverGame = s.game;
        screens3DDraw(s);
        showFrame(false);
    }
}

void runBlank() {
    zoomTransition(-1);
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    showFrame(false);
    // no beep here when no switch answers: the screen is dark in any case
    cabinetPower(false);
    while (!inputArrived()) {
        updateSound();
        dos::waitClockChange();
    }
    cabinetPower(true);
}

// A random game of the view that is not disabled, or -1.
int jukeboxGame() {
    for (int tries = 0; tries < 101; ++tries) {
        int index = nextRandomGame();
        if (index < 0) return -1;
        if (gameClass(gameCatalogue[size_t(index)]) != kClassDisabled) return index;
    }
    return -1;
}

// 1: the menu goes on; kSaverJukebox: a game was handed over; -1: no game
// to play (the slide show runs instead).
int runJukeBox() {
    if (inputArrived()) return 1;
    writeBack(catalogueCount);
    int index = jukeboxGame();
    if (index < 0) return -1;
    listCursor = index;
    settings.lastgame[currentSlot()] = index;
    clampView(listRows);
    // BL holds a byte: a longer delay is the longest it can say
    residentCall('n', std::clamp<int32_t>(settings.jukedelay, 0, 255));
    LaunchResult r = launchGame(index, catalogueCount, true);
    // once handed over the game runs: input now is for the next menu
    return r == kLaunchHandedOver ? kSaverJukebox : 1;
}

// The menu takes the saver's last game as its own and looks for its
// picture again. A slide show left that game's picture in the backdrop
// layer; Screens3D left the layer alone but not the palette.
void takeOverSaverGame(bool inBackdrop) {
    settings.lastgame[currentSlot()] = -1;
    browse.pictureChanged = true;
    if (saverGame < 0 || saverGame >= catalogueCount) return;
    listCursor = saverGame;
    clampView(listRows);
    if (inBackdrop) browse.pictureName = gameCatalogue[size_t(saverGame)].name;
    saverGame = -1;
}

} // namespace

int runSaver(int type) {
    if (type < 0 || type >= kSaverTypes) type = kSaverLens;
    if (surface.frame.empty()) return 0;
    if (type == kSaverJukeBox && (currentSlot() != kMameSlot || uiState != kStateMainList))
        type = kSaverScreens;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[surface.frame.size()]);
    if (!copy) return 0;
    size_t bytes = surface.frame.size();
    std::memcpy(copy.get(), surface.frame.data(), bytes);
    // Over a window the slides must not change the picture under it (a
    // game's, the centring chart): the layer comes back as it was.
    bool overMainList = uiState == kStateMainList;
    Surface under;
    if (!overMainList) {
        under.backdrop = surface.backdrop;
        std::memcpy(under.backdropPalette, surface.backdropPalette, 768);
        std::memcpy(under.picturePalette, surface.picturePalette, 768);
        under.backdropShown = surface.backdropShown;
        under.pictureFitted = surface.pictureFitted;
    }
    clearKeyStates();
    playSoundEffect(kSoundSaver);
    saverGame = -1;
    bool slideShow = false, threeD = false;
    int result = 1;
    switch (type) {
    case kSaverLens:
        runLens();
        break;
    case kSaverPuzzle:
    case kSaverPuzzle2:
        runPuzzle(type == kSaverPuzzle2);
        break;
    case kSaverStars:
        runStars();
        break;
    case kSaverScreens3D:
        runScreens3D();
        threeD = true;
        break;
    case kSaverBlank:
        runBlank();
        break;
    case kSaverJukeBox:
        result = runJukeBox();
        if (result == kSaverJukebox) return result; // the frame stays as the launch left it
        if (result < 0) {
            result = 1;
            runSlideShow(kSaverScreens);
            slideShow = true;
        }
        break;
    default:
        runSlideShow(type);
        slideShow = true;
        break;
    }
    if (surface.frame.size() == bytes) std::memcpy(surface.frame.data(), copy.get(), bytes);
    if ((slideShow || threeD) && overMainList) {
        takeOverSaverGame(slideShow);
    } else if (slideShow || threeD) {
        // the window keeps its game; the layer is put back at its own size
        if (under.backdrop.size() == surface.backdrop.size()) surface.backdrop = under.backdrop;
        std::memcpy(surface.backdropPalette, under.backdropPalette, 768);
        std::memcpy(surface.picturePalette, under.picturePalette, 768);
        surface.backdropShown = under.backdropShown;
        surface.pictureFitted = under.pictureFitted;
        browse.pictureChanged = true;
        saverGame = -1;
    }
    // the press that woke the cabinet ends the saver and nothing else
    dropQueuedPresses();
    holdActionsDownAtStart(browse.filter, actionStates);
    return result;
}
