/*
 * Builds a transform step by step, takes points through it to the screen and fills textured
 * polygons a column at a time. A move, turn or scale acts after what the transform already does,
 * so calls run in order from identity to viewport. transformPoint then gives camera points and
 * project their screen positions, and drawTexturedPolygon needs both for the same corners. The
 * centre set by the last viewport is shared by project and the polygon filler.
 */
#include "frontend/savers/fixed3d.h"

#include "frontend/display/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

Fixed saturate(int64_t v) {
    if (v > std::numeric_limits<Fixed>::max()) return std::numeric_limits<Fixed>::max();
    if (v < std::numeric_limits<Fixed>::min()) return std::numeric_limits<Fixed>::min();
    return Fixed(v);
}

struct Tables {
    Fixed sine[kAngles], cosine[kAngles];
    Tables() {
        for (int i = 0; i < kAngles; ++i) {
            double a = 2 * M_PI * i / kAngles;
            sine[i] = Fixed(std::trunc(std::sin(a) * kFixedOne));
            cosine[i] = Fixed(std::trunc(std::cos(a) * kFixedOne));
        }
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

int wrapAngle(int angle) {
    // The remainder of a negative angle is negative in C++; the second step brings it back, so -1
    // becomes 1023.
    return ((angle % kAngles) + kAngles) % kAngles;
}

} // namespace

Fixed fixedMul(Fixed a, Fixed b) {
    // The shift rounds towards minus infinity, so raw -1 times raw 1 gives -1, while fixedDiv
    // truncates towards 0.
    return saturate((int64_t(a) * b) >> 14);
}

Fixed fixedDiv(Fixed a, Fixed b) {
    if (b == 0)
        return a >= 0 ? std::numeric_limits<Fixed>::max() : std::numeric_limits<Fixed>::min();
    return saturate(int64_t(a) * kFixedOne / b);
}

int fixedRound(Fixed a) {
    int64_t half = (a & 0x3FFF) == 0x2000 ? 1 : 0;
    // The sum is 64 bits wide so values near the maximum don't overflow. 1.5 gives 2 and -1.5
    // gives -1.
    return int((int64_t(a) + 8192 + half) >> 14);
}

Fixed fixedSin(int angle) {
    return tables().sine[wrapAngle(angle)];
}

Fixed fixedCos(int angle) {
    return tables().cosine[wrapAngle(angle)];
}

void identity(Transform& t) {
    t = Transform();
    t.row[0].x = t.row[1].y = t.row[2].z = kFixedOne;
}

void translate(Transform& t, Fixed a, Fixed b, Fixed c) {
    t.row[3].x += a;
    t.row[3].y += b;
    t.row[3].z += c;
}

void rotateX(Transform& t, int angle) {
    Fixed s = fixedSin(angle), c = fixedCos(angle);
    // The translation row turns too, so the turn is about the origin. Both results are worked out
    // before either is stored, as each needs the two old values. At angle 256 the sine is 16384
    // and the cosine 0: y becomes z and z becomes -y.
    for (Vec3& r : t.row) {
        Fixed y = fixedMul(r.y, c) + fixedMul(r.z, s);
        Fixed z = fixedMul(r.z, c) - fixedMul(r.y, s);
        r.y = y;
        r.z = z;
    }
}

void rotateY(Transform& t, int angle) {
    Fixed s = fixedSin(angle), c = fixedCos(angle);
    for (Vec3& r : t.row) {
        Fixed x = fixedMul(r.x, c) - fixedMul(r.z, s);
        Fixed z = fixedMul(r.x, s) + fixedMul(r.z, c);
        r.x = x;
        r.z = z;
    }
}

void rotateZ(Transform& t, int angle) {
    Fixed s = fixedSin(angle), c = fixedCos(angle);
    for (Vec3& r : t.row) {
        Fixed x = fixedMul(r.x, c) + fixedMul(r.y, s);
        Fixed y = fixedMul(r.y, c) - fixedMul(r.x, s);
        r.x = x;
        r.y = y;
    }
}

void scale(Transform& t, Fixed a, Fixed b, Fixed c) {
    for (Vec3& r : t.row) {
        r.x = fixedMul(r.x, a);
        r.y = fixedMul(r.y, b);
        r.z = fixedMul(r.z, c);
    }
}

Fixed viewCentreX = 0, viewCentreY = 0;

void viewport(Transform& t, Fixed width, Fixed height, Fixed left, Fixed right, Fixed top,
              Fixed bottom, Fixed distance) {
    if (left == right || top == bottom || width <= 0 || height <= 0) {
        std::printf("invalid view\n");
        std::fflush(stdout);
        std::exit(0);
    }
    viewCentreX = width / 2;
    viewCentreY = height / 2;
    // Half the view's width at depth distance must reach half the screen. With width 320, edges -1
    // and 1 and distance 2, sx is 160 * 2 = 320; x = 1 at z = 2 then projects to 320 / 2 + 160 =
    // 320, the right edge.
    Fixed sx = fixedMul(viewCentreX, fixedDiv(distance, (right - left) / 2));
    Fixed sy = fixedMul(viewCentreY, fixedDiv(distance, (top - bottom) / 2));
    for (int i = 0; i < 4; ++i) {
        t.row[i].x = fixedMul(t.row[i].x, sx);
        t.row[i].y = fixedMul(t.row[i].y, sy);
    }
    t.row[3].z += distance;
}

Vec3 transformPoint(const Transform& t, const Vec3& p) {
    Vec3 r;
    r.x = fixedMul(p.x, t.row[0].x) + fixedMul(p.y, t.row[1].x) + fixedMul(p.z, t.row[2].x) +
          t.row[3].x;
    r.y = fixedMul(p.x, t.row[0].y) + fixedMul(p.y, t.row[1].y) + fixedMul(p.z, t.row[2].y) +
          t.row[3].y;
    r.z = fixedMul(p.x, t.row[0].z) + fixedMul(p.y, t.row[1].z) + fixedMul(p.z, t.row[2].z) +
          t.row[3].z;
    return r;
}

ScreenPoint project(const Vec3& c) {
    Fixed w = fixedDiv(kFixedOne, c.z);
    return {fixedMul(c.x, w) + viewCentreX, fixedMul(c.y, w) + viewCentreY};
}

namespace {

struct Real3 {
    double x, y, z;
};

Real3 real(const Vec3& v) {
    return {v.x / 16384.0, v.y / 16384.0, v.z / 16384.0};
}
Real3 minus(const Real3& a, const Real3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Real3 cross(const Real3& a, const Real3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The y of an edge for each column it covers; columns outside the frame are
// not written.
void fillEdge(std::vector<Fixed>& table, const ScreenPoint& a, const ScreenPoint& b) {
    const ScreenPoint& l = a.x <= b.x ? a : b;
    const ScreenPoint& r = a.x <= b.x ? b : a;
    int x0 = fixedRound(l.x), x1 = fixedRound(r.x), w = surface.width;
    if (x0 == x1 || x1 < 0 || x0 >= w) return;
    int columns = x1 - x0;
    // Spreads the height over columns - 1 steps, so the last column drawn gets about the right
    // end's y: 10 to 15 is 5 columns and 4 steps. The minimum of 2 keeps a one-column edge from
    // dividing by 0.
    Fixed m = saturate(std::max<int64_t>(int64_t(columns - 1) * kFixedOne, 2 * kFixedOne));
    Fixed step = fixedDiv(saturate(int64_t(r.y) - l.y), m);
    int64_t y = l.y;
    for (int k = x0; k < x1; ++k, y += step)
        if (k >= 0 && k < w) table[size_t(k)] = saturate(y);
}

struct Plane {
    Real3 u, v, w;
    double cx, cy;
};

void columnSpan(int x, Fixed ya, Fixed yb, const Plane& pl, const uint8_t* texture) {
    int h = surface.height, width = surface.width;
    int top = fixedRound(std::min(ya, yb)), bottom = fixedRound(std::max(ya, yb));
    top = std::max(top, 0);
    bottom = std::min(bottom, h);
    if (top >= bottom) return;
    double X = x - pl.cx, Y = top - pl.cy;
    double w = pl.w.x * X + pl.w.y * Y + pl.w.z;
    double a = pl.u.x * X + pl.u.y * Y + pl.u.z;
    double b = pl.v.x * X + pl.v.y * Y + pl.v.z;
    if (w == 0) return;
    int row = top;
    while (row < bottom) {
        int count = std::min(15, bottom - row);
        // The exact division is made at the ends of runs of up to 15 rows, with even steps
        // between: 40 rows take 15, 15 and 10. The next run starts from exact values, so errors
        // don't build up.
        double w2 = w + count * pl.w.y, a2 = a + count * pl.u.y, b2 = b + count * pl.v.y;
        if (w2 == 0) return;
        double u = 256 * a / w, v = 256 * b / w;
        double du = (256 * a2 / w2 - u) / count, dv = (256 * b2 / w2 - v) / count;
        for (int i = 0; i < count; ++i, ++row, u += du, v += dv) {
            // truncated, as the texture is addressed; far outside is outside
            if (!(u > -1 && u < 256 && v > -1 && v < 256)) continue;
            // Converted after the range test, since a double too big for int has no defined
            // conversion; -0.7 becomes 0 and still draws.
            int tu = int(u), tv = int(v);
            if (tu < 0 || tu > 255 || tv < 0 || tv > 255) continue;
            uint8_t c = texture[tu + 256 * tv];
            if (c) surface.frame[size_t(row) * width + x] = c;
        }
        w = w2;
        a = a2;
        b = b2;
    }
}

} // namespace

void drawTexturedPolygon(const Vec3* p, const ScreenPoint* q, int n, const uint8_t* texture) {
    if (n < 3 || !texture || surface.width <= 0 ||
        surface.frame.size() != size_t(surface.width) * size_t(surface.height))
        return;
    Real3 p0 = real(p[0]);
    Real3 s = minus(real(p[1]), p0), t = minus(p0, real(p[n - 1]));
    // A pixel's line of sight is (X, Y, 1) in camera terms, as viewport has scaled x and y. Its
    // dot products with these normals make u / w run from 0 at p[0] to 1 at p[n - 1], and v / w
    // from 0 at p[0] to 1 at p[1]; columnSpan multiplies by 256.
    Plane pl{cross(p0, s), cross(p0, t), cross(t, s), viewCentreX / 16384.0, viewCentreY / 16384.0};
    int left = 0, right = 0;
    for (int i = 1; i < n; ++i) {
        if (q[i].x < q[left].x) left = i;
        if (q[i].x > q[right].x) right = i;
    }
    int minX = fixedRound(q[left].x), maxX = fixedRound(q[right].x);
    if (minX == maxX) return;
    int w = surface.width;
    std::vector<Fixed> first(size_t(w), 0), second(size_t(w), 0);
    // Walks the corners from leftmost to rightmost, then on round to the start, so a convex
    // polygon gets one y per column from each chain. columnSpan sorts the two, so either winding
    // works.
    for (int i = left; i != right; i = (i + 1) % n)
        fillEdge(first, q[i], q[(i + 1) % n]);
    for (int i = right; i != left; i = (i + 1) % n)
        fillEdge(second, q[i], q[(i + 1) % n]);
    for (int k = std::max(minX, 0); k < std::min(maxX, w); ++k)
        columnSpan(k, first[size_t(k)], second[size_t(k)], pl, texture);
}
