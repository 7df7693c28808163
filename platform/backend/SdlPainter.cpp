/*
 * Draws the view tree through an SDL renderer and keeps one texture per image. drawFrame clears
 * the target and sets the base transform, alpha and scale. The root view then calls back fillRect
 * and drawImage, which read that painter state. drawImage gets its texture from textureFor, which
 * keys the cache by the image's address and checks imageSignature, so a changed or replaced image
 * gets a fresh texture. Each use stamps the frame counter, and drawFrame drops entries left
 * unstamped too long.
 */
#include "platform/backend/SdlPainter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// Mixes each value by xor then multiply. Samples start at multiples of four and the step is a
// multiple of four, so byte i+3 stays inside the buffer. For example, a 100 x 100 image has 40000
// bytes, a step of 76 and 527 sampled pixels.
uint64_t imageSignature(const Image& image) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(static_cast<uint64_t>(image.pixelWidth()));
    mix(static_cast<uint64_t>(image.pixelHeight()));
    // The pixel address counts too, so the same pixels moved to new storage get a new texture.
    mix(reinterpret_cast<uintptr_t>(image.data()));
    size_t bytes = static_cast<size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
    if (bytes == 0) return h;
    size_t step = std::max<size_t>(4, (bytes / 509) & ~size_t(3));
    for (size_t i = 0; i < bytes; i += step) mix(image.data()[i] | (image.data()[i + 3] << 8));
    return h;
}

SdlPainter::SdlPainter(SDL_Renderer* renderer) : renderer_(renderer) {}

SDL_Texture* SdlPainter::textureFor(const Image& image) {
    uint64_t sig = imageSignature(image);
    auto& c = textures_[&image];
    if (c.texture && c.signature != sig) c.texture.reset();
    if (!c.texture) {
        // The surface only wraps the image's pixels and the texture copies them, so the surface
        // can go at the end of this block. If creating the texture fails, the entry stays empty
        // and the next call tries again.
        SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.data()), image.pixelWidth(),
                                                           image.pixelHeight(), 32, image.pitch(),
                                                           SDL_PIXELFORMAT_RGBA32));
        if (!s) return nullptr;
        c.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (c.texture) SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
        c.signature = sig;
    }
    c.frame = frame_;
    return c.texture.get();
}

namespace {

void quad(SDL_Renderer* r, SDL_Texture* t, const AffineTransform& m, const Rect& rect, SDL_Color color) {
    Point p[4] = {m.apply(Point{rect.minX(), rect.minY()}), m.apply(Point{rect.maxX(), rect.minY()}),
                  m.apply(Point{rect.minX(), rect.maxY()}), m.apply(Point{rect.maxX(), rect.maxY()})};
    float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {static_cast<float>(p[i].x), static_cast<float>(p[i].y)};
        v[i].color = color;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    // The corners are top-left, top-right, bottom-left and bottom-right, and these two triangles
    // cover the whole box.
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(r, t, v, 4, indices, 6);
}

}  // namespace

void SdlPainter::fillRect(const Rect& r, const Color& c) {
    SDL_Color color{Color::toByte(c.red), Color::toByte(c.green), Color::toByte(c.blue), Color::toByte(c.alpha * alpha)};
    if (color.a == 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const AffineTransform& m = transform;
    // This also holds for quarter turns, where a and d vanish: a box still maps onto a box, so one
    // filled rectangle suffices. Any other angle goes through quad.
    bool axisAligned = (std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9) || (std::fabs(m.a) < 1e-9 && std::fabs(m.d) < 1e-9);
    if (axisAligned) {
        Rect box = m.apply(r);
        SDL_FRect f{static_cast<float>(box.x()), static_cast<float>(box.y()), static_cast<float>(box.width()),
                    static_cast<float>(box.height())};
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &f);
        return;
    }
    quad(renderer_, nullptr, transform, r, color);
}

void SdlPainter::drawImage(const Image& image, const Rect& r) {
    if (r.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    uint8_t a = Color::toByte(alpha);
    if (a == 0) return;
    SDL_Texture* t = textureFor(image);
    if (!t) return;
    // Our transforms are turns, scales and moves: a rotated copy places the image exactly (the
    // software renderer's textured triangles fail on large pictures).
    const AffineTransform& m = transform;
    // The scale is the length of each transform column, and the angle is that of the first column:
    // a quarter turn (a 0, b 1) gives 90 degrees. A negative determinant marks a mirror, which is
    // drawn with a vertical flip.
    double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    double angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
    Point c = m.apply(Point{r.midX(), r.midY()});
    double w = r.width() * sx, h = r.height() * sy;
    SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                  static_cast<float>(h)};
    SDL_SetTextureAlphaMod(t, a);
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    SDL_RenderCopyExF(renderer_, t, nullptr, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void SdlPainter::drawFrame(const View& root, double pointScale, double offsetX, double offsetY) {
    ++frame_;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    transform = AffineTransform::scale(pointScale, pointScale).concat(AffineTransform::translation(offsetX, offsetY));
    alpha = 1.0;
    scale = pointScale;
    root.render(*this);
    // An entry survives while it is used in this frame or either of the two before, so a texture
    // last drawn in frame 5 is dropped at the end of frame 8.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.frame + 2 < frame_)
            it = textures_.erase(it);
        else
            ++it;
    }
}

}  // namespace platform
