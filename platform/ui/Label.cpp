/*
 * Lays out, renders and caches a label's text. layoutLines splits on newlines and wraps words by
 * measured width. placeLines turns the lines into rendered images with boxes and shrinks a lone
 * line to fit when asked. drawContent and drawnTextFrames both use placeLines. Rendered lines are
 * found by a key of font, size, colour, scale and text. drawContent keeps only the images used in
 * that draw as the cache for the next draw, so lines no longer shown drop out.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <sstream>

namespace platform {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

std::vector<std::string> Label::layoutLines(double width) const {
    std::vector<std::string> out;
    // Helvetica 17 stands in when no font is set.
    auto font = font_ ? font_ : Font::named("Helvetica", 17);
    std::istringstream paragraphs(text_);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        // A one-line label does no wrapping: each paragraph stays whole and may be wider than
        // `width`.
        if (lines_ == 1) {
            out.push_back(paragraph);
            continue;
        }
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // A single word wider than `width` still gets a line of its own and is never split.
            if (!line.empty() && font->measure(candidate).width > width) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        // An empty paragraph adds an empty line, so blank lines keep their height.
        out.push_back(line);
    }
    // A line count of 0 means no limit; otherwise lines past it are dropped.
    if (lines_ > 0 && static_cast<int>(out.size()) > lines_) out.resize(lines_);
    return out;
}

std::shared_ptr<Image> Label::lineImage(const Font& font, const std::string& line, double scale,
                                        std::vector<CachedLine>& used) const {
    // The key holds everything that changes the pixels, e.g. "Helvetica|17|1,1,1,1|2|OK".
    std::ostringstream text;
    text << font.faceName() << '|' << font.pointSize() << '|' << color_.red << ',' << color_.green << ','
         << color_.blue << ',' << color_.alpha << '|' << scale << '|' << line;
    const std::string key = text.str();
    // Lines already used in this pass come first, so a repeated line is rendered once.
    for (const auto& cached : used)
        if (cached.first == key) return cached.second;
    std::shared_ptr<Image> image;
    for (const auto& cached : cache_)
        if (cached.first == key) image = cached.second;
    // Rendering happens only when both this pass and the previous draw missed.
    if (!image) image = font.render(line, color_, scale);
    used.emplace_back(key, image);
    return image;
}

std::vector<Label::PlacedLine> Label::placeLines(double scale, std::vector<CachedLine>& used) const {
    std::vector<PlacedLine> placed;
    if (text_.empty()) return placed;
    const Size box = presentationSize();
    auto font = font_ ? font_ : Font::named("Helvetica", 17);
    const auto lines = layoutLines(box.width);
    // Shrinking applies only to a one-line label whose text gave a single line.
    const bool shrinks = adjusts_ && lines_ == 1 && lines.size() == 1;
    const double smallest = minimumScale_ > 0 ? minimumScale_ : 0.05;
    double k = 1.0;
    if (shrinks) {
        const double w = font->measure(lines[0]).width;
        // A line measuring 200 in a 150-wide box gives k = 0.75, never below the smallest scale.
        if (w > box.width && w > 0) k = std::max(smallest, box.width / w);
    }
    auto sized = k != 1.0 ? font->withSize(font->pointSize() * k) : font;
    std::shared_ptr<Image> only = shrinks ? lineImage(*sized, lines[0], scale, used) : nullptr;
    // The text is drawn at whole pixel sizes, whose widths differ from the measured ones (hinting,
    // rounding up): a text that measured as fitting can come out a pixel or two wider and run over
    // the label's end into whatever lies beside it. So the drawn width decides, shrinking a pixel
    // size at a time down to the smallest scale allowed.
    while (only && only->width() > box.width && k > smallest) {
        const double pixels = font->pointSize() * k * scale;
        // The next whole pixel size below the current one: 17 pt at scale 2 and k = 1 is 34 px, so
        // step = 33/34. k takes the smaller of that and the width ratio, so every pass shrinks.
        const double step = (std::lround(pixels) - 1) / (font->pointSize() * scale);
        k = std::max(smallest, std::min(k * box.width / only->width(), step));
        sized = font->withSize(font->pointSize() * k);
        only = lineImage(*sized, lines[0], scale, used);
    }
    const double lineHeight = sized->lineHeight();
    // The block of lines is centred vertically; taller text than the box starts above it.
    double y = (box.height - lineHeight * lines.size()) / 2;
    for (const auto& line : lines) {
        auto image = shrinks ? only : lineImage(*sized, line, scale, used);
        if (image) {
            const double w = image->width(), h = image->height();
            const double x = alignment_ == TextAlignment::Left     ? 0
                             : alignment_ == TextAlignment::Center ? (box.width - w) / 2
                                                                   : box.width - w;
            // Each line image is centred within its line height.
            placed.push_back({image, {x, y + (lineHeight - h) / 2, w, h}});
        }
        y += lineHeight;
    }
    return placed;
}

namespace {
// The box of the inked (not fully transparent) pixels of a rendered line drawn into `box`; an empty
// box at its centre when nothing is inked.
Rect inkBox(const Image& image, const Rect& box) {
    // x1 stays -1 when no pixel is inked, which the check below relies on.
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        const uint8_t* row = image.data() + y * image.pitch();
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Byte 3 of each pixel is alpha.
            if (row[4 * x + 3] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {box.midX(), box.midY(), 0, 0};
    // Maps image pixels to the box, whose size in points may differ from the pixel count.
    const double sx = box.width() / image.pixelWidth(), sy = box.height() / image.pixelHeight();
    return {box.x() + x0 * sx, box.y() + y0 * sy, (x1 + 1 - x0) * sx, (y1 + 1 - y0) * sy};
}
}  // namespace

std::vector<Rect> Label::drawnTextFrames(double scale) const {
    std::vector<CachedLine> used;
    std::vector<Rect> frames;
    // The scale is held at 1 or more, as in drawContent, so the frames match what is drawn.
    for (const auto& line : placeLines(std::max(1.0, scale), used)) frames.push_back(inkBox(*line.image, line.box));
    return frames;
}

void Label::drawContent(Painter& painter) const {
    View::drawContent(painter);
    std::vector<CachedLine> used;
    for (const auto& line : placeLines(std::max(1.0, painter.scale), used)) painter.drawImage(*line.image, line.box);
    // Lines drawn now become the cache; any not drawn this time are let go.
    cache_ = std::move(used);
}

}  // namespace platform
