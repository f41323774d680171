// The savers: the fixed-point 3D and the textured square, the lens, the
// puzzle, the stars, the slide-show rules and the saver run in the menu.
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/savers/effects.h"
#include "frontend/savers/fixed3d.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/startup/loop.h"
#include "frontend/state/browse.h"
#include "frontend/state/state.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"
#include "platform/video/vga.h"
#include "tests/frontend/savers/saverfixture.h"
#include "tests/frontend/sound/wavfiles.h"

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using tlvtest::SaverTest;

// ---- fixed point ----

TEST(FixedPoint, MulDivRound) {
    struct {
        Fixed a, b, mul, div;
    } cases[] = {
        {kFixedOne, kFixedOne, kFixedOne, kFixedOne},
        {3 * kFixedOne / 2, 2 * kFixedOne, 3 * kFixedOne, 3 * kFixedOne / 4},
        {-kFixedOne / 2, kFixedOne / 2, -kFixedOne / 4, -kFixedOne},
        {1, 1, 0, kFixedOne},
        // the division truncates towards 0
        {kFixedOne, 3 * kFixedOne, 3 * kFixedOne, 5461},
        {-kFixedOne, 3 * kFixedOne, -3 * kFixedOne, -5461},
        // 64-bit products; 200000.0 does not fit 32 bits: it saturates
        {100000 * kFixedOne, 2 * kFixedOne, 0x7FFFFFFF, 50000 * kFixedOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(fixedMul(c.a, c.b), c.mul);
        EXPECT_EQ(fixedDiv(c.a, c.b), c.div);
    }
    EXPECT_EQ(fixedDiv(kFixedOne, 0), 0x7FFFFFFF);
    EXPECT_EQ(fixedDiv(-kFixedOne, 0), -0x7FFFFFFF - 1);
    struct {
        Fixed a;
        int r;
    } rounds[] = {{0, 0},           {8191, 0},
                  {8192, 1},        {24576, 2},
                  {-8192, 0},       {-8193, -1},
                  {-24576, -1},     {16384 * 7 + 100, 7},
                  {-16384 * 3, -3}, {16384 * 5 + 16383, 6}};
    for (const auto& c : rounds)
        EXPECT_EQ(fixedRound(c.a), c.r) << c.a;
}

TEST(FixedPoint, SineAndCosineTables) {
    struct {
        int angle;
        Fixed sin, cos;
    } cases[] = {{0, 0, 16384},       {256, 16384, 0},        {512, 0, -16384},  {768, -16384, 0},
                 {128, 11585, 11585}, {1024 + 256, 16384, 0}, {-256, -16384, 0}, {85, 8162, 14205}};
    for (const auto& c : cases) {
        EXPECT_EQ(fixedSin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(fixedCos(c.angle), c.cos) << c.angle;
    }
}

TEST(FixedPoint, TransformsActOnEveryRow) {
    Transform t;
    identity(t);
    Vec3 p{kFixedOne, 2 * kFixedOne, 3 * kFixedOne};
    Vec3 r = transformPoint(t, p);
    EXPECT_EQ(r.x, p.x);
    EXPECT_EQ(r.y, p.y);
    EXPECT_EQ(r.z, p.z);
    // a quarter turn about Z: x comes out as -y, y as x... by the rows'
    // (x, y) <- (x cos + y sin, y cos - x sin)
    rotateZ(t, 256);
    r = transformPoint(t, {kFixedOne, 0, 0});
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, -kFixedOne);
    identity(t);
    rotateY(t, 256); // (x, z) <- (x cos - z sin, x sin + z cos)
    r = transformPoint(t, {kFixedOne, 0, 0});
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.z, kFixedOne);
    identity(t);
    rotateX(t, 256); // (y, z) <- (y cos + z sin, z cos - y sin)
    r = transformPoint(t, {0, kFixedOne, 0});
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, -kFixedOne);
    // translation, then a scale that also scales the translation row
    identity(t);
    translate(t, kFixedOne / 2, 0, 0);
    scale(t, 2 * kFixedOne, 3 * kFixedOne, kFixedOne);
    r = transformPoint(t, {kFixedOne, kFixedOne, 0});
    EXPECT_EQ(r.x, 3 * kFixedOne);
    EXPECT_EQ(r.y, 3 * kFixedOne);
}

