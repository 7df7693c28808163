#pragma once
// A bitmap in memory: RGBA bytes (R, G, B, A in that order, SDL_PIXELFORMAT_RGBA32), rows top
// first with no padding. Sizes in points are pixels divided by the scale, so an "@2x" picture
// stands in the same place as its plain counterpart.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_RWops;

namespace platform {

class Image {
public:
    // Loads a PNG or JPEG file; nullptr when it cannot be read.
    static std::shared_ptr<Image> load(const std::string& path, double scale = 1.0);
    // Looks the name up in the bundle: exact name, else name + ".png"; an "@2x" variant of the
    // file wins when it exists (and gives scale 2). nullptr when nothing matches.
    static std::shared_ptr<Image> named(const std::string& name);
    // A blank, fully transparent image.
    static std::shared_ptr<Image> create(int pixelWidth, int pixelHeight, double scale = 1.0);

    Image(int pixelWidth, int pixelHeight, double scale);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    double width() const { return width_ / scale_; }
    double height() const { return height_ / scale_; }
    // Bytes per row: always pixelWidth() * 4.
    int pitch() const { return width_ * 4; }

    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }

    // Writes the picture as PNG where `path` leads (Folders::writeWhereItLeads, which says what it
    // refuses): into a pipe or device as a stream, else as a file, as every file the program
    // writes: a new file beside it, renamed into place. False, with why in `why` when given, when
    // nothing was written.
    bool savePNG(const std::string& path, std::string* why = nullptr) const;
    // The PNG file's bytes in memory (empty on failure), and an image from such bytes
    // (PNG or JPEG; nullptr when they cannot be decoded).
    std::vector<uint8_t> encodePNG() const;
    static std::shared_ptr<Image> decode(const uint8_t* bytes, size_t size, double scale = 1.0);

private:
    static std::shared_ptr<Image> fromSurface(SDL_Surface* surface, double scale);
    bool writePNG(SDL_RWops* rw) const;  // closes rw

    int width_;
    int height_;
    double scale_;
    std::vector<uint8_t> pixels_;
};

}  // namespace platform
