#pragma once
// Fonts by face name. The bundle's "Fonts.table" maps each face the interface asks for to a font
// file (lines "Face Name = /path/to/font.ttf"); a face that is missing, or whose file cannot be
// opened, falls back to DejaVu Sans. Text is rendered with SDL2_ttf.
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

class Font {
public:
    // Never null: an unknown face gives the fallback font at the same size.
    static std::shared_ptr<Font> named(const std::string& face, double pointSize);
    // The file that serves `face` (the table's entry when its file exists, else the fallback).
    static std::string pathForFace(const std::string& face);
    // Reads the face table from `path` instead of the bundle's "Fonts.table" (tests).
    static void loadTable(const std::string& path);

    const std::string& faceName() const { return face_; }
    double pointSize() const { return size_; }
    std::shared_ptr<Font> withSize(double pointSize) const { return named(face_, pointSize); }

    // Size of one line of `text` in points.
    Size measure(const std::string& text) const;
    double lineHeight() const;
    // One line of text, anti-aliased, in `color`, at `scale` pixels per point; nullptr for
    // empty text or when no font file could be opened.
    std::shared_ptr<Image> render(const std::string& text, const Color& color, double scale) const;

    Font(std::string face, double size, std::string path) : face_(std::move(face)), size_(size), path_(std::move(path)) {}

private:
    std::string face_;
    double size_;
    std::string path_;
};

}  // namespace platform