// The saver's view of 320 x 200: centre (160, 100), x scaled by
// 160 / -2 = -80, y by 100 / 1.5, z moved by the distance 1.
TEST(FixedPoint, ViewportAndProjection) {
    Transform t;
    identity(t);
    viewport(t, 320 * kFixedOne, 200 * kFixedOne, 2 * kFixedOne, -2 * kFixedOne, kFixedOne * 3 / 2,
             -kFixedOne * 3 / 2, kFixedOne);
    EXPECT_EQ(viewCentreX, 160 * kFixedOne);
    EXPECT_EQ(viewCentreY, 100 * kFixedOne);
    Vec3 c = transformPoint(t, {kFixedOne, kFixedOne, 0});
    EXPECT_EQ(c.x, -80 * kFixedOne);
    EXPECT_EQ(c.y, fixedMul(100 * kFixedOne, fixedDiv(kFixedOne, kFixedOne * 3 / 2)));
    EXPECT_EQ(c.z, kFixedOne);
    ScreenPoint s = project(c);
    EXPECT_EQ(fixedRound(s.x), 80);
    EXPECT_EQ(fixedRound(s.y), 167);
    // twice as far: half as far from the centre
    ScreenPoint far = project({c.x, c.y, 2 * kFixedOne});
    EXPECT_EQ(fixedRound(far.x), 120);
}

void viewOfNoSize(Fixed left, Fixed right, Fixed top, Fixed bottom, Fixed w) {
    dup2(2, 1); // the message goes to standard output
    Transform t;
    identity(t);
    viewport(t, w, 200 * kFixedOne, left, right, top, bottom, kFixedOne);
}

TEST(FixedPointDeathTest, AViewOfNoSizeEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(viewOfNoSize(kFixedOne, kFixedOne, kFixedOne, -kFixedOne, kFixedOne),
                testing::ExitedWithCode(0), "invalid view");
    EXPECT_EXIT(viewOfNoSize(kFixedOne, -kFixedOne, kFixedOne, kFixedOne, kFixedOne),
                testing::ExitedWithCode(0), "invalid view");
    EXPECT_EXIT(viewOfNoSize(kFixedOne, -kFixedOne, kFixedOne, -kFixedOne, 0),
                testing::ExitedWithCode(0), "invalid view");
}

// ---- the textured square ----

class QuadTest : public SaverTest {
  protected:
    // A square facing the viewer at depth 1, its corners 50 pixels from the
    // centre: the texture runs along x from P0 to P3 and along y from P0 to P1.
    void drawSquare(const std::vector<uint8_t>& texture, int n = 4) {
        Transform t;
        identity(t);
        viewport(t, surface.width * kFixedOne, surface.height * kFixedOne, 2 * kFixedOne,
                 -2 * kFixedOne, kFixedOne, -kFixedOne, kFixedOne);
        Vec3 p[4] = {{-50 * kFixedOne, -50 * kFixedOne, kFixedOne},
                     {-50 * kFixedOne, 50 * kFixedOne, kFixedOne},
                     {50 * kFixedOne, 50 * kFixedOne, kFixedOne},
                     {50 * kFixedOne, -50 * kFixedOne, kFixedOne}};
        ScreenPoint q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = project(p[i]);
        drawTexturedPolygon(p, q, n, texture.data());
    }
    static uint8_t patternAt(int u, int v) { return uint8_t(16 + (u / 16) + 16 * (v / 64)); }
};

TEST_F(QuadTest, TheTextureFillsTheSquare) {
    start(false);
    std::vector<uint8_t> texture(65536);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            texture[u + 256 * v] = patternAt(u, v);
    std::fill(surface.frame.begin(), surface.frame.end(), 9);
    drawSquare(texture);
    // screen (110 + X, 50 + Y) shows texel (2.56 X, 2.56 Y)
    struct {
        int x, y;
    } inside[] = {{110, 50}, {115, 61}, {159, 99}, {170, 120}, {209, 149}, {150, 77}};
    for (const auto& c : inside)
        EXPECT_EQ(pixel(c.x, c.y), patternAt(int((c.x - 110) * 2.56), int((c.y - 50) * 2.56)))
            << c.x << "," << c.y;
    // nothing outside the square: columns 110 to 209, rows 50 to 149
    for (int x : {109, 210})
        EXPECT_EQ(pixel(x, 100), 9) << x;
    for (int y : {49, 150})
        EXPECT_EQ(pixel(150, y), 9) << y;
}

