/*
 * Pictures and drives the key window without a display. render paints it with SdlPainter into an
 * RGBA software surface and copies the rows into an Image, which screenshot saves as a PNG. The
 * tap helpers turn a view or test id into a tap at a window point. Every call looks up the key
 * window anew.
 */
#include "platform/backend/HeadlessBackend.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/backend/SdlPainter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/SdlHandles.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

// A scale of zero or less falls back to the screen's scale, capped at 2; a screen scale of 3 gives
// 2.
HeadlessBackend::HeadlessBackend(double pointScale) : scale_(pointScale > 0 ? pointScale : std::min(2.0, Screen::scale())) {}

std::shared_ptr<Image> HeadlessBackend::render() const {
    auto window = Application::shared().keyWindow();
    if (!window) return nullptr;
    Rect b = window->bounds();
    // Points times scale, rounded, at least 1 pixel: a 320 by 480 point window at scale 2 gives
    // 640 by 960.
    int w = std::max(1, static_cast<int>(std::lround(b.width() * scale_)));
    int h = std::max(1, static_cast<int>(std::lround(b.height() * scale_)));
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    {
        // Scoped so the renderer is destroyed before the surface's pixels are read.
        SdlRendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) return nullptr;
        SdlPainter painter(renderer.get());
        painter.drawFrame(*window, scale_);
        SDL_RenderPresent(renderer.get());
    }
    auto image = Image::create(w, h, scale_);
    SDL_LockSurface(surface.get());
    // Row by row because the two pitches may differ; each row copies w pixels of 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(image->data() + y * image->pitch(), static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, w * 4);
    SDL_UnlockSurface(surface.get());
    return image;
}

bool HeadlessBackend::screenshot(const std::string& path, std::string* why) const {
    auto image = render();
    if (!image) {
        if (why) *why = "there is no window to picture";
        return false;
    }
    return image->savePNG(path, why);
}

void HeadlessBackend::tapAt(Point p) {
    if (auto window = Application::shared().keyWindow()) window->tap(p);
}

bool HeadlessBackend::tapView(const View* view) {
    if (!view) return false;
    Rect b = view->bounds();
    // The view's centre, converted from its own coordinates to the window's.
    tapAt(view->convertToRoot({b.midX(), b.midY()}));
    return true;
}

bool HeadlessBackend::tap(const std::string& testId) { return tapView(find(testId)); }

View* HeadlessBackend::find(const std::string& testId) const {
    auto window = Application::shared().keyWindow();
    return window ? window->viewWithTestId(testId) : nullptr;
}

std::string HeadlessBackend::dumpTree() const {
    std::ostringstream out;
    if (auto window = Application::shared().keyWindow()) window->dump(out);
    return out.str();
}

void HeadlessBackend::runFor(double seconds) { RunLoop::main().runFor(seconds); }

bool HeadlessBackend::rotateTo(int orientation) { return Application::shared().rotateTo(orientation); }

}  // namespace platform
