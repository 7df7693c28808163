/*
 * Makes the board picture as an off-screen bitmap. create checks the size and returns nullptr for
 * a bad size or a failed allocation. drawBoard then tiles the n x n cells from the two cell images
 * and strokes the grid over them with drawMeshWithCellCount. It takes the image and frees the
 * canvas, after which drawImage, the grid and getImage do nothing or return nullptr.
 */
#include "screen/DrawingContext.h"

#include <cmath>
#include <new>

using namespace platform;

namespace {
constexpr double kMaxSide = 8192;
}

std::shared_ptr<DrawingContext> DrawingContext::create(Size size) {
    // The test is written negated so that a NaN width or height also fails, since every comparison
    // with NaN is false.
    if (!(size.width >= 1 && size.height >= 1 && size.width <= kMaxSide && size.height <= kMaxSide)) return nullptr;
    try {
        return std::make_shared<DrawingContext>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DrawingContext::DrawingContext(Size size)
    : mSize(size),
      mContext(std::make_unique<BitmapCanvas>(static_cast<int>(size.width), static_cast<int>(size.height), true)) {}

std::shared_ptr<Image> DrawingContext::drawBoard(Size size, int n, const std::shared_ptr<Image>& white,
                                                 const std::shared_ptr<Image>& black) {
    auto context = create(size);
    if (!context || n <= 0) return nullptr;
    const double S = size.width;
    const double c = S / n;
    const bool large = S > 320;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Boards wider than 320 pixels inset each cell by one pixel on every side, leaving
            // room for the 2-pixel grid. Smaller ones shift cells one pixel right and shrink them
            // by one; for example S=320, n=8 gives c=40 and cell (i=0, j=1) at x 41, y 0, side 39.
            Rect r{c * j + 1, large ? c * i + 1 : c * i, large ? c - 2 : c - 1, large ? c - 2 : c - 1};
            // An odd i+j takes the white image, so cell (0,0) is black.
            context->drawImage((i + j) % 2 == 1 ? white : black, r);
        }
    context->drawMeshWithCellCount(n);
    auto image = context->getImage();
    // The image is taken before the canvas is freed; afterwards this context draws nothing.
    context->releaseResources();
    return image;
}

void DrawingContext::drawImage(const std::shared_ptr<Image>& image, const Rect& rect) {
    // Board images are upright; other orientations do not occur here.
    if (mContext && image) mContext->drawImage(*image, rect);
}

void DrawingContext::drawMeshWithCellCount(int n) {
    if (!mContext || n <= 0) return;
    const double w = mSize.width, h = mSize.height;
    const double c = w / n;
    const bool narrow = w <= 320;
    const double lineWidth = narrow ? 1 : 2;
    const Color black = Color::black();
    for (int k = 0; k <= n; ++k) {
        // On a narrow board the 1-pixel lines sit half a pixel off the cell edges so each covers a
        // single pixel row or column.
        double x = narrow ? c * k + 0.5 : c * k;
        mContext->strokeLine({x, 0}, {x, h}, lineWidth, black);
    }
    for (int k = 0; k <= n; ++k) {
        double y = narrow ? c * k - 0.5 : c * k;
        mContext->strokeLine({0, y}, {w, y}, lineWidth, black);
    }
    // The loops put the last vertical line at n*c+0.5 and the first horizontal one at -0.5, both
    // outside the bitmap, so these two lines draw those edges just inside it.
    if (narrow) {
        mContext->strokeLine({n * c - 0.5, 0}, {n * c - 0.5, h}, lineWidth, black);
        mContext->strokeLine({0, 0.5}, {w, 0.5}, lineWidth, black);
    }
}

std::shared_ptr<Image> DrawingContext::getImage() const { return mContext ? mContext->makeImage(1.0) : nullptr; }
