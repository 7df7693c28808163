/*
 * Resolves face names to font files and measures and renders text with SDL_ttf. A process-wide
 * state holds the face table, loaded once, and a cache of opened fonts keyed by file and pixel
 * size. Every public method takes the recursive ttfMutex before touching that state or SDL_ttf.
 * Opening a font lazily starts the engine. Sizes in points become pixel sizes: four pixels per
 * point for measuring, and the caller's scale for rendering.
 */
#include "platform/graphics/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/SdlHandles.h"

namespace platform {

namespace {

const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// SDL_ttf is not thread-safe; every use goes through this lock.
std::recursive_mutex& ttfMutex() {
    static std::recursive_mutex m;
    return m;
}

// Guarded by ttfMutex.
struct FontState {
    bool tableLoaded = false;
    std::map<std::string, std::string> table;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
};

// Never destroyed: open fonts stay valid until the process ends.
FontState& state() {
    static FontState* s = new FontState;
    return *s;
}

void readTable(const std::string& path) {
    auto& st = state();
    // Marked loaded before reading, so a missing or unreadable table leaves an empty map and is
    // not read again.
    st.tableLoaded = true;
    std::ifstream in(path);
    st.table = readFontTable(in);
}

bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log("Font engine could not start");
        return false;
    }
    return true;
}

// The caller must hold ttfMutex.
TTF_Font* openFont(const std::string& path, int pixels) {
    auto& st = state();
    auto key = std::make_pair(path, pixels);
    auto it = st.open.find(key);
    if (it != st.open.end()) return it->second;
    if (!ensureTtf()) return nullptr;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    st.open[key] = font;  // a failure is remembered too, so it is not retried on every draw
    return font;
}

}  // namespace

void Font::loadTable(const std::string& path) {
    std::lock_guard lock(ttfMutex());
    readTable(path);
}

std::string Font::pathForFace(const std::string& face) {
    std::lock_guard lock(ttfMutex());
    auto& st = state();
    // Fallback order: the face's own entry, then the table's "DejaVu Sans" entry, then the fixed
    // system files. Each is taken only if the file exists, and when none exists the path is empty.
    if (!st.tableLoaded) readTable(Bundle::pathForResource("Fonts.table"));
    auto it = st.table.find(face);
    std::error_code ec;
    if (it != st.table.end() && std::filesystem::exists(it->second, ec)) return it->second;
    auto fallback = st.table.find("DejaVu Sans");
    if (fallback != st.table.end() && std::filesystem::exists(fallback->second, ec)) return fallback->second;
    for (const char* f : kFallbackFonts)
        if (std::filesystem::exists(f, ec)) return f;
    return {};
}

std::shared_ptr<Font> Font::named(const std::string& face, double pointSize) {
    // Zero, negative and NaN sizes all become 12 points.
    if (!(pointSize > 0)) pointSize = 12;
    return std::make_shared<Font>(face, pointSize, pathForFace(face));
}

Size Font::measure(const std::string& text) const {
    if (text.empty()) return {0, lineHeight()};
    std::lock_guard lock(ttfMutex());
    // Measured at four times the size for sub-point precision.
    TTF_Font* font = openFont(path_, std::max(1, static_cast<int>(std::lround(size_ * 4))));
    // Without a font, this estimates from byte count: 5 bytes at size 10 give 30 × 12.
    if (!font) return {text.size() * size_ * 0.6, size_ * 1.2};
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    // Measured at a 48-pixel size for a 12-point font, a 130-pixel width becomes 32.5 points.
    return {w / 4.0, h / 4.0};
}

double Font::lineHeight() const {
    std::lock_guard lock(ttfMutex());
    TTF_Font* font = openFont(path_, std::max(1, static_cast<int>(std::lround(size_ * 4))));
    if (!font) return size_ * 1.2;
    return TTF_FontHeight(font) / 4.0;
}

std::shared_ptr<Image> Font::render(const std::string& text, const Color& color, double scale) const {
    if (text.empty()) return nullptr;
    std::lock_guard lock(ttfMutex());
    TTF_Font* font = openFont(path_, std::max(1, static_cast<int>(std::lround(size_ * scale))));
    if (!font) return nullptr;
    // Glyphs are rendered in opaque white, and only their alpha is kept; the requested colour is
    // then written into every pixel.
    SDL_Color c{255, 255, 255, 255};
    SdlSurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), c));
    if (!surface) return nullptr;
    SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return nullptr;
    auto image = Image::create(rgba->w, rgba->h, scale);
    uint8_t r = Color::toByte(color.red), g = Color::toByte(color.green), b = Color::toByte(color.blue);
    double a = std::clamp(color.alpha, 0.0, 1.0);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        uint8_t* dst = image->data() + y * image->pitch();
        for (int x = 0; x < rgba->w; ++x) {
            dst[4 * x] = r;
            dst[4 * x + 1] = g;
            dst[4 * x + 2] = b;
            // Glyph alpha is scaled by the colour's alpha: 200 at alpha 0.5 gives 100.
            dst[4 * x + 3] = static_cast<uint8_t>(src[4 * x + 3] * a + 0.5);
        }
    }
    SDL_UnlockSurface(rgba.get());
    return image;
}

}  // namespace platform
