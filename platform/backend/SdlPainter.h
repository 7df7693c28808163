#pragma once
// Draws the view tree with an SDL_Renderer: every image and filled box is a quad placed by the
// accumulated transform (SDL_RenderGeometry), so turned and translucent subtrees need no extra
// passes. Textures are made from images on first use and kept while they are drawn.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/graphics/SdlHandles.h"
#include "platform/ui/Painter.h"
#include "platform/ui/View.h"

namespace platform {

class SdlPainter : public Painter {
public:
    explicit SdlPainter(SDL_Renderer* renderer);
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    void fillRect(const Rect& r, const Color& c) override;
    void drawImage(const Image& image, const Rect& r) override;

    // Clears the target to black and draws `root` at `pointScale` pixels per point, moved by
    // (offsetX, offsetY) pixels; drops textures that were not used in this frame.
    void drawFrame(const View& root, double pointScale, double offsetX = 0, double offsetY = 0);

private:
    struct Cached {
        SdlTexturePtr texture;
        uint64_t signature = 0;
        uint64_t frame = 0;
    };
    SDL_Texture* textureFor(const Image& image);

    SDL_Renderer* renderer_;
    std::map<const Image*, Cached> textures_;
    uint64_t frame_ = 0;
};

// A cheap fingerprint of an image (size and a spread of sampled pixels), so a texture is not
// reused for a different image that happens to live at the same address.
uint64_t imageSignature(const Image& image);

}  // namespace platform
