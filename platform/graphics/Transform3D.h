#pragma once
// A 4x4 transform for perspective effects (page turns). Row-vector convention like the
// platform's: p' = p * M, m[row][column].
#include "platform/graphics/AffineTransform.h"

namespace platform {

struct Transform3D {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Transform3D identity() { return {}; }
    static Transform3D rotation(double angle, double x, double y, double z);
    static Transform3D translation(double x, double y, double z);
    Transform3D concat(const Transform3D& o) const;
    // Projects a point of the plane z = 0 (with perspective division).
    Point apply(Point p) const;
    bool isIdentity() const;
    // The affine part, dropping depth and perspective.
    AffineTransform affine() const { return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }
};

}  // namespace platform
