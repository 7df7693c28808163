/*
 * Builds and combines 2D affine transforms and maps points and rectangles through them. Each value
 * holds six coefficients and has no shared state. Inverse, bounding boxes and tolerance checks all
 * work from those coefficients; isIdentity reuses nearlyEquals.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A quarter turn, π/2, gives a cosine near 6e-17 that the snap turns into exactly 0, so the result
// is {0, 1, -1, 0, 0, 0}.
AffineTransform AffineTransform::rotation(double angle) {
    double s = std::sin(angle), co = std::cos(angle);
    // Snap the tiny residues of quarter turns so frames stay exact.
    auto snap = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
    return {snap(co), snap(s), snap(-s), snap(co), 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    // Composes so that a point goes through this transform first and `o` second: the linear parts
    // multiply, and this translation is carried through `o`'s linear part before `o.tx`/`o.ty` are
    // added.
    return {a * o.a + b * o.c,           a * o.b + b * o.d,           c * o.a + d * o.c,
            c * o.b + d * o.d,           tx * o.a + ty * o.c + o.tx,  tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A singular transform has no inverse and comes back unchanged.
    if (std::fabs(det) < 1e-15) return *this;
    // For example, scale(2, 4) has det 8, giving ia 0.5 and id 0.25.
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const {
    // All four corners are mapped, because after a rotation any corner can be the extreme one.
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool AffineTransform::isIdentity() const { return nearlyEquals(identity(), 1e-9); }

bool AffineTransform::isQuarterTurn() const {
    return std::fabs(a) < 1e-9 && std::fabs(d) < 1e-9 && std::fabs(b) > 1e-9 && std::fabs(c) > 1e-9;
}

bool AffineTransform::nearlyEquals(const AffineTransform& o, double eps) const {
    return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
           std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
}

}  // namespace platform
