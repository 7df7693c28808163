#pragma once
// A 2D affine transform in the convention of the phone platform:
//   x' = a x + c y + tx,  y' = b x + d y + ty.
// With y growing downwards, a positive angle turns clockwise on screen.
#include "platform/graphics/Geometry.h"

namespace platform {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(double angle);
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // this, then other (the platform's "concat(this, other)").
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for sizes and directions).
    Point applyLinear(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    bool isIdentity() const;
    // A turn by 90 or 270 degrees (width and height exchanged on screen).
    bool isQuarterTurn() const;
    bool nearlyEquals(const AffineTransform& o, double eps = 1e-6) const;
};

}  // namespace platform
