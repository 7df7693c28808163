#pragma once
// A view that shows text in one font and colour. One line by default (numberOfLines 0 wraps at
// word breaks); with adjustsFontSizeToFitWidth a line that is too wide shrinks to fit.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace platform {

enum class TextAlignment { Left, Center, Right };

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    const Color& textColor() const { return color_; }
    void setTextColor(const Color& c) { color_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjusts_ = on; }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double k) { minimumScale_ = k; }
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n; }

    // The lines the text is broken into for a width (one line unless numberOfLines is 0).
    std::vector<std::string> layoutLines(double width) const;
    void drawContent(Painter& painter) const override;
    // Where the text's lines are drawn, in this label's points, for a picture of `scale` pixels
    // per point: for each line, the box of its inked pixels as rendered, after any shrinking.
    std::vector<Rect> drawnTextFrames(double scale) const;
    std::string className() const override { return "Label"; }

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    Color color_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool adjusts_ = false;
    double minimumScale_ = 0.0;
    int lines_ = 1;
    // Rendered lines, kept while text, font, colour and scale stay the same.
    using CachedLine = std::pair<std::string, std::shared_ptr<Image>>;
    struct PlacedLine {
        std::shared_ptr<Image> image;
        Rect box;
    };
    // The rendered line (from the cache, or made now), noted in `used`.
    std::shared_ptr<Image> lineImage(const Font& font, const std::string& line, double scale,
                                     std::vector<CachedLine>& used) const;
    std::vector<PlacedLine> placeLines(double scale, std::vector<CachedLine>& used) const;

    mutable std::vector<CachedLine> cache_;
};

}  // namespace platform