TEST_F(QuadTest, ColourZeroAndFewerThanThreePointsLeaveTheFrame) {
    start(false);
    std::vector<uint8_t> texture(65536, 20);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 128; ++u)
            texture[u + 256 * v] = 0; // the left half is see-through
    std::fill(surface.frame.begin(), surface.frame.end(), 9);
    drawSquare(texture);
    EXPECT_EQ(pixel(130, 100), 9);
    EXPECT_EQ(pixel(190, 100), 20);
    std::fill(surface.frame.begin(), surface.frame.end(), 9);
    drawSquare(texture, 2);
    EXPECT_EQ(pixel(190, 100), 9);
}

// Texture coordinates outside 0 to 255 leave the pixel alone: a square of
// twice the texture's extent (the plane's u and v run to 512) shows the
// texture in its first quarter only.
TEST_F(QuadTest, CoordinatesOutsideTheTextureLeaveThePixel) {
    start(false);
    std::vector<uint8_t> texture(65536, 20);
    Transform t;
    identity(t);
    viewport(t, surface.width * kFixedOne, surface.height * kFixedOne, 2 * kFixedOne,
             -2 * kFixedOne, kFixedOne, -kFixedOne, kFixedOne);
    // P0 at (-50, -50); S and T of length 200 from it, but the square drawn
    // is the outline of the whole 200 x 200 area: u, v = 256 * (X + 50) / 100
    Vec3 p[4] = {{-50 * kFixedOne, -50 * kFixedOne, kFixedOne},
                 {-50 * kFixedOne, 50 * kFixedOne, kFixedOne},
                 {50 * kFixedOne, 50 * kFixedOne, kFixedOne},
                 {50 * kFixedOne, -50 * kFixedOne, kFixedOne}};
    ScreenPoint q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = project(p[i]);
    // the outline drawn is larger than the plane's texture square
    ScreenPoint big[4] = {{q[0].x, q[0].y},
                          {q[1].x, q[1].y + 40 * kFixedOne},
                          {q[2].x + 40 * kFixedOne, q[2].y + 40 * kFixedOne},
                          {q[3].x + 40 * kFixedOne, q[3].y}};
    std::fill(surface.frame.begin(), surface.frame.end(), 9);
    drawTexturedPolygon(p, big, 4, texture.data());
    EXPECT_EQ(pixel(150, 100), 20);
    EXPECT_EQ(pixel(230, 100), 9); // u beyond 255
    EXPECT_EQ(pixel(150, 170), 9); // v beyond 255
}

// ---- lens ----

TEST_F(SaverTest, TheLensTableComesFromTheFontFile) {
    std::string bytes(20000 + 23 * 64, '\0');
    for (int j = 0; j < kLensPixels; ++j) {
        int v = j == 5 ? 60000 : j == 6 ? 10000 : kLensPixels - 1 - j;
        bytes[2 * j] = char(v & 0xFF);
        bytes[2 * j + 1] = char(v >> 8);
    }
    writeFile("lens.fnt", bytes);
    ASSERT_TRUE(loadLensTable("lens.fnt"));
    EXPECT_EQ(lensTable[0], 9999);
    EXPECT_EQ(lensTable[9999], 0);
    EXPECT_EQ(lensTable[5], 5); // a value of 10000 or more is its own index
    EXPECT_EQ(lensTable[6], 6);
    writeFile("short.fnt", std::string(1000, '\x01'));
    EXPECT_FALSE(loadLensTable("short.fnt"));
    EXPECT_EQ(lensTable[5], 5); // the block as it is
    EXPECT_EQ(lensTable[1234], 1234);
    EXPECT_FALSE(loadLensTable("missing.fnt"));
    EXPECT_EQ(lensTable[42], 42);
}

// A lens at the corner: the part of its block off the frame reads 0, only
// the part on the frame is written, and the frame comes back as it was.
TEST_F(SaverTest, ALensAtTheCornerIsClipped) {
    start(false);
    for (int j = 0; j < kLensPixels; ++j)
        lensTable[j] = 0; // every position shows the block's top-left pixel
    for (size_t i = 0; i < surface.frame.size(); ++i)
        surface.frame[i] = uint8_t(1 + i % 200);
    std::vector<uint8_t> before = surface.frame;
    Lens lens;
    lens.x = 10;
    lens.y = 20;
    drawLenses(&lens, 1);
    // the block starts at (-40, -30): its top-left pixel is off the frame
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(59, 69), 0);
    EXPECT_EQ(pixel(60, 0), before[60]);
    EXPECT_EQ(pixel(0, 70), before[70 * 320]);
    undrawAndMoveLenses(&lens, 1);
    EXPECT_EQ(surface.frame, before);
    EXPECT_EQ(lens.x, 11);
    EXPECT_EQ(lens.y, 21);
}

