/*
 * Clips drawing to one rectangle by wrapping another painter: each fill or picture is mapped into
 * the clip rectangle's points, cut there, mapped back and forwarded. `visiblePart` does the
 * mapping for both calls, and pictures that are only partly kept go through `croppedImage` first.
 * The wrapper's own `transform`, `alpha` and `scale` are what callers set. They are copied onto
 * the target only for the span of each forwarded call, after which the target's own state is put
 * back.
 */
#include "dialogs/ClippingPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// Overlap of two rectangles, or a default (empty) Rect when they only touch or are apart; e.g.
// (0,0,10,10) and (5,5,10,10) give (5,5,5,5).
Rect intersection(const Rect& a, const Rect& b) {
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::shared_ptr<Image> croppedImage(const Image& image, int x, int y, int width, int height) {
    // Both corners are clamped separately, so e.g. x = -2, width 5 on a 10-pixel image keeps
    // pixels 0 to 3.
    int x0 = std::clamp(x, 0, image.pixelWidth()), y0 = std::clamp(y, 0, image.pixelHeight());
    int x1 = std::clamp(x + width, 0, image.pixelWidth()), y1 = std::clamp(y + height, 0, image.pixelHeight());
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto out = Image::create(x1 - x0, y1 - y0, image.scale());
    // Rows are copied one at a time with each image's own pitch, since a row may be longer than
    // its 4-byte pixels.
    for (int row = y0; row < y1; ++row)
        std::memcpy(out->data() + size_t(row - y0) * out->pitch(), image.data() + size_t(row) * image.pitch() + x0 * 4,
                    size_t(x1 - x0) * 4);
    return out;
}

ClippingPainter::ClippingPainter(Painter& target, const AffineTransform& clipSpace, const Rect& clip)
    : target_(target), fromClip_(clipSpace), clip_(clip) {
    // Starts from the target's state so unchanged drawing lands exactly where the target would put
    // it.
    transform = target.transform;
    alpha = target.alpha;
    scale = target.scale;
}

void ClippingPainter::syncTarget() {
    target_.transform = transform;
    target_.alpha = alpha;
    target_.scale = scale;
}

Rect ClippingPainter::visiblePart(const Rect& r, Rect& whole, Rect& kept) const {
    // Maps current drawing points into clip points: through the current transform to pixels, then
    // back through the clip's transform.
    AffineTransform toClip = transform.concat(fromClip_.inverted());
    whole = toClip.apply(r);
    kept = intersection(whole, clip_);
    if (kept.isEmpty()) return {};
    // The kept part is mapped back so the target can draw it with the current transform.
    return toClip.inverted().apply(kept);
}

void ClippingPainter::fillRect(const Rect& r, const Color& c) {
    Rect whole, kept;
    Rect part = visiblePart(r, whole, kept);
    if (part.isEmpty()) return;
    // The target's state is saved and restored around the call so the wrapper leaves it as it
    // found it.
    AffineTransform savedT = target_.transform;
    double savedA = target_.alpha, savedS = target_.scale;
    syncTarget();
    target_.fillRect(part, c);
    target_.transform = savedT;
    target_.alpha = savedA;
    target_.scale = savedS;
}

void ClippingPainter::drawImage(const Image& image, const Rect& r) {
    Rect whole, kept;
    Rect part = visiblePart(r, whole, kept);
    // An empty `whole` is checked as well because its width and height divide below.
    if (part.isEmpty() || whole.isEmpty()) return;
    AffineTransform savedT = target_.transform;
    double savedA = target_.alpha, savedS = target_.scale;
    syncTarget();
    if (kept == whole) {
        target_.drawImage(image, r);
    } else {
        // The share of the picture that stays, in its pixels.
        double kx = image.pixelWidth() / whole.width(), ky = image.pixelHeight() / whole.height();
        int x0 = int(std::floor((kept.minX() - whole.minX()) * kx)), x1 = int(std::ceil((kept.maxX() - whole.minX()) * kx));
        int y0 = int(std::floor((kept.minY() - whole.minY()) * ky)), y1 = int(std::ceil((kept.maxY() - whole.minY()) * ky));
        if (auto piece = croppedImage(image, x0, y0, x1 - x0, y1 - y0)) target_.drawImage(*piece, part);
    }
    target_.transform = savedT;
    target_.alpha = savedA;
    target_.scale = savedS;
}
