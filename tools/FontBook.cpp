/*
 * Resolves face names through the font table and turns SDL_ttf rendering into coverage masks. load
 * fills the name-to-file map, pathOf picks the file for a face, and glyph and text each open the
 * font at the requested pixel size, render it white, and keep only the rendered alpha through
 * maskOf. Both rendering calls hold one process-wide mutex for the whole open, render and convert
 * sequence.
 */
#include "tools/FontBook.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/SdlHandles.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace assets {

namespace {

std::mutex& ttfLock() {
    // A function-local static is constructed once, on first use, even when several threads arrive
    // together.
    static std::mutex m;
    return m;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // Only regular files count, so a path naming a directory falls back like a missing one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Alpha of a rendered surface (white text on transparent) as a mask.
Mask maskOf(platform::SdlSurfacePtr s) {
    // A failure at any step yields a default-constructed 0 by 0 mask.
    if (!s) return {};
    // Converting to RGBA32 puts alpha at byte 3 of every pixel, whatever format the renderer
    // produced.
    platform::SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return {};
    Mask m(rgba->w, rgba->h);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, which may be larger than w times 4.
        const unsigned char* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) m.ref(x, y) = row[x * 4 + 3] / 255.0f;
    }
    SDL_UnlockSurface(rgba.get());
    return m;
}

}  // namespace

bool FontBook::load(const std::string& tablePath) {
    std::ifstream in(tablePath);
    if (!in) return false;
    faces_ = platform::readFontTable(in);
    // Succeeds only when the table lists "DejaVu Sans", the entry pathOf falls back to.
    return faces_.count("DejaVu Sans") > 0;
}

std::string FontBook::pathOf(const std::string& face) const {
    auto it = faces_.find(face);
    if (it != faces_.end() && fileExists(it->second)) return it->second;
    auto fallback = faces_.find("DejaVu Sans");
    // The fallback path is returned without checking that its file exists; with no fallback entry
    // the result is an empty string.
    return fallback != faces_.end() ? fallback->second : std::string();
}

Mask FontBook::glyph(const std::string& face, char32_t ch, int pixelSize) const {
    std::lock_guard<std::mutex> lock(ttfLock());
    // The font is opened anew for every call, at this call's pixel size.
    platform::TtfFontPtr font(TTF_OpenFont(pathOf(face).c_str(), pixelSize));
    if (!font) return {};
    return maskOf(
        platform::SdlSurfacePtr(TTF_RenderGlyph32_Blended(font.get(), Uint32(ch), SDL_Color{255, 255, 255, 255})));
}

Mask FontBook::text(const std::string& face, const std::string& utf8, int pixelSize) const {
    std::lock_guard<std::mutex> lock(ttfLock());
    platform::TtfFontPtr font(TTF_OpenFont(pathOf(face).c_str(), pixelSize));
    if (!font) return {};
    return maskOf(
        platform::SdlSurfacePtr(TTF_RenderUTF8_Blended(font.get(), utf8.c_str(), SDL_Color{255, 255, 255, 255})));
}

}  // namespace assets
