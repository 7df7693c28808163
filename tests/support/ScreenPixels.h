#pragma once
// Reading a picture of the screen where the view tree says something stands, so a screenshot test
// checks what a user would see there: the mean colour of a box, how much two boxes differ, how
// much of a box is covered by something unlike a given colour. Boxes are in window points (as
// View::frameInRoot gives them); the picture's scale turns them into pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace screen_pixels {

struct Rgb {
    double r = 0, g = 0, b = 0;
    double lightness() const { return (r + g + b) / 3; }
    // The largest difference of one channel (0-255).
    double distance(const Rgb& o) const {
        return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)});
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << std::lround(c.r) << "," << std::lround(c.g) << "," << std::lround(c.b) << ")";
}

// A view's box on screen (its bounding box under a transform).
inline platform::Rect place(const platform::View& view) { return view.frameInRoot(); }

// The box shrunk by `share` of its width and height on each side: the middle of a square, clear
// of the board's lines and of the neighbours.
inline platform::Rect middle(const platform::Rect& r, double share = 0.2) {
    return {r.x() + r.width() * share, r.y() + r.height() * share, r.width() * (1 - 2 * share),
            r.height() * (1 - 2 * share)};
}

inline bool contains(const platform::Rect& outer, const platform::Rect& inner) {
    constexpr double slack = 0.5;
    return inner.x() >= outer.x() - slack && inner.y() >= outer.y() - slack &&
           inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

// True when the two boxes share more than a sliver.
inline bool overlaps(const platform::Rect& a, const platform::Rect& b) {
    constexpr double slack = 0.5;
    return a.x() < b.maxX() - slack && b.x() < a.maxX() - slack && a.y() < b.maxY() - slack &&
           b.y() < a.maxY() - slack;
}

// The picture's whole area in window points.
inline platform::Rect area(const platform::Image& image) { return {0, 0, image.width(), image.height()}; }

// Visits every pixel of the box (clipped to the picture) with its colour; returns the count.
template <typename Visit>
int eachPixel(const platform::Image& image, const platform::Rect& box, Visit&& visit) {
    const double s = image.scale();
    int x0 = std::max(0, static_cast<int>(std::lround(box.x() * s)));
    int y0 = std::max(0, static_cast<int>(std::lround(box.y() * s)));
    int x1 = std::min(image.pixelWidth(), static_cast<int>(std::lround(box.maxX() * s)));
    int y1 = std::min(image.pixelHeight(), static_cast<int>(std::lround(box.maxY() * s)));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint8_t* p = image.data() + y * image.pitch() + x * 4;
            visit(x - x0, y - y0, Rgb{double(p[0]), double(p[1]), double(p[2])});
        }
    return n;
}

// The mean colour over the box.
inline Rgb mean(const platform::Image& image, const platform::Rect& box) {
    Rgb sum;
    int n = eachPixel(image, box, [&](int, int, const Rgb& c) {
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
    });
    if (n == 0) return {};
    return {sum.r / n, sum.g / n, sum.b / n};
}

// The share (0-1) of the box's pixels whose colour lies farther than `tolerance` from `colour`:
// how much of a square something other than the bare square covers.
inline double coverage(const platform::Image& image, const platform::Rect& box, const Rgb& colour,
                       double tolerance = 40) {
    int unlike = 0;
    int n = eachPixel(image, box, [&](int, int, const Rgb& c) { unlike += c.distance(colour) > tolerance; });
    return n ? double(unlike) / n : 0;
}

// Of the pixels unlike `colour` in the box's top and bottom quarters, the share in the top one:
// a pawn drawn upright stands on its wide foot at the bottom, one turned for the player across
// the table has its foot at the top.
inline double topShare(const platform::Image& image, const platform::Rect& box, const Rgb& colour,
                       double tolerance = 40) {
    int top = 0, bottom = 0;
    const double rows = box.height() * image.scale();
    eachPixel(image, box, [&](int, int y, const Rgb& c) {
        if (c.distance(colour) <= tolerance) return;
        top += y < rows / 4;
        bottom += y >= rows * 3 / 4;
    });
    return top + bottom ? double(top) / (top + bottom) : 0.5;
}

// The mean colour of the pixels unlike `colour`: what covers a square, without the square.
inline Rgb inkColour(const platform::Image& image, const platform::Rect& box, const Rgb& colour,
                     double tolerance = 40) {
    Rgb sum;
    int n = 0;
    eachPixel(image, box, [&](int, int, const Rgb& c) {
        if (c.distance(colour) <= tolerance) return;
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
        ++n;
    });
    if (n == 0) return colour;
    return {sum.r / n, sum.g / n, sum.b / n};
}

// The mean difference of one channel (0-255) between a box of one picture and a box of the same
// size in another (or the same) picture: near 0 when the two places show the same thing.
inline double difference(const platform::Image& a, const platform::Rect& boxA, const platform::Image& b,
                         const platform::Rect& boxB) {
    const double s = b.scale();
    const int bx = static_cast<int>(std::lround(boxB.x() * s)), by = static_cast<int>(std::lround(boxB.y() * s));
    double sum = 0;
    int n = eachPixel(a, boxA, [&](int x, int y, const Rgb& c) {
        int px = std::clamp(bx + x, 0, b.pixelWidth() - 1), py = std::clamp(by + y, 0, b.pixelHeight() - 1);
        const uint8_t* p = b.data() + py * b.pitch() + px * 4;
        sum += (std::abs(c.r - p[0]) + std::abs(c.g - p[1]) + std::abs(c.b - p[2])) / 3;
    });
    return n ? sum / n : 255;
}

}  // namespace screen_pixels
