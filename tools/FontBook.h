#pragma once
// Fonts for the asset generator, found through the same face table the game reads
// (resources/Fonts.table: "Face Name = /path/to/file"). FreeType is not safe for concurrent
// face creation, so every call takes one lock.
#include "tools/Canvas.h"

#include <map>
#include <string>

namespace assets {

class FontBook {
public:
    // Reads the table; faces whose file is missing fall back to the "DejaVu Sans" entry.
    bool load(const std::string& tablePath);

    std::string pathOf(const std::string& face) const;

    // The coverage of one character or of a line of text (UTF-8) at a size in pixels.
    // An empty mask when the face or the glyph cannot be had.
    Mask glyph(const std::string& face, char32_t ch, int pixelSize) const;
    Mask text(const std::string& face, const std::string& utf8, int pixelSize) const;

private:
    std::map<std::string, std::string> faces_;
};

}  // namespace assets
