#pragma once
// What a view draws with: the backend implements it on its renderer. Rectangles are in the
// drawing view's own points; `transform` maps them to target pixels and `alpha` is the opacity
// accumulated down the tree.
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace platform {

class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& r, const Color& c) = 0;
    virtual void drawImage(const Image& image, const Rect& r) = 0;

    AffineTransform transform;
    double alpha = 1.0;
    // Pixels per point of the target, for text rendered at the right sharpness.
    double scale = 1.0;
};

}  // namespace platform
