/*
 * Implements the pixel work behind Canvas and Mask: premultiplied source-over compositing,
 * resampling, conversion to straight 8-bit RGBA, saving through SDL_image, and the coverage-mask
 * algebra used for shadows, glows and outlines. A canvas holds four floats per pixel in rows, and
 * every compositing path multiplies the destination by 1 - a and then adds the premultiplied
 * source. The Mask operations that return masks build a new one the size of the receiver and read
 * through at(), which gives 0 outside, so shifts, dilations and blurs fade at the borders instead
 * of wrapping. Files are written by toBytes un-premultiplying and saveWith wrapping those bytes in
 * an SDL surface.
 */
#include "tools/Canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>

#include "platform/graphics/SdlHandles.h"

namespace assets {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(size_t(width) * height * 4, 0.0f) {}

// Premultiplies on the way in: the effective alpha a is c.a times amount, and each colour channel
// is multiplied by it. For example, c.a 0.5 and amount 0.5 give a 0.25, so pure red over black
// stores red 0.25 with alpha 0.25.
void Canvas::blend(int x, int y, const Rgba& c, float amount) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float a = std::clamp(c.a * amount, 0.0f, 1.0f);
    if (a <= 0) return;
    float* p = pixel(x, y);
    float k = 1.0f - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

// Overwrites rather than blends, storing the colour premultiplied, so a clear with alpha 0 leaves
// every pixel fully transparent.
void Canvas::clear(const Rgba& c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float* p = pixel(x, y);
            p[0] = c.r * c.a;
            p[1] = c.g * c.a;
            p[2] = c.b * c.a;
            p[3] = c.a;
        }
}

// The source is already premultiplied, so opacity scales all four of its channels, while alpha
// alone sets how much of the destination stays. Source pixels that land off this canvas are
// skipped.
void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height_; ++y) {
        int cy = y + dy;
        if (cy < 0 || cy >= height_) continue;
        for (int x = 0; x < src.width_; ++x) {
            int cx = x + dx;
            if (cx < 0 || cx >= width_) continue;
            const float* s = src.pixel(x, y);
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* p = pixel(cx, cy);
            float k = 1.0f - a;
            p[0] = s[0] * opacity + p[0] * k;
            p[1] = s[1] * opacity + p[1] * k;
            p[2] = s[2] * opacity + p[2] * k;
            p[3] = a + p[3] * k;
        }
    }
}

namespace {

// Bilinear sample of premultiplied pixels at a point in source pixel coordinates.
void sample(const Canvas& src, float fx, float fy, float out[4]) {
    // Pixel centres sit at +0.5, so this shift makes a point on a centre land exactly on that
    // pixel: fx 3.5 gives x0 3 and tx 0.
    fx -= 0.5f;
    fy -= 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // Neighbours past the edge are clamped, so border pixels repeat instead of fading into
    // transparency.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, src.width() - 1);
        y = std::clamp(y, 0, src.height() - 1);
        return src.pixel(x, y);
    };
    const float *a = at(x0, y0), *b = at(x0 + 1, y0), *c = at(x0, y0 + 1), *d = at(x0 + 1, y0 + 1);
    for (int i = 0; i < 4; ++i) {
        float top = a[i] + (b[i] - a[i]) * tx;
        float bottom = c[i] + (d[i] - c[i]) * tx;
        out[i] = top + (bottom - top) * ty;
    }
}

}  // namespace

