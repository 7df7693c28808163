/*
 * Builds and combines 4x4 transforms in row-vector form and projects points of the z = 0 plane
 * through them with a perspective divide.
 */
#include "platform/graphics/Transform3D.h"

#include <cmath>

namespace platform {

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    Transform3D t;
    // A zero-length axis gives the identity instead of dividing by zero.
    if (len < 1e-12) return t;
    x /= len, y /= len, z /= len;
    double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // The axis-angle rotation laid out for row vectors. For axis z at a quarter turn, row 0 is (0,
    // 1, 0), so (1, 0, 0) becomes (0, 1, 0).
    double r[3][3] = {{x * x * k + c, x * y * k + z * s, x * z * k - y * s},
                      {y * x * k - z * s, y * y * k + c, y * z * k + x * s},
                      {z * x * k + y * s, z * y * k - x * s, z * z * k + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = r[i][j];
    return t;
}

Transform3D Transform3D::translation(double x, double y, double z) {
    Transform3D t;
    // Translation sits in the bottom row because points multiply from the left.
    t.m[3][0] = x, t.m[3][1] = y, t.m[3][2] = z;
    return t;
}

// The result applies this transform first, then o.
Transform3D Transform3D::concat(const Transform3D& o) const {
    Transform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Point Transform3D::apply(Point p) const {
    double x = p.x * m[0][0] + p.y * m[1][0] + m[3][0];
    double y = p.x * m[0][1] + p.y * m[1][1] + m[3][1];
    // With z = 0 the third row drops out; w comes from column 3.
    double w = p.x * m[0][3] + p.y * m[1][3] + m[3][3];
    // A near-zero w is replaced so the division stays finite.
    if (std::fabs(w) < 1e-12) w = 1e-12;
    return {x / w, y / w};
}

bool Transform3D::isIdentity() const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-12) return false;
    return true;
}

}  // namespace platform
