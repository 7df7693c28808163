/*
 * Draws an image inside a view according to its content mode and makes flipped copies of images.
 * imageRect is shared with Button, which uses it to place its own images.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Image views ignore touches, so they fall through to the views beneath.
ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    // The frame is in points: a 200x100 pixel image at scale 2 gives a 100x50 frame.
    if (image_) setFrame({0, 0, image_->width(), image_->height()});
}

Rect ImageView::imageRect(const Image& image, Size b, ContentMode mode) {
    double iw = image.width(), ih = image.height();
    // An image with no area just fills the bounds.
    if (iw <= 0 || ih <= 0) return {0, 0, b.width, b.height};
    switch (mode) {
        case ContentMode::ScaleToFill: return {0, 0, b.width, b.height};
        case ContentMode::Center: return {(b.width - iw) / 2, (b.height - ih) / 2, iw, ih};
        case ContentMode::AspectFit:
        case ContentMode::AspectFill: {
            // A 100x50 image in 200x200 gives k = 2 for fit (200x100 at y = 50) and k = 4 for fill
            // (400x200 at x = -100, cropped by the view).
            double k = mode == ContentMode::AspectFit ? std::min(b.width / iw, b.height / ih)
                                                      : std::max(b.width / iw, b.height / ih);
            return {(b.width - iw * k) / 2, (b.height - ih * k) / 2, iw * k, ih * k};
        }
    }
    return {0, 0, b.width, b.height};
}

void ImageView::drawContent(Painter& painter) const {
    View::drawContent(painter);
    if (!image_) return;
    painter.drawImage(*image_, imageRect(*image_, presentationSize(), mode_));
}

// Pixel (x, y) moves to (w-1-x, h-1-y), turning the picture half a turn.
std::shared_ptr<Image> turnedImage(const Image& image) {
    auto out = Image::create(image.pixelWidth(), image.pixelHeight(), image.scale());
    const int w = image.pixelWidth(), h = image.pixelHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(out->data() + ((h - 1 - y) * w + (w - 1 - x)) * 4, image.data() + (y * w + x) * 4, 4);
    return out;
}

// Pixel (x, y) moves to (w-1-x, y); rows keep their place.
std::shared_ptr<Image> mirroredImage(const Image& image) {
    auto out = Image::create(image.pixelWidth(), image.pixelHeight(), image.scale());
    const int w = image.pixelWidth(), h = image.pixelHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(out->data() + (y * w + (w - 1 - x)) * 4, image.data() + (y * w + x) * 4, 4);
    return out;
}

}  // namespace platform