TEST_F(SaverTest, LensesBounceOffTheEdges) {
    start(false);
    struct {
        int x, y, dx, dy, x2, y2, dx2, dy2;
    } cases[] = {
        {0, 0, 1, 1, 1, 1, 1, 1},        // the start: moves on
        {1, 5, -1, 1, 0, 6, 1, 1},       // reaches 0: turns
        {317, 5, 1, 1, 318, 6, 1, 1},    // width - 2 is still inside
        {318, 5, 1, 1, 319, 6, -1, 1},   // beyond width - 2: turns
        {50, 198, 1, 1, 51, 199, 1, -1}, // beyond height - 2: turns
        {160, 100, -1, 1, 159, 101, -1, 1},
    };
    for (const auto& c : cases) {
        Lens lens;
        lens.x = c.x;
        lens.y = c.y;
        lens.dx = c.dx;
        lens.dy = c.dy;
        drawLenses(&lens, 1);
        undrawAndMoveLenses(&lens, 1);
        EXPECT_EQ(lens.x, c.x2) << c.x;
        EXPECT_EQ(lens.y, c.y2) << c.x;
        EXPECT_EQ(lens.dx, c.dx2) << c.x;
        EXPECT_EQ(lens.dy, c.dy2) << c.x;
    }
}

// ---- puzzle ----

TEST_F(SaverTest, ThePuzzleNeverUndoesItsLastMove) {
    for (bool hires : {false, true}) {
        start(hires);
        seedSaverRandom(7);
        for (size_t i = 0; i < surface.frame.size(); ++i)
            surface.frame[i] = uint8_t(16 + (i / 7) % 200);
        Puzzle p;
        puzzleStart(p);
        int tile = hires ? 80 : 40;
        EXPECT_EQ(p.tile, tile);
        EXPECT_EQ(p.holeX, surface.width - tile);
        EXPECT_EQ(p.holeY, surface.height - tile);
        EXPECT_EQ(pixel(surface.width - 1, surface.height - 1), 0);
        int moves = 0, steps = 0, last = kNoMove;
        while (moves < 300) {
            bool arrived = puzzleStep(p);
            ++steps;
            if (!arrived) continue;
            ++moves;
            EXPECT_EQ(steps, tile + 1); // one pass to pick, one pixel a pass
            steps = 0;
            int d = p.previous;
            bool undo = (d ^ 1) == last; // down/up, right/left are pairs
            EXPECT_FALSE(undo) << "move " << moves;
            last = d;
            EXPECT_GE(p.holeX, 0);
            EXPECT_GE(p.holeY, 0);
            EXPECT_LE(p.holeX + tile, surface.width);
            EXPECT_LE(p.holeY + tile, surface.height);
            // the hole is colour 0
            EXPECT_EQ(pixel(p.holeX + tile / 2, p.holeY + tile / 2), 0);
        }
    }
}

// ---- stars ----

TEST_F(SaverTest, StarsMoveNearerAndStartAgainFarAway) {
    start(false);
    seedSaverRandom(3);
    starsStart();
    for (const Star& s : starField) {
        EXPECT_GE(s.x, -160);
        EXPECT_LT(s.x, 160);
        EXPECT_GE(s.y, -100);
        EXPECT_LT(s.y, 100);
        EXPECT_GE(s.z, 300);
        EXPECT_LT(s.z, 600);
    }
    struct {
        int i, x, y, z, z2, sx, sy;
    } cases[] = {
        {0, 10, 10, 2, 1000, -1, -1}, // 2 - 2: reaches 0
        {1, 2, 0, 3, 1000, 226, 100}, // 3 - 3
        {2, 3, 3, 3, 1000, -1, -1},   // 3 - 4: below 0
        {11, 0, 2, 4, 1, 160, 150},   // 4 - 3: still 1
        {5, 100, 50, 200, 193, 210, 125},
        {7, -101, -3, 200, 191, 110, 99}, // divisions truncate towards 0
        {9, 500, 0, 100, 89, -1, -1},     // off the frame: not drawn
        {12, 0, 0, 1000, 996, 160, 100},
    };
    for (int i = 0; i < kStars; ++i)
        starField[i] = {9999, 0, 1000}; // off the frame
    for (const auto& c : cases)
        starField[c.i] = {c.x, c.y, c.z};
    starsStep();
    for (const auto& c : cases) {
        EXPECT_EQ(starField[c.i].z, c.z2) << c.i;
        if (c.sx >= 0) {
            EXPECT_EQ(pixel(c.sx, c.sy), c.i % 255) << c.i;
        }
    }
    EXPECT_EQ(pixel(0, 0), 0); // the frame was cleared
}

