#pragma once
// A painter that keeps drawing inside one rectangle, for views that must not draw beyond their
// bounds (the painter itself does not clip). It forwards to another painter, cutting each fill and
// picture to the clip rectangle. Only content that is moved and scaled, not turned, relative to
// the clip rectangle is cut exactly; the target may be turned in any way.
#include <memory>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Painter.h"

class ClippingPainter : public platform::Painter {
public:
    // `clipSpace` maps the clip rectangle's points to the target's pixels (the clipping view's
    // painter transform); `clip` is in those points. Starts with the target's state.
    ClippingPainter(platform::Painter& target, const platform::AffineTransform& clipSpace, const platform::Rect& clip);

    void fillRect(const platform::Rect& r, const platform::Color& c) override;
    void drawImage(const platform::Image& image, const platform::Rect& r) override;

private:
    // The part of `r` (in the current drawing points) inside the clip, in the same points; empty
    // when nothing is left. `whole` is r in clip points.
    platform::Rect visiblePart(const platform::Rect& r, platform::Rect& whole, platform::Rect& kept) const;
    void syncTarget();

    platform::Painter& target_;
    platform::AffineTransform fromClip_;
    platform::Rect clip_;
};

// The pixels of `image` inside the pixel rectangle (x, y, width, height), clamped to the image;
// nullptr when nothing is left.
std::shared_ptr<platform::Image> croppedImage(const platform::Image& image, int x, int y, int width, int height);
