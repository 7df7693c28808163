/*
 * Maps between the slider's x axis and its value over the thumb centre's travel, sets the value
 * when a touch ends, and draws a two-tone track with a knob.
 */
#include "dialogs/DialogSlider.h"

#include <algorithm>

#include "dialogs/ControlPictures.h"

using namespace platform;

// A maximum below the minimum collapses the range to the minimum.
void DialogSlider::setValue(float v) { value_ = std::clamp(v, min_, std::max(min_, max_)); }

float DialogSlider::valueAtX(double x) const {
    double travel = bounds().width() - kThumbSize;
    if (travel <= 0 || max_ <= min_) return min_;
    // The thumb centre travels from half a thumb in to half a thumb short of the right end; e.g.
    // width 228 gives travel 200, and x = 114 is the middle value.
    double t = std::clamp((x - kThumbSize / 2) / travel, 0.0, 1.0);
    return static_cast<float>(min_ + t * (max_ - min_));
}

Rect DialogSlider::thumbRect() const {
    Size s = bounds().size;
    double t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
    double x = t * std::max(0.0, s.width - kThumbSize);
    return {x, (s.height - kThumbSize) / 2, kThumbSize, kThumbSize};
}

void DialogSlider::touchesBegan(Point) {}

void DialogSlider::touchesEnded(Point p, bool) {
    setValue(valueAtX(p.x));
    auto keep = sharedSelf();
    // Actions are copied and the slider kept alive so an action may change either while they run.
    auto actions = actions_;
    for (const auto& a : actions) a();
}

void DialogSlider::drawContent(Painter& painter) const {
    Size s = presentationSize();
    Rect thumb = thumbRect();
    double mid = s.height / 2;
    double left = kThumbSize / 2, right = s.width - kThumbSize / 2;
    double split = thumb.midX();
    // The track left of the thumb centre takes the minimum tint, the rest grey.
    painter.fillRect({left, mid - 1, std::max(0.0, split - left), 2}, minTint_);
    painter.fillRect({split, mid - 1, std::max(0.0, right - split), 2}, Color::rgba(0.72, 0.72, 0.72));
    auto picture =
        control_pictures::roundedBox(kKnobSize, kKnobSize, kKnobSize / 2, Color::white(), Color::rgba(0.6, 0.6, 0.6));
    const double inset = (kThumbSize - kKnobSize) / 2;
    painter.drawImage(*picture, {thumb.x() + inset, thumb.y() + inset, kKnobSize, kKnobSize});
}
