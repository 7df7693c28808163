#include "platform/ui/Label.h"

#include <algorithm>
#include <sstream>

namespace platform {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

std::vector<std::string> Label::layoutLines(double width) const {
    std::vector<std::string> out;
    auto font = font_ ? font_ : Font::named("Helvetica", 17);
    std::istringstream paragraphs(text_);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        if (lines_ == 1) {
            out.push_back(paragraph);
            continue;
        }
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && font->measure(candidate).width > width) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        out.push_back(line);
    }
    if (lines_ > 0 && static_cast<int>(out.size()) > lines_) out.resize(lines_);
    return out;
}

void Label::drawContent(Painter& painter) const {
    View::drawContent(painter);
    if (text_.empty()) return;
    Size box = presentationSize();
    auto font = font_ ? font_ : Font::named("Helvetica", 17);
    auto lines = layoutLines(box.width);
    double k = 1.0;
    if (adjusts_ && lines_ == 1 && !lines.empty()) {
        double w = font->measure(lines[0]).width;
        if (w > box.width && w > 0) k = std::max(minimumScale_ > 0 ? minimumScale_ : 0.05, box.width / w);
    }
    if (k != 1.0) font = font->withSize(font->pointSize() * k);
    double lineHeight = font->lineHeight();
    double y = (box.height - lineHeight * lines.size()) / 2;
    double scale = std::max(1.0, painter.scale);
    std::ostringstream prefix;
    prefix << font->faceName() << '|' << font->pointSize() << '|' << color_.red << ',' << color_.green << ','
           << color_.blue << ',' << color_.alpha << '|' << scale << '|';
    std::vector<std::pair<std::string, std::shared_ptr<Image>>> used;
    for (const auto& line : lines) {
        std::string key = prefix.str() + line;
        std::shared_ptr<Image> image;
        for (auto& [k2, img] : cache_)
            if (k2 == key) image = img;
        if (!image) image = font->render(line, color_, scale);
        used.emplace_back(key, image);
        if (image) {
            double w = image->width(), h = image->height();
            double x = alignment_ == TextAlignment::Left     ? 0
                       : alignment_ == TextAlignment::Center ? (box.width - w) / 2
                                                             : box.width - w;
            painter.drawImage(*image, {x, y + (lineHeight - h) / 2, w, h});
        }
        y += lineHeight;
    }
    cache_ = std::move(used);
}

}  // namespace platform
