#pragma once
// An RGBA bitmap to draw into (R, G, B, A bytes, straight alpha). Coordinates are pixels; with
// `bottomLeftOrigin` y grows upwards from the bottom edge, as in the platform's bitmap contexts.
// Edges that fall between pixels are anti-aliased by coverage.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

class BitmapCanvas {
public:
    // An empty (fully transparent) canvas; width and height must be positive.
    BitmapCanvas(int width, int height, bool bottomLeftOrigin = false);

    int width() const { return width_; }
    int height() const { return height_; }

    void fillRect(const Rect& r, const Color& c);
    // A straight line of the given width with square ends at the end points (butt caps);
    // horizontal and vertical lines are exact, others are drawn along their bounding box.
    void strokeLine(Point from, Point to, double lineWidth, const Color& c);
    // Draws `image` scaled into `r` (bilinear sampling), blended over what is there.
    void drawImage(const Image& image, const Rect& r);

    // The pixel at column x, row y counted from the top, as RGBA bytes.
    uint32_t pixelAt(int x, int yFromTop) const;
    // A copy of the bitmap as an image with the given scale.
    std::shared_ptr<Image> makeImage(double scale = 1.0) const;

private:
    // Rectangle in top-left pixel coordinates.
    Rect toPixels(const Rect& r) const;
    void blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, double a);

    int width_;
    int height_;
    bool bottomLeft_;
    std::vector<uint8_t> pixels_;
};

}  // namespace platform
