/*
 * Draws into a width × height × 4 byte buffer stored top row first. Rectangles pass through
 * toPixels, so a bottom-left origin only flips y there. Lines reduce to fillRect, and fillRect and
 * drawImage both end in blend, which composites one straight-alpha pixel over what is already
 * there. Reading pixels and making an image both work on that same buffer.
 */
#include "platform/graphics/BitmapCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// Sizes below 1 are raised to 1, so the buffer is never empty.
BitmapCanvas::BitmapCanvas(int width, int height, bool bottomLeftOrigin)
    : width_(std::max(1, width)), height_(std::max(1, height)), bottomLeft_(bottomLeftOrigin),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

Rect BitmapCanvas::toPixels(const Rect& r) const {
    if (!bottomLeft_) return r;
    // Flips y against the height: on a 100-pixel canvas, y 10 with height 20 becomes y 70.
    return {r.x(), height_ - r.maxY(), r.width(), r.height()};
}

void BitmapCanvas::blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, double a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    double da = p[3] / 255.0;
    // This is source-over with straight alpha. Half-transparent paint on an opaque pixel gives oa
    // 1, and each channel becomes the average of source and destination.
    double oa = a + da * (1 - a);
    // Both fully transparent: the pixel is left as it is.
    if (oa <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::clamp((s * a + d * da * (1 - a)) / oa, 0.0, 255.0) + 0.5);
    };
    p[0] = mix(r, p[0]);
    p[1] = mix(g, p[1]);
    p[2] = mix(b, p[2]);
    p[3] = static_cast<uint8_t>(std::clamp(oa * 255.0 + 0.5, 0.0, 255.0));
}

void BitmapCanvas::fillRect(const Rect& rect, const Color& c) {
    Rect r = toPixels(rect);
    int x0 = std::max(0, static_cast<int>(std::floor(r.minX())));
    int x1 = std::min(width_, static_cast<int>(std::ceil(r.maxX())));
    int y0 = std::max(0, static_cast<int>(std::floor(r.minY())));
    int y1 = std::min(height_, static_cast<int>(std::ceil(r.maxY())));
    uint8_t cr = Color::toByte(c.red), cg = Color::toByte(c.green), cb = Color::toByte(c.blue);
    for (int y = y0; y < y1; ++y) {
        // Partial coverage anti-aliases the edges. A rect spanning x 0.5 to 2 gives column 0 a
        // coverage of 0.5 and column 1 a coverage of 1.
        double cy = std::min<double>(y + 1, r.maxY()) - std::max<double>(y, r.minY());
        for (int x = x0; x < x1; ++x) {
            double cx = std::min<double>(x + 1, r.maxX()) - std::max<double>(x, r.minX());
            double coverage = std::clamp(cx, 0.0, 1.0) * std::clamp(cy, 0.0, 1.0);
            blend(x, y, cr, cg, cb, c.alpha * coverage);
        }
    }
}

void BitmapCanvas::strokeLine(Point from, Point to, double w, const Color& c) {
    double h = w / 2;
    if (from.x == to.x) {
        // Axis-aligned lines become one rectangle centred on the line, with no cap past the end
        // points.
        fillRect({from.x - h, std::min(from.y, to.y), w, std::fabs(to.y - from.y)}, c);
    } else if (from.y == to.y) {
        fillRect({std::min(from.x, to.x), from.y - h, std::fabs(to.x - from.x), w}, c);
    } else {
        // Diagonal lines: walk the longer axis and stamp squares of the line's width.
        double len = std::hypot(to.x - from.x, to.y - from.y);
        // One stamp per unit of length, with both ends included: from (0,0) to (3,4) the length is
        // 5, giving six squares at t 0, 0.2 and so on up to 1.
        int steps = static_cast<int>(std::ceil(len));
        for (int i = 0; i <= steps; ++i) {
            double t = steps ? double(i) / steps : 0;
            fillRect({from.x + (to.x - from.x) * t - h, from.y + (to.y - from.y) * t - h, w, w}, c);
        }
    }
}

void BitmapCanvas::drawImage(const Image& image, const Rect& rect) {
    Rect r = toPixels(rect);
    if (r.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    int x0 = std::max(0, static_cast<int>(std::floor(r.minX())));
    int x1 = std::min(width_, static_cast<int>(std::ceil(r.maxX())));
    int y0 = std::max(0, static_cast<int>(std::floor(r.minY())));
    int y1 = std::min(height_, static_cast<int>(std::ceil(r.maxY())));
    const int iw = image.pixelWidth(), ih = image.pixelHeight();
    const uint8_t* src = image.data();
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, iw - 1);
        y = std::clamp(y, 0, ih - 1);
        return src + (static_cast<size_t>(y) * iw + x) * 4;
    };
    for (int y = y0; y < y1; ++y) {
        double cy = std::clamp(std::min<double>(y + 1, r.maxY()) - std::max<double>(y, r.minY()), 0.0, 1.0);
        // Maps the pixel centre into source texels. When a 2-texel image is drawn 4 pixels wide,
        // pixel 0 gives u -0.25, so ux is -1 (clamped to 0 by `at`) and fx 0.75.
        double v = ((y + 0.5) - r.minY()) / r.height() * ih - 0.5;
        int vy = static_cast<int>(std::floor(v));
        double fy = v - vy;
        for (int x = x0; x < x1; ++x) {
            double cx = std::clamp(std::min<double>(x + 1, r.maxX()) - std::max<double>(x, r.minX()), 0.0, 1.0);
            double u = ((x + 0.5) - r.minX()) / r.width() * iw - 0.5;
            int ux = static_cast<int>(std::floor(u));
            double fx = u - ux;
            const uint8_t* p[4] = {at(ux, vy), at(ux + 1, vy), at(ux, vy + 1), at(ux + 1, vy + 1)};
            double wgt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // Colour is weighted by each texel's alpha, so transparent texels do not pull the
                // result towards black.
                double a = p[k][3] / 255.0 * wgt[k];
                acc[0] += p[k][0] * a;
                acc[1] += p[k][1] * a;
                acc[2] += p[k][2] * a;
                acc[3] += a;
            }
            // All four samples are transparent, so nothing is drawn.
            if (acc[3] <= 0) continue;
            blend(x, y, static_cast<uint8_t>(acc[0] / acc[3] + 0.5), static_cast<uint8_t>(acc[1] / acc[3] + 0.5),
                  static_cast<uint8_t>(acc[2] / acc[3] + 0.5), acc[3] * cx * cy);
        }
    }
}

uint32_t BitmapCanvas::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    // Packs the bytes as 0xRRGGBBAA; outside the canvas the result is 0.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::shared_ptr<Image> BitmapCanvas::makeImage(double scale) const {
    auto image = Image::create(width_, height_, scale);
    // When Image::create gives no image, the result is null and nothing is copied.
    if (image) std::memcpy(image->data(), pixels_.data(), pixels_.size());
    return image;
}

}  // namespace platform
