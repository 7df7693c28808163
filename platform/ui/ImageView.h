#pragma once
// A view that shows an image. Takes no touches by default.
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image, at the origin.
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode m) { mode_ = m; }

    void drawContent(Painter& painter) const override;
    std::string className() const override { return "ImageView"; }

    // Where the image lands inside `bounds` for `mode`.
    static Rect imageRect(const Image& image, Size bounds, ContentMode mode);

private:
    std::shared_ptr<Image> image_;
    ContentMode mode_ = ContentMode::ScaleToFill;
};

// The same picture turned by 180 degrees (same scale).
std::shared_ptr<Image> turnedImage(const Image& image);
// The same picture mirrored left to right.
std::shared_ptr<Image> mirroredImage(const Image& image);

}  // namespace platform
