/*
 * Draws the screen savers' effects by changing the pixels of the shared surface.frame, one step a
 * call. The lens puts back the pixels it covered and the puzzle pushes about those already there,
 * so both need the frame kept between steps. The stars and the 3D screen clear it and draw anew
 * each time. Steps that draw pixels directly first check that the frame matches its stated size.
 * The 3D screen also borrows the surface's backdrop layer while it loads a picture, and hands it
 * back before drawing.
 */
#include "frontend/savers/effects.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/savers/fixed3d.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// ---- lens ----

uint16_t lensTable[kLensPixels];

namespace {

// With this table each pixel shows itself, so a lens drawn with it changes nothing.
void identityLens() {
    for (int j = 0; j < kLensPixels; ++j)
        lensTable[j] = uint16_t(j);
}

// Row offsets are computed from width and height, so a buffer of another size would be read or
// written out of bounds.
bool frameReady() {
    return surface.width > 0 && surface.height > 0 &&
           surface.frame.size() == size_t(surface.width) * size_t(surface.height);
}

// The block of a lens at (x - 50, y - 50), clipped: off the frame reads 0.
void readBlock(int left, int top, uint8_t* block) {
    int w = surface.width, h = surface.height;
    for (int r = 0; r < kLensSide; ++r) {
        int y = top + r;
        uint8_t* out = block + r * kLensSide;
        if (y < 0 || y >= h) {
            // The block is filled even off the frame, because lensTable may bring any of its
            // pixels into view.
            std::memset(out, 0, kLensSide);
            continue;
        }
        const uint8_t* row = &surface.frame[size_t(y) * w];
        for (int c = 0; c < kLensSide; ++c) {
            int x = left + c;
            out[c] = x >= 0 && x < w ? row[x] : 0;
        }
    }
}

// Only the part of the block on the frame is written.
void writeBlock(int left, int top, const uint8_t* block) {
    int w = surface.width, h = surface.height;
    // With left = -50 on a frame 320 wide, block columns 50 to 99 go to frame columns 0 to 49. A
    // block wholly off the side leaves c0 >= c1.
    int c0 = std::max(0, -left), c1 = std::min(kLensSide, w - left);
    if (c0 >= c1) return;
    for (int r = 0; r < kLensSide; ++r) {
        int y = top + r;
        if (y < 0 || y >= h) continue;
        std::memcpy(&surface.frame[size_t(y) * w + size_t(left + c0)], block + r * kLensSide + c0,
                    size_t(c1 - c0));
    }
}

} // namespace

bool loadLensTable(const char* fontFile) {
    // Set first, so that each failure below leaves a usable table.
    identityLens();
    uint8_t bytes[2 * kLensPixels];
    dos::File* f = openOutsideFile(fontFile, "rb", kListFileBound);
    if (!f) return false;
    bool ok = dos::fileRead(bytes, 1, sizeof bytes, f) == sizeof bytes;
    dos::fileClose(f);
    if (!ok) return false;
    for (int j = 0; j < kLensPixels; ++j) {
        // Low byte first: 0x10, 0x27 is 10000, the first value out of range, and is replaced by j.
        int v = bytes[2 * j] | bytes[2 * j + 1] << 8;
        // a damaged file must not read outside the block
        lensTable[j] = uint16_t(v < kLensPixels ? v : j);
    }
    return true;
}

void drawLenses(Lens* lenses, int n) {
    if (!frameReady()) return;
    for (int i = 0; i < n; ++i) {
        Lens& l = lenses[i];
        // A later lens saves the frame with the earlier ones already drawn in it, so where they
        // overlap it shows them too.
        readBlock(l.x - 50, l.y - 50, l.saved);
        for (int j = 0; j < kLensPixels; ++j)
            l.block[j] = l.saved[lensTable[j]];
        writeBlock(l.x - 50, l.y - 50, l.block);
    }
}

void undrawAndMoveLenses(Lens* lenses, int n) {
    if (!frameReady()) return;
    // Backwards, because the last lens saved pixels of those before it; restoring in drawing order
    // would leave their traces in the frame.
    for (int i = n - 1; i >= 0; --i) {
        Lens& l = lenses[i];
        writeBlock(l.x - 50, l.y - 50, l.saved);
        l.x += l.dx;
        l.y += l.dy;
        // The direction turns after the move: on a width of 320 the centre reaches 319, turns, and
        // is at 318 next time, which no longer turns it.
        if (l.x <= 0 || l.x > surface.width - 2) l.dx = -l.dx;
        if (l.y <= 0 || l.y > surface.height - 2) l.dy = -l.dy;
    }
}

// The savers show no pointer: drawn into frames they keep, it would smear.
void lensStep(Lens* lenses, int n) {
    drawLenses(lenses, n);
    showFrame(false);
    undrawAndMoveLenses(lenses, n);
}

// ---- puzzle ----