// ---- the slide-show rules ----

TEST_F(SaverTest, PictureKindsBySstype) {
    start(false);
    settings.sstype = kBaseSstype + 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nextPictureKind(), kSaverShot);
    settings.sstype = kBaseSstype + 1;
    const int cycle[] = {kSaverShot, kSaverFlyer, kSaverCabinet, kSaverShot, kSaverFlyer};
    for (int k : cycle)
        EXPECT_EQ(nextPictureKind(), k);
    settings.sstype = kBaseSstype + 2;
    seedSaverRandom(11);
    const int kinds[3] = {kSaverShot, kSaverFlyer, kSaverCabinet};
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(kinds[saverRandom() % 3]);
    seedSaverRandom(11);
    for (int k : expected)
        EXPECT_EQ(nextPictureKind(), k);
}

TEST_F(SaverTest, APictureIsDueAfterShotdelayWholeSeconds) {
    start(false);
    settings.shotdelay = 2;
    EXPECT_TRUE(pictureDue()); // none shown yet
    EXPECT_FALSE(pictureDue());
    dos::advanceTestClock(180); // the clock moves by 5 counts: 180 < 2 * 91
    EXPECT_FALSE(pictureDue());
    dos::advanceTestClock(5);
    EXPECT_TRUE(pictureDue());
    EXPECT_FALSE(pictureDue());
    // shotdelay 0: whenever the clock moved on
    settings.shotdelay = 0;
    EXPECT_FALSE(pictureDue());
    dos::advanceTestClock(5);
    EXPECT_TRUE(pictureDue());
}

