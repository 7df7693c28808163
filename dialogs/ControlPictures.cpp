/*
 * Renders rounded boxes into pixel images for the dialogs' controls, using a signed distance to
 * the box for anti-aliased edges and blending with source-over. Pictures are kept in a
 * process-wide map keyed by every argument plus the screen scale, guarded by a mutex that stays
 * held while a new picture is drawn. A repeated request returns the same shared image.
 */
#include "dialogs/ControlPictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/foundation/Device.h"

using namespace platform;

namespace control_pictures {

namespace {

// Signed distance from a point to the rounded box (negative inside).
double distanceToBox(double x, double y, double w, double h, double r) {
    // Box centred at (w/2, h/2). For a 10 x 10 box with radius 5 its centre gives -5, five pixels
    // inside.
    double qx = std::fabs(x - w / 2) - (w / 2 - r);
    double qy = std::fabs(y - h / 2) - (h / 2 - r);
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// Source-over on non-premultiplied RGBA bytes: colours are weighted by alpha, then divided by the
// resulting alpha.
void blendPixel(uint8_t* p, const Color& c, double coverage) {
    double a = c.alpha * coverage;
    double da = p[3] / 255.0;
    double outA = a + da * (1 - a);
    // Both sides fully transparent: the pixel is left as it is.
    if (outA <= 0) return;
    const double src[3] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i) {
        double d = p[i] / 255.0;
        p[i] = Color::toByte((src[i] * a + d * da * (1 - a)) / outA);
    }
    p[3] = Color::toByte(outA);
}

}  // namespace

std::shared_ptr<Image> roundedBox(double width, double height, double radius, const Color& fill, const Color& edge,
                                  double edgeWidth) {
    using Key = std::tuple<double, double, double, double, double, double, double, double, double, double, double,
                           double, double>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<Image>> cache;
    // Scale is held to 1-3, and is part of the key, so a change of density makes a new picture.
    double scale = std::min(3.0, std::max(1.0, Device::scale()));
    Key key{width, height, radius, scale, fill.red, fill.green, fill.blue, fill.alpha, edge.red, edge.green, edge.blue,
            edge.alpha, edgeWidth};
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // Size is rounded to whole pixels, at least 1 each way.
    int pw = std::max(1, static_cast<int>(std::lround(width * scale)));
    int ph = std::max(1, static_cast<int>(std::lround(height * scale)));
    auto image = Image::create(pw, ph, scale);
    double r = radius * scale;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            // Sampled at pixel centres.
            double d = distanceToBox(x + 0.5, y + 0.5, pw, ph, r);
            uint8_t* p = image->data() + y * image->pitch() + x * 4;
            // Anti-aliased over one pixel at the outline and at the edge's inner border.
            double outer = std::clamp(0.5 - d, 0.0, 1.0);
            // The same ramp moved inward by the edge width in pixels. With width 1 at scale 2, a
            // pixel at d = -3 is all fill, one at d = -1.5 all edge.
            double inner = std::clamp(0.5 - (d + edgeWidth * scale), 0.0, 1.0);
            if (outer <= 0) continue;
            blendPixel(p, edge, outer);
            if (inner > 0) {
                // Where fill shows, the pixel is rebuilt from clear: edge weighted by the ring's
                // share, then fill. An `edgeWidth` of 0 makes inner equal outer, so the shape is
                // all fill.
                p[0] = p[1] = p[2] = p[3] = 0;
                blendPixel(p, edge, outer - inner);
                blendPixel(p, fill, inner);
            }
        }
    cache[key] = image;
    return image;
}

}  // namespace control_pictures