namespace {

void fillSquare(int x, int y, int side, uint8_t colour) {
    for (int r = 0; r < side; ++r) {
        int yy = y + r;
        if (yy < 0 || yy >= surface.height) continue;
        int x0 = std::max(x, 0), x1 = std::min(x + side, surface.width);
        // The test keeps a negative width from becoming a huge size_t.
        if (x0 < x1) std::memset(&surface.frame[size_t(yy) * surface.width + x0], colour, x1 - x0);
    }
}

// kNoMove matches none of the pairs, so the first move is free.
bool undoes(int move, int previous) {
    return (move == kHoleDown && previous == kHoleUp) ||
           (move == kHoleUp && previous == kHoleDown) ||
           (move == kHoleRight && previous == kHoleLeft) ||
           (move == kHoleLeft && previous == kHoleRight);
}

} // namespace

void puzzleStart(Puzzle& p) {
    p = Puzzle();
    p.tile = surface.width == 640 ? 80 : 40;
    p.holeX = surface.width - p.tile;
    p.holeY = surface.height - p.tile;
    if (frameReady()) fillSquare(p.holeX, p.holeY, p.tile, 0);
}

bool puzzleStep(Puzzle& p) {
    if (!frameReady()) return false;
    if (!p.moving) {
        // Draws again until the move stays on the frame and does not take back the last one.
        for (;;) {
            int move = saverRandom() & 3;
            int x = p.holeX, y = p.holeY;
            // The move names the way the hole goes; the tile found there slides the opposite way.
            if (move == kHoleDown) y += p.tile;
            if (move == kHoleUp) y -= p.tile;
            if (move == kHoleRight) x += p.tile;
            if (move == kHoleLeft) x -= p.tile;
            bool inside =
                x >= 0 && y >= 0 && x + p.tile <= surface.width && y + p.tile <= surface.height;
            if (!inside || undoes(move, p.previous)) continue;
            p.moving = true;
            p.direction = move;
            p.tileX = x;
            p.tileY = y;
            // For a hole going down y is below holeY, so stepY is 0 - 1 = -1 and the tile climbs
            // into the old hole.
            p.stepX = (p.holeX > x) - (p.holeX < x);
            p.stepY = (p.holeY > y) - (p.holeY < y);
            p.targetX = p.holeX;
            p.targetY = p.holeY;
            // The hole takes its new place at once, although the tile still has to leave it. This
            // call only chooses; the next one moves the first pixel.
            p.holeX = x;
            p.holeY = y;
            return false;
        }
    }
    int side = p.tile, w = surface.width;
    // Room for the larger tile, 80 x 80.
    static uint8_t square[80 * 80];
    // The old and new places overlap in all but one line of pixels, so the tile is copied out
    // before its old place is cleared.
    for (int r = 0; r < side; ++r)
        std::memcpy(square + r * side, &surface.frame[size_t(p.tileY + r) * w + p.tileX], side);
    fillSquare(p.tileX, p.tileY, side, 0);
    p.tileX += p.stepX;
    p.tileY += p.stepY;
    for (int r = 0; r < side; ++r)
        std::memcpy(&surface.frame[size_t(p.tileY + r) * w + p.tileX], square + r * side, side);
    bool there = p.tileX == p.targetX && p.tileY == p.targetY;
    // Tested after the pixel step, so the aligned starting place does not count as an arrival. A
    // 40 pixel tile arrives on its 40th moving call.
    if ((p.tileX % side == 0 && p.tileY % side == 0) || there) {
        p.moving = false;
        p.previous = p.direction;
        return true;
    }
    return false;
}

// ---- stars ----

Star starField[kStars];

void starsStart() {
    // There is no frame check here, so at least 1 keeps the remainders from dividing by 0.
    int w = std::max(surface.width, 1), h = std::max(surface.height, 1);
    for (Star& s : starField) {
        // Positions are relative to the middle: a width of 320 gives -160 to 159.
        s.x = saverRandom() % w - w / 2;
        s.y = saverRandom() % h - h / 2;
        s.z = saverRandom() % 300 + 300;
    }
}

void starsStep() {
    if (!frameReady()) return;
    int w = surface.width, h = surface.height;
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    for (int i = 0; i < kStars; ++i) {
        Star& s = starField[i];
        // Nearer stars lie further out: x = 150 on a width of 320 is drawn at 210 for z = 300 and
        // at 310 for z = 100.
        int sx = s.x * 100 / s.z + w / 2, sy = s.y * 100 / s.z + h / 2;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
            surface.frame[size_t(sy) * w + sx] = uint8_t(i % 255);
        // The index sets the speed, 2 to 11 a step.
        s.z -= 2 + i % 10;
        // z must stay above 0 for the division. The star starts again far away with its old x and
        // y, hence closer to the middle.
        if (s.z <= 0) s.z = 1000;
    }
}

// ---- slide shows ----

