#pragma once
// Points, sizes and rectangles in points (floating point), as the view layer measures them.
#include <cmath>

namespace platform {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    bool operator==(const Rect&) const = default;
};

// Nearest integer, halves away from zero (std::round does exactly that).
inline double roundPoints(double v) { return std::round(v); }

// Equality within a small tolerance, for layout values computed in floating point.
inline bool nearlyEqual(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }
inline bool nearlyEqual(const Rect& a, const Rect& b, double eps = 1e-6) {
    return nearlyEqual(a.x(), b.x(), eps) && nearlyEqual(a.y(), b.y(), eps) &&
           nearlyEqual(a.width(), b.width(), eps) && nearlyEqual(a.height(), b.height(), eps);
}

}  // namespace platform