// sx is the number of source pixels per destination pixel. kx by ky sub-samples, at least one and
// at most eight per axis, are averaged for each destination pixel. For example, a 400-wide source
// drawn 100 wide gives sx 4 and a 4 by 4 grid, while enlarging gives a single bilinear sample.
void Canvas::drawScaled(const Canvas& src, float x, float y, float w, float h, float opacity) {
    if (w <= 0 || h <= 0 || src.width_ == 0 || src.height_ == 0) return;
    float sx = src.width_ / w, sy = src.height_ / h;
    int kx = std::clamp(int(std::ceil(sx)), 1, 8), ky = std::clamp(int(std::ceil(sy)), 1, 8);
    // Only destination pixels the rectangle touches are visited, clipped to the canvas.
    int ix0 = std::max(0, int(std::floor(x))), iy0 = std::max(0, int(std::floor(y)));
    int ix1 = std::min(width_, int(std::ceil(x + w))), iy1 = std::min(height_, int(std::ceil(y + h)));
    for (int py = iy0; py < iy1; ++py)
        for (int px = ix0; px < ix1; ++px) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < ky; ++j)
                for (int i = 0; i < kx; ++i) {
                    float dxp = px + (i + 0.5f) / kx, dyp = py + (j + 0.5f) / ky;
                    // Sub-samples outside the rectangle add nothing but still count in n, so
                    // pixels the rectangle only partly covers get proportionally less alpha.
                    if (dxp < x || dyp < y || dxp > x + w || dyp > y + h) continue;
                    float s[4];
                    sample(src, (dxp - x) * sx, (dyp - y) * sy, s);
                    for (int c = 0; c < 4; ++c) acc[c] += s[c];
                }
            float n = float(kx * ky);
            float a = acc[3] / n * opacity;
            if (a <= 0) continue;
            float* p = pixel(px, py);
            float k = 1.0f - a;
            for (int c = 0; c < 3; ++c) p[c] = acc[c] / n * opacity + p[c] * k;
            p[3] = a + p[3] * k;
        }
}

// Integer halving drops the last column or row of an odd size: a 41-pixel width gives 20 pixels
// made from source columns 0 to 39.
Canvas Canvas::halved() const {
    Canvas out(width_ / 2, height_ / 2);
    for (int y = 0; y < out.height_; ++y)
        for (int x = 0; x < out.width_; ++x) {
            float* p = out.pixel(x, y);
            const float *a = pixel(2 * x, 2 * y), *b = pixel(2 * x + 1, 2 * y),
                        *c = pixel(2 * x, 2 * y + 1), *d = pixel(2 * x + 1, 2 * y + 1);
            for (int i = 0; i < 4; ++i) p[i] = (a[i] + b[i] + c[i] + d[i]) * 0.25f;
        }
    return out;
}

Canvas Canvas::scaledTo(int w, int h) const {
    Canvas out(w, h);
    out.drawScaled(*this, 0, 0, float(w), float(h));
    return out;
}

// Divides the colour by alpha to undo premultiplication. For example, the stored pixel (0.25, 0,
// 0, 0.5) becomes red 0.5, which is byte 128, with alpha 128. Fully transparent pixels come out
// black.
std::vector<unsigned char> Canvas::toBytes() const {
    std::vector<unsigned char> out(size_t(width_) * height_ * 4);
    for (size_t i = 0; i < size_t(width_) * height_; ++i) {
        const float* p = &px_[i * 4];
        float a = std::clamp(p[3], 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            float v = a > 0 ? p[c] / a : 0.0f;
            out[i * 4 + c] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
        out[i * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
    }
    return out;
}

namespace {

template <class Save>
bool saveWith(const Canvas& canvas, Save save) {
    std::vector<unsigned char> bytes = canvas.toBytes();
    // The surface reads straight from bytes, which stays alive until after the save returns. A
    // failed surface or a failed save both give false.
    platform::SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), canvas.width(), canvas.height(), 32,
                                                                 canvas.width() * 4, SDL_PIXELFORMAT_RGBA32));
    return s && save(s.get());
}

}  // namespace

bool Canvas::savePNG(const std::string& path) const {
    return saveWith(*this, [&](SDL_Surface* s) { return IMG_SavePNG(s, path.c_str()) == 0; });
}

bool Canvas::saveJPG(const std::string& path, int quality) const {
    return saveWith(*this, [&](SDL_Surface* s) { return IMG_SaveJPG(s, path.c_str(), quality) == 0; });
}

// ---- Mask ----

Mask Mask::unite(const Mask& o) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.ref(x, y) = std::max(at(x, y), o.at(x, y));
    return out;
}

Mask Mask::minus(const Mask& o) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.ref(x, y) = std::max(0.0f, at(x, y) - o.at(x, y));
    return out;
}

Mask Mask::intersect(const Mask& o) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.ref(x, y) = std::min(at(x, y), o.at(x, y));
    return out;
}

