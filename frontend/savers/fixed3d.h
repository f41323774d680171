// Fixed-point 3D for the spinning screens: 14 fraction bits, a 4 x 3
// transform (three linear rows and the translation), rotations by table, a
// viewport projection, and the perspective-correct textured polygon.
#pragma once

#include <cstdint>

using Fixed = int32_t;
constexpr Fixed kFixedOne = 16384;

// (a * b) >> 14 with a 64-bit product.
Fixed fixedMul(Fixed a, Fixed b);
// (a * 16384) / b, truncated. A division by 0, or a result beyond 32 bits,
// is the largest value of its sign.
Fixed fixedDiv(Fixed a, Fixed b);
// To the nearest whole number (a half goes up).
int fixedRound(Fixed a);

// 1024 angles to a turn; the tables are sin and cos times 16384, truncated.
constexpr int kAngles = 1024;
Fixed fixedSin(int angle);
Fixed fixedCos(int angle);

struct Vec3 {
    Fixed x = 0, y = 0, z = 0;
};

struct Transform {
    Vec3 row[4];
};
void identity(Transform& t);
void translate(Transform& t, Fixed a, Fixed b, Fixed c);
void rotateX(Transform& t, int angle);
void rotateY(Transform& t, int angle);
void rotateZ(Transform& t, int angle);
void scale(Transform& t, Fixed a, Fixed b, Fixed c);
// The projection centre of the last viewport.
extern Fixed viewCentreX, viewCentreY;
// A view of zero or negative size prints "invalid view\n" and ends the
// program with code 0.
void viewport(Transform& t, Fixed width, Fixed height, Fixed left, Fixed right, Fixed top,
              Fixed bottom, Fixed distance);
Vec3 transformPoint(const Transform& t, const Vec3& p);
struct ScreenPoint {
    Fixed x = 0, y = 0;
};
ScreenPoint project(const Vec3& camera);

// Draws the polygon of camera points p (and their screen points q) into the
// frame with the 256 x 256 texture: texture pixels of colour 0 and texture
// coordinates outside 0 to 255 leave the frame alone. Fewer than 3 points
// draw nothing.
void drawTexturedPolygon(const Vec3* p, const ScreenPoint* q, int n, const uint8_t* texture);
