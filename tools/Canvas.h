#pragma once
// A floating-point RGBA picture the asset generator paints into. Pixels are premultiplied; the
// centre of pixel (x, y) is at (x + 0.5, y + 0.5), y grows downwards. Shapes are given as signed
// distance functions in pixels (negative inside), which gives every edge one pixel of
// anti-aliasing whatever the size of the picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assets {

// A straight (not premultiplied) colour, each channel 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline Rgba mix(const Rgba& x, const Rgba& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

inline Rgba withAlpha(Rgba c, float a) {
    c.a = a;
    return c;
}

inline Rgba scaled(Rgba c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f),
            std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

// Coverage of a pixel whose centre lies at signed distance d from an edge.
inline float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

class Mask;

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Source-over of colour c with its alpha multiplied by amount.
    void blend(int x, int y, const Rgba& c, float amount);
    void clear(const Rgba& c);

    // Paints paint(x, y) wherever sdf(x, y) < 0, with soft edges. The box limits the work.
    template <class Sdf, class Paint>
    void fill(float x0, float y0, float x1, float y1, Sdf sdf, Paint paint) {
        int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        int ix1 = std::min(width_, int(std::ceil(x1)) + 1);
        int iy1 = std::min(height_, int(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float cov = coverage(sdf(px, py));
                if (cov > 0) blend(x, y, paint(px, py), cov);
            }
    }
    template <class Sdf>
    void fillColor(float x0, float y0, float x1, float y1, Sdf sdf, Rgba c) {
        fill(x0, y0, x1, y1, sdf, [c](float, float) { return c; });
    }
    // Paints every pixel with paint(x, y).
    template <class Paint>
    void paintAll(Paint paint) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
    }

    // Paints paint(x, y) through a mask placed at (dx, dy).
    template <class Paint>
    void fillMask(const Mask& mask, int dx, int dy, Paint paint, float opacity = 1.0f);
    void fillMask(const Mask& mask, int dx, int dy, const Rgba& c, float opacity = 1.0f) {
        fillMask(mask, dx, dy, [c](float, float) { return c; }, opacity);
    }

    // Composites another canvas at (dx, dy).
    void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    // Composites another canvas scaled into the rectangle (bilinear when enlarging, area
    // averaging when shrinking).
    void drawScaled(const Canvas& src, float x, float y, float w, float h, float opacity = 1.0f);

    // Half the size, each pixel the mean of four: the 1x picture from the 2x one.
    Canvas halved() const;
    Canvas scaledTo(int w, int h) const;

    // Straight RGBA bytes, rows top first.
    std::vector<unsigned char> toBytes() const;
    bool savePNG(const std::string& path) const;
    bool saveJPG(const std::string& path, int quality) const;

    // Premultiplied pixel access.
    const float* pixel(int x, int y) const { return &px_[(size_t(y) * width_ + x) * 4]; }
    float* pixel(int x, int y) { return &px_[(size_t(y) * width_ + x) * 4]; }

private:
    int width_ = 0, height_ = 0;
    std::vector<float> px_;
};

// A coverage picture (0..1 per pixel), used for glyphs, silhouettes, outlines and shadows.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height) : width_(width), height_(height), a_(size_t(width) * height, 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width_ || y >= height_) ? 0.0f : a_[size_t(y) * width_ + x];
    }
    float& ref(int x, int y) { return a_[size_t(y) * width_ + x]; }

    // Union, intersection and difference, pixel by pixel.
    Mask unite(const Mask& o) const;
    Mask minus(const Mask& o) const;
    Mask intersect(const Mask& o) const;
    // Grows or shrinks the shape by r pixels (soft edge kept).
    Mask dilated(float r) const;
    Mask eroded(float r) const;
    Mask inverted() const;
    Mask scaledBy(float k) const;
    // The shape with every enclosed hole filled: whatever cannot be reached from the border.
    Mask holesFilled() const;
    // Box blur of radius r, three passes (close to a Gaussian).
    Mask blurred(int r) const;
    Mask shifted(int dx, int dy) const;
    // Bounding box of pixels above the threshold: x0, y0, x1, y1 (exclusive).
    void bounds(int& x0, int& y0, int& x1, int& y1, float threshold = 0.5f) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<float> a_;
};

// The coverage of a shape given by its signed distance function.
template <class Sdf>
Mask shapeMask(int width, int height, Sdf sdf) {
    Mask m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.ref(x, y) = coverage(sdf(x + 0.5f, y + 0.5f));
    return m;
}

template <class Paint>
void Canvas::fillMask(const Mask& mask, int dx, int dy, Paint paint, float opacity) {
    for (int y = 0; y < mask.height(); ++y) {
        int cy = y + dy;
        if (cy < 0 || cy >= height_) continue;
        for (int x = 0; x < mask.width(); ++x) {
            int cx = x + dx;
            if (cx < 0 || cx >= width_) continue;
            float a = mask.at(x, y) * opacity;
            if (a > 0) blend(cx, cy, paint(cx + 0.5f, cy + 0.5f), a);
        }
    }
}

}  // namespace assets
