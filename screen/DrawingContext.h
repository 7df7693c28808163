#pragma once
// An RGBA bitmap with its origin at the bottom-left corner, into which the board picture is drawn
// once: the 64 cells from two cell images and the black grid over them.
#include <memory>

#include "platform/graphics/BitmapCanvas.h"
#include "platform/graphics/Image.h"

class DrawingContext {
public:
    // nullptr when the size is not positive or too large to allocate.
    static std::shared_ptr<DrawingContext> create(platform::Size size);
    explicit DrawingContext(platform::Size size);

    // The board picture of side `size` pixels with n x n cells; nullptr when no bitmap could be had.
    static std::shared_ptr<platform::Image> drawBoard(platform::Size size, int n,
                                                      const std::shared_ptr<platform::Image>& white,
                                                      const std::shared_ptr<platform::Image>& black);
    void drawImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& rect);
    void drawMeshWithCellCount(int n);
    std::shared_ptr<platform::Image> getImage() const;
    void releaseResources() { mContext.reset(); }

    platform::Size mSize;

private:
    std::unique_ptr<platform::BitmapCanvas> mContext;
};