void drawSaverGameText(int index, int row) {
    if (index < 0 || index >= catalogueCount) return;
    const char* text = gameCatalogue[size_t(index)].description;
    int width = textGeometry.textCols;
    // The search stops at the field's size, so a text that fills it needs no end mark.
    int length = std::min(int(strnlen(text, sizeof gameCatalogue[0].description)), width);
    if (length <= 0) return;
    int left = (width - length) / 2;
    for (int c = 0; c < length; ++c)
        shadeCell(left + c, row, 1);
    std::string shown(text, size_t(length));
    drawTextCentred(row, shown.c_str(), settings.forecolour, 0, width, true, 0, 0, 1);
}

// ---- 3D screens ----

void screens3DStart(Screens3D& s) {
    // The buffer is set aside and put back after the reset. `loaded` is false again, so its old
    // pixels are not drawn.
    std::vector<uint8_t> texture;
    texture.swap(s.texture);
    s = Screens3D();
    texture.swap(s.texture);
}

namespace {

// The picture lands in the texture as if the frame were 256 x 256: the
// backdrop layer is the texture for the time of the load (a 256 x 256
// texture does not fit the 64000 bytes of 320 x 200), then all is put back.
bool loadTexture(Screens3D& s, int index, int kind) {
    std::vector<uint8_t>& texture = s.texture;
    // The buffer must have its full size before it serves as the 256 x 256 layer.
    texture.resize(65536);
    int w = surface.width, h = surface.height, size = surface.size;
    bool shown = surface.backdropShown, fitted = surface.pictureFitted;
    uint8_t palette[768];
    std::memcpy(palette, surface.picturePalette, sizeof palette);
    std::swap(surface.backdrop, texture);
    surface.width = surface.height = 256;
    surface.size = 65536;
    // A failed load must pass through the restoring lines too, so do not return before them.
    bool ok = loadSaverPicture(index, kind);
    surface.width = w;
    surface.height = h;
    surface.size = size;
    std::swap(surface.backdrop, texture);
    // the texture's colours are in the display palette now; the menu's
    // picture keeps its own for when the menu composes it again
    surface.backdropShown = shown;
    surface.pictureFitted = fitted;
    std::memcpy(surface.picturePalette, palette, sizeof palette);
    return ok;
}

} // namespace

void screens3DNextPicture(Screens3D& s) {
    for (int tries = 0; tries < 101; ++tries) {
        int index = nextRandomGame();
        // With no game to pick at the first try, the picture already loaded stays in use.
        if (index < 0) break;
        s.loaded = loadTexture(s, index, nextPictureKind());
        if (s.loaded) {
            s.game = index;
            break;
        }
    }
    s.nameRow = s.nameRow ? 0 : 1;
    // Runs 1, 2, 3, 1 and so on; the row and the speeds change even when no picture was loaded.
    s.pictures = s.pictures % 3 + 1;
    static const int speeds[3][2] = {{4, 1}, {2, 2}, {2, 6}};
    s.speedY = speeds[s.pictures - 1][0];
    s.speedZ = speeds[s.pictures - 1][1];
}

void screens3DDraw(Screens3D& s) {
    if (!s.loaded || !frameReady()) return;
    std::fill(surface.frame.begin(), surface.frame.end(), 0);
    // A speed of 4 makes a full turn in 256 frames.
    s.angleY = (s.angleY + s.speedY) % kAngles;
    s.angleZ = (s.angleZ + s.speedZ) % kAngles;
    // In 14 fraction bits these are about 1.4 and 1.7.
    Fixed k = surface.width == 640 ? 0x5999 : 0x6CCC;
    Transform t;
    identity(t);
    // Puts the middle of the unit square at the origin before the rotations, or it would swing
    // round its corner.
    translate(t, -kFixedOne / 2, -kFixedOne / 2, 0);
    rotateX(t, 0);
    rotateY(t, s.angleY);
    rotateZ(t, s.angleZ);
    scale(t, k, k, k);
    translate(t, 0, 0, 0);
    viewport(t, surface.width * kFixedOne, surface.height * kFixedOne, 2 * kFixedOne,
             -2 * kFixedOne, kFixedOne * 3 / 2, -kFixedOne * 3 / 2, kFixedOne);
    // Listed in order round the edge, so that neighbours in the array share a side.
    static const Vec3 corners[4] = {
        {0, 0, 0}, {0, kFixedOne, 0}, {kFixedOne, kFixedOne, 0}, {kFixedOne, 0, 0}};
    Vec3 camera[4];
    ScreenPoint screen[4];
    for (int i = 0; i < 4; ++i) {
        camera[i] = transformPoint(t, corners[i]);
        screen[i] = project(camera[i]);
    }
    drawTexturedPolygon(camera, screen, 4, s.texture.data());
    updateSound();
    // Drawn after the polygon, so the text lies over the picture.
    drawSaverGameText(s.game, s.nameRow == 0 ? 2 : textGeometry.textRows);
}