// Precomputes the offsets of a soft disc whose weight is 1 out to r - 0.5, falls to 0 at r + 0.5,
// and so stays within the R window. Each output is the largest neighbour value times its weight,
// and the search stops early once it reaches 1. For r 2, an offset at distance 2 weighs 0.5.
Mask Mask::dilated(float r) const {
    Mask out(width_, height_);
    int R = int(std::ceil(r)) + 1;
    std::vector<std::pair<int, int>> offs;
    std::vector<float> weight;
    for (int j = -R; j <= R; ++j)
        for (int i = -R; i <= R; ++i) {
            float w = std::clamp(r + 0.5f - std::sqrt(float(i * i + j * j)), 0.0f, 1.0f);
            if (w > 0) {
                offs.push_back({i, j});
                weight.push_back(w);
            }
        }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (size_t k = 0; k < offs.size() && best < 1.0f; ++k) {
                float v = at(x + offs[k].first, y + offs[k].second) * weight[k];
                best = std::max(best, v);
            }
            out.ref(x, y) = best;
        }
    return out;
}

Mask Mask::inverted() const {
    Mask out(width_, height_);
    for (size_t i = 0; i < a_.size(); ++i) out.a_[i] = 1.0f - a_[i];
    return out;
}

// Shrinking a shape is growing its complement, so this reuses dilation between two inversions.
Mask Mask::eroded(float r) const { return inverted().dilated(r).inverted(); }

Mask Mask::scaledBy(float k) const {
    Mask out(*this);
    for (float& v : out.a_) v = std::clamp(v * k, 0.0f, 1.0f);
    return out;
}

// Flood-fills from every border pixel below 0.5, through 4-connected pixels below 0.5. Reached
// pixels keep their value, so soft outer edges survive. Everything unreached becomes 1. A border
// pixel at 0.5 or more seeds nothing.
Mask Mask::holesFilled() const {
    std::vector<uint8_t> outside(size_t(width_) * height_, 0);
    std::vector<std::pair<int, int>> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        size_t i = size_t(y) * width_ + x;
        if (outside[i] || a_[i] >= 0.5f) return;
        outside[i] = 1;
        stack.push_back({x, y});
    };
    for (int x = 0; x < width_; ++x) {
        push(x, 0);
        push(x, height_ - 1);
    }
    for (int y = 0; y < height_; ++y) {
        push(0, y);
        push(width_ - 1, y);
    }
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        push(x + 1, y);
        push(x - 1, y);
        push(x, y + 1);
        push(x, y - 1);
    }
    Mask out(width_, height_);
    for (size_t i = 0; i < outside.size(); ++i) out.a_[i] = outside[i] ? a_[i] : 1.0f;
    return out;
}

// A sliding-window box blur of width 2r + 1, done horizontally and then vertically, three times
// over. Each step adds the value entering the window and removes the value leaving it. Reads past
// the edge count as 0, so coverage thins near the borders.
Mask Mask::blurred(int r) const {
    if (r <= 0) return *this;
    Mask cur = *this;
    Mask tmp(width_, height_);
    float n = float(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) {
            float sum = 0;
            // Primes the window with positions -r-1 to r-1, so the first update (adding r,
            // removing -r-1) leaves exactly -r to r for x 0.
            for (int x = -r - 1; x < r; ++x) sum += cur.at(x, y);
            for (int x = 0; x < width_; ++x) {
                sum += cur.at(x + r, y) - cur.at(x - r - 1, y);
                tmp.ref(x, y) = sum / n;
            }
        }
        for (int x = 0; x < width_; ++x) {
            float sum = 0;
            for (int y = -r - 1; y < r; ++y) sum += tmp.at(x, y);
            for (int y = 0; y < height_; ++y) {
                sum += tmp.at(x, y + r) - tmp.at(x, y - r - 1);
                cur.ref(x, y) = sum / n;
            }
        }
    }
    return cur;
}

// Content moves by (dx, dy). The uncovered strip reads from outside the source and so becomes 0.
Mask Mask::shifted(int dx, int dy) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.ref(x, y) = at(x - dx, y - dy);
    return out;
}

// Upper bounds are exclusive: a single pixel above threshold at (3, 5) gives 3, 5, 4, 6. A mask
// with nothing above the threshold gives all zeros.
void Mask::bounds(int& x0, int& y0, int& x1, int& y1, float threshold) const {
    x0 = width_;
    y0 = height_;
    x1 = 0;
    y1 = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (at(x, y) > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
}

}  // namespace assets
