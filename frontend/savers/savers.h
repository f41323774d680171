// Screen savers: the loop hands over after `savertime` idle seconds. Picture
// effects over the menu's frame, slide shows of random games' pictures, a
// blank screen that can switch the cabinet off, and the jukebox.
#pragma once

#include <cstdint>

// The jukebox handed a game to the launcher: the front-end ends for it.
constexpr int kSaverJukebox = 24;

enum SaverType : int {
    kSaverLens = 0,
    kSaverPuzzle = 1,
    kSaverStars = 2,
    kSaverPuzzle2 = 3,
    kSaverScreens = 4,
    kSaverScreens3D = 5,
    kSaverSlideLens = 6,
    kSaverSlideSmear = 7,
    kSaverSlideExplode = 8,
    kSaverSlideSlats = 9,
    kSaverBlank = 10,
    kSaverJukeBox = 11,
    kSaverTypes = 12
};

// The picture kinds of the slide shows: a screen shot, a flyer, a cabinet.
constexpr int kSaverShot = 0, kSaverFlyer = 701, kSaverCabinet = 702;

// True when a saver is due after this many clock counts without input:
// `savertime` is above 0 and the idle seconds (counts / `ticks`) reach it.
bool saverDue(int64_t idleTicks);
// Runs the saver of the type (0 to 11) until input arrives. 1 when the menu
// goes on, kSaverJukebox after a jukebox hand-over, 0 when it did not run.
// The JukeBox runs only from the main list and with MAME; elsewhere it is
// the Screens slide show.
int runSaver(int type);

// Input through the pump: keys, the script, joysticks, pointer moves, and
// the window's close button.
bool inputArrived();
// A new slide-show picture is due: none shown yet, or `shotdelay` whole
// seconds since the last change (and the clock moved on). Records the time
// when it says yes.
bool pictureDue();
// The picture kind for the next slide: by `sstype` always the screen shot,
// the cycle shot, flyer, cabinet, or one of the three at random.
int nextPictureKind();
// The picture timer and the kind cycle start over (a test, a new run).
void resetSlideShowTimer();

// The savers' own pseudo-random numbers (0 to 32767), apart from the
// catalogue's random order, so a test can fix the sequence.
void seedSaverRandom(uint32_t seed);
int saverRandom();

// At the loop's start: the star field, the lens table from "talvoren.fnt"
// (a missing file gives a lens that shows the block as it is), the seed
// from the time of day. freeSavers at shutdown.
void prepareSavers();
void freeSavers();

// The cabinet's power switch (`printhardware`, `extrahardware`). True when a
// switch is configured.
bool cabinetPower(bool on);

// Where a slide show's picture comes from: the game at a catalogue index,
// of a picture kind (0, 701, 702), into the backdrop layer at the frame's
// size with its palette composed. True when one was loaded. Tests put in
// their own.
using SaverPictureLoader = bool (*)(int index, int kind);
extern SaverPictureLoader saverPictureLoader;
bool loadSaverPicture(int index, int kind);
