// The savers' effects one step at a time, for the saver run, the tests and
// the benchmark. Each step draws into the frame; the caller shows it.
#pragma once

#include <cstdint>
#include <vector>

// ---- lens ----

constexpr int kLensSide = 100, kLensPixels = kLensSide * kLensSide;
// Entry j: the pixel of the 100 x 100 block shown at position j.
extern uint16_t lensTable[kLensPixels];
// Reads the table from the first 20000 bytes of the font file; a value of
// 10000 or more (a damaged file) becomes its own index. False when the file
// could not be read: the table then shows the block as it is.
bool loadLensTable(const char* fontFile);

struct Lens {
    int x = 0, y = 0, dx = 1, dy = 1;
    uint8_t saved[kLensPixels];
    uint8_t block[kLensPixels];
};
// Draws the lenses over the frame and shows it, then puts the frame back
// (last lens first) and moves each lens, bouncing off the edges.
void lensStep(Lens* lenses, int n);
// The same without showing the frame and without putting it back: the lens
// as drawn (tests, the benchmark).
void drawLenses(Lens* lenses, int n);
void undrawAndMoveLenses(Lens* lenses, int n);

// ---- puzzle ----

enum PuzzleMove : int { kHoleDown = 0, kHoleUp = 1, kHoleRight = 2, kHoleLeft = 3, kNoMove = -1 };
struct Puzzle {
    int tile = 40;
    int holeX = 0, holeY = 0;
    bool moving = false;
    int tileX = 0, tileY = 0, stepX = 0, stepY = 0, targetX = 0, targetY = 0;
    int direction = kNoMove, previous = kNoMove;
};
// The tile size for the mode, the hole at the bottom right filled with 0.
void puzzleStart(Puzzle& p);
// One step: picks the next move when no tile moves, else moves the tile a
// pixel. True when a tile arrived on this step.
bool puzzleStep(Puzzle& p);

// ---- stars ----

constexpr int kStars = 100;
struct Star {
    int x, y, z;
};
extern Star starField[kStars];
void starsStart();
// Clears the frame and draws each star, then moves it nearer.
void starsStep();

// ---- slide shows ----

// The game's text cut to `textCols`, centred on a row over shaded cells.
void drawSaverGameText(int index, int row);

// ---- 3D screens ----

// One frame of Screens3D with a 256 x 256 texture; the texture, angles and
// speeds of the run.
struct Screens3D {
    std::vector<uint8_t> texture = std::vector<uint8_t>(65536, 0);
    int game = -1;
    bool loaded = false;
    int nameRow = 1, pictures = 0;
    int angleY = 0, angleZ = 0, speedY = 0, speedZ = 6;
};
void screens3DStart(Screens3D& s);
// Loads the next texture (up to 101 random games) and sets the speeds.
void screens3DNextPicture(Screens3D& s);
// Turns the square on and draws it with the game's text.
void screens3DDraw(Screens3D& s);
