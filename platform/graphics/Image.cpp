/*
 * Loads images from files, memory or the bundle into packed RGBA pixels, and writes them back out
 * as PNG. Every loader ends in fromSurface, which takes ownership of the SDL surface, converts it
 * to RGBA32 and copies it row by row into a fresh Image from create. Encoding runs the other way.
 * writePNG lends pixels_ to a surface for the SDL_image PNG writer. encodePNG gives that writer a
 * stream that appends to a byte vector, and savePNG hands those bytes to
 * Folders::writeWhereItLeads.
 */
#include "platform/graphics/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/SdlHandles.h"

namespace platform {
namespace {

// Only regular files count, so a directory that happens to carry the image's name is skipped by
// named.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "name.png" -> "name@2x.png"; "name" -> "name@2x".
std::string retinaName(const std::string& file) {
    auto slash = file.rfind('/');
    auto dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + "@2x";
    return file.substr(0, dot) + "@2x" + file.substr(dot);
}

}  // namespace

// Sizes below 1 become 0 and a non-positive scale becomes 1. The buffer is width * height * 4 zero
// bytes (all transparent), multiplied in size_t so large sizes do not overflow int.
Image::Image(int pixelWidth, int pixelHeight, double scale)
    : width_(pixelWidth > 0 ? pixelWidth : 0),
      height_(pixelHeight > 0 ? pixelHeight : 0),
      scale_(scale > 0 ? scale : 1.0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

std::shared_ptr<Image> Image::create(int pixelWidth, int pixelHeight, double scale) {
    // Unlike the constructor, a zero or negative size yields no image at all.
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    return std::make_shared<Image>(pixelWidth, pixelHeight, scale);
}

std::shared_ptr<Image> Image::load(const std::string& path, double scale) {
    if (path.empty()) return nullptr;
    return fromSurface(IMG_Load(path.c_str()), scale);
}

std::shared_ptr<Image> Image::decode(const uint8_t* bytes, size_t size, double scale) {
    // SDL_RWFromConstMem takes an int length, so larger buffers are refused rather than truncated.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) return nullptr;
    // Passing 1 makes SDL_image close rw after reading, whether or not decoding succeeds.
    return fromSurface(IMG_Load_RW(rw, 1), scale);
}

std::shared_ptr<Image> Image::fromSurface(SDL_Surface* surface, double scale) {
    // Owning the surface at once frees it on every return path; a failed load arrives here as
    // null.
    SdlSurfacePtr loaded(surface);
    if (!loaded) return nullptr;
    // Converting gives one known byte order whatever the file held (palette, RGB, another channel
    // order).
    SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return nullptr;
    auto image = create(rgba->w, rgba->h, scale);
    if (image) {
        SDL_LockSurface(rgba.get());
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        // Rows are copied one at a time because the surface's pitch may include padding, while
        // Image rows are packed: a 3-pixel-wide image copies 12 bytes per row, even if the surface
        // row is longer.
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(image->data() + static_cast<size_t>(y) * image->pitch(), src + static_cast<size_t>(y) * rgba->pitch,
                        static_cast<size_t>(image->pitch()));
        }
        SDL_UnlockSurface(rgba.get());
    }
    return image;
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    std::string dir = Bundle::resourcePath();
    if (dir.empty() || name.empty()) return nullptr;
    // A name already containing "@2x" is loaded as given, at scale 2, and no further variant is
    // sought.
    bool alreadyRetina = name.find("@2x") != std::string::npos;
    for (const std::string& file : {name, name + ".png"}) {
        std::string path = dir + "/" + file;
        if (!alreadyRetina) {
            std::string retina = retinaName(path);
            if (fileExists(retina)) {
                // A retina file that fails to decode falls through to the plain file.
                if (auto image = load(retina, 2.0)) return image;
            }
        }
        if (fileExists(path)) {
            if (auto image = load(path, alreadyRetina ? 2.0 : 1.0)) return image;
        }
    }
    return nullptr;
}

bool Image::savePNG(const std::string& path, std::string* why) const {
    std::string reason;
    const std::vector<uint8_t> bytes = encodePNG();
    // Empty bytes mean encodePNG failed, for an empty image or a failing writer.
    if (bytes.empty()) {
        reason = "the picture cannot be encoded";
    } else if (Folders::writeWhereItLeads(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, 0644, reason)) {
        return true;
    }
    // `why` is touched only on failure.
    if (why) *why = reason;
    return false;
}

std::vector<uint8_t> Image::encodePNG() const {
    std::vector<uint8_t> bytes;
    // A write-only stream appends into the local vector. After writePNG the stream has been closed
    // and freed, so rw must not be used again.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return bytes;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    // The size is reported as unknown, since the vector is still growing.
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops* ops, Sint64 offset, int whence) -> Sint64 {
        auto* out = static_cast<std::vector<uint8_t>*>(ops->hidden.unknown.data1);
        // Only "where am I" is needed by the PNG writer; the data is written strictly in order.
        return (offset == 0 && whence == RW_SEEK_CUR) ? static_cast<Sint64>(out->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // Appends everything and reports all `count` items written; this stream never writes short.
    rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<uint8_t>*>(ops->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + size * count);
        return count;
    };
    // Frees only the RWops record; the vector lives on in encodePNG.
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    if (!writePNG(rw)) bytes.clear();
    return bytes;
}

bool Image::writePNG(SDL_RWops* rw) const {
    // The stream is owned before any check, so it is closed even when pixels_ is empty or the
    // surface cannot be made.
    SdlRWopsPtr out(rw);
    if (pixels_.empty()) return false;
    // The surface only borrows pixels_. A surface made from caller pixels leaves them alone when
    // freed, so the vector is neither copied nor released.
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_,
                                                             32, pitch(), SDL_PIXELFORMAT_RGBA32));
    if (!surface) return false;
    // The writer closes the stream itself.
    return IMG_SavePNG_RW(surface.get(), out.release(), 1) == 0;
}

}  // namespace platform