TEST_F(SaverTest, TheSaverRandomNumbersFollowTheirSeed) {
    seedSaverRandom(42);
    int a[5];
    for (int& v : a)
        v = saverRandom();
    seedSaverRandom(42);
    for (int v : a)
        EXPECT_EQ(saverRandom(), v);
    for (int i = 0; i < 1000; ++i) {
        int v = saverRandom();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    // the catalogue's random order keeps its own sequence
    seedRandom(5);
    uint32_t first = nextRandom();
    seedRandom(5);
    saverRandom();
    EXPECT_EQ(nextRandom(), first);
}

// ---- the saver run in the menu ----

// After a slide show the menu is on the game shown last, and looks for
// that game's picture again.
TEST_F(SaverTest, TheSlideShowEndsOnTheGameShownLast) {
    start(false);
    settings.shotdelay = 0;
    script("wait 500\ntap Esc\n");
    listCursor = 0;
    EXPECT_EQ(runSaver(kSaverScreens), 1);
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(listCursor, loads.back().index);
    EXPECT_EQ(settings.lastgame[0], -1);
    EXPECT_EQ(browse.pictureName, gameCatalogue[size_t(listCursor)].name);
}

// Over an open window (the game information, the centring chart) the
// slides are the saver's own: the window keeps its game, and the picture
// layer under it comes back as it was.
TEST_F(SaverTest, ASlideShowOverAWindowLeavesItsGameAndPicture) {
    for (int state : {int(kStateGameInfo), int(kStateCentre)})
        for (int type : {int(kSaverScreens), int(kSaverScreens3D)}) {
            SCOPED_TRACE(std::to_string(state) + " " + std::to_string(type));
            start(false);
            settings.shotdelay = 0;
            listCursor = 2;
            settings.lastgame[0] = 2;
            drawnPicture(2, kSaverShot);
            loads.clear();
            std::vector<uint8_t> layer = surface.backdrop;
            std::string shown = browse.pictureName;
            uiState = state;
            script("wait 500\ntap Esc\n");
            EXPECT_EQ(runSaver(type), 1);
            ASSERT_GE(loads.size(), 2u);
            EXPECT_EQ(listCursor, 2);
            EXPECT_EQ(settings.lastgame[0], 2);
            EXPECT_EQ(browse.pictureName, shown);
            EXPECT_TRUE(surface.backdrop == layer);
            EXPECT_TRUE(surface.backdropShown);
            uiState = kStateMainList;
        }
}

TEST_F(SaverTest, AJukeBoxUnderAnotherEmulatorIsAScreensSlideShow) {
    start(false);
    addSecondEmulator();
    settings.curremu = 1;
    settings.shotdelay = 0;
    script("wait 300\ntap Esc\n");
    EXPECT_EQ(runSaver(kSaverJukeBox), 1);
    EXPECT_FALSE(loads.empty());
    EXPECT_EQ(loads.front().kind, kSaverShot);
}

TEST_F(SaverTest, AJukeBoxOutsideTheMainListIsAScreensSlideShow) {
    start(false);
    settings.shotdelay = 0;
    uiState = kStateControlMenu;
    script("wait 300\ntap Esc\n");
    EXPECT_EQ(runSaver(kSaverJukeBox), 1);
    EXPECT_FALSE(loads.empty());
    uiState = kStateMainList;
}

// A disabled game is never a jukebox game; a launch that hands nothing
// over (here: no MAME program) is no jukebox result, the menu goes on.
TEST_F(SaverTest, TheJukeBoxSkipsDisabledGamesAndNeedsAHandOver) {
    start(false);
    for (int i = 0; i < catalogueCount; ++i)
        setGameClass(gameCatalogue[size_t(i)], i == 7 ? kClassNormal : kClassDisabled);
    listCursor = 0;
    EXPECT_EQ(runSaver(kSaverJukeBox), 1);
    EXPECT_EQ(listCursor, 7);
    EXPECT_EQ(settings.lastgame[0], 7);
    EXPECT_TRUE(loads.empty()); // no slide show
    uiState = kStateMainList;
}

TEST_F(SaverTest, TheJukeBoxOfAnEmptyViewIsAScreensSlideShow) {
    start(false, 0);
    script("wait 300\ntap Esc\n");
    EXPECT_EQ(runSaver(kSaverJukeBox), 1);
    EXPECT_EQ(uiState, kStateMainList); // no launch, no message
}

// `savertime` 0: a day without input starts no saver.
TEST_F(SaverTest, SavertimeZeroNeverStartsASaver) {
    start(false);
    settings.savertime = 0;
    settings.savertype = kBaseSavertype + int(kSaverScreens);
    browsePass();
    dos::advanceTestClock(24LL * 3600 * 91);
    browsePass();
    EXPECT_TRUE(loads.empty());
    settings.savertime = 1; // and with 1 it is due
    script("wait 300\ntap Esc\n");
    browsePass();
    EXPECT_FALSE(loads.empty());
}

// Every saver starts with its sample, the JukeBox too (here it finds no
// MAME to run and the menu goes on).
TEST_F(SaverTest, TheSaverSamplePlaysAtEveryStart) {
    setenv("TALVOREN_AUDIO", "null", 1);
    start(false);
    settings.soundcard = 1;
    settings.samplerate = 22050;
    for (const char* n : {"startup", "shutdown", "window", "error", "game"}) // silent
        writeFile(std::string(n) + ".wav", tlvtest::wavFile(22050, 8, 1, std::string(200, '\x80')));
    writeFile("saver.wav", tlvtest::wavFile(22050, 8, 1, std::string(2000, '\xC0')));
    ASSERT_TRUE(startSound());
    auto heard = [] {
        for (int16_t v : aud::nullOutput())
            if (v != 0) return true;
        return false;
    };
    for (int type = 0; type < kSaverTypes; ++type) {
        SCOPED_TRACE(type);
        aud::mixFrames(22050); // what an earlier start played is over
        aud::clearNullOutput();
        script("wait 200\ntap Esc\nwait 200\n");
        EXPECT_EQ(runSaver(type), 1);
        aud::mixFrames(100);
        EXPECT_TRUE(heard());
        uiState = kStateMainList;
    }
    stopSound();
    aud::clearNullOutput();
    unsetenv("TALVOREN_AUDIO");
}

// The key that wakes the cabinet ends the saver and does nothing else: the
// cursor stays until the key is pressed again.
TEST_F(SaverTest, TheWakingPressIsSwallowed) {
    start(false);
    listCursor = 3;
    browsePass(); // not the first pass, which holds back what is down anyway
    script("wait 200\npress Down\nwait 1500\nrelease Down\nwait 100\ntap Down\nwait 300\n");
    EXPECT_EQ(runSaver(kSaverLens), 1);
    int64_t until = dos::clockTicks() + 91;
    while (dos::clockTicks() < until)
        browsePass();
    EXPECT_EQ(listCursor, 3);
    until = dos::clockTicks() + 91;
    while (dos::clockTicks() < until)
        browsePass();
    EXPECT_EQ(listCursor, 4);
}

} // namespace
