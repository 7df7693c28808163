/*
 * Runs a button's touch handling, action dispatch and drawing. Touches set the highlight and send
 * events. sendActions runs every target whose mask shares a bit with the event. drawContent picks
 * the art for the state, falling back to the normal slot.
 */
#include "platform/ui/Button.h"

namespace platform {

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame) : View(frame), titleLabel_(std::make_shared<Label>()) {
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
}

void Button::setImage(std::shared_ptr<Image> image, int state) {
    // States outside 0..2 are ignored.
    if (state >= 0 && state < 3) images_[state] = std::move(image);
}

std::shared_ptr<Image> Button::imageForState(int state) const {
    // An empty or out-of-range state falls back to the normal image.
    if (state >= 0 && state < 3 && images_[state]) return images_[state];
    return images_[ControlStateNormal];
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, int state) {
    if (state >= 0 && state < 3) backgrounds_[state] = std::move(image);
}

// The state is ignored: one title serves every state.
void Button::setTitle(const std::string& title, int) { titleLabel_->setText(title); }

void Button::addTarget(std::function<void()> action, int events) { actions_.emplace_back(events, std::move(action)); }

void Button::sendActions(int events) {
    auto actions = actions_;  // an action may change the list
    // Each target runs when its mask shares any bit with the events, so duplicates run once each.
    for (auto& [mask, fn] : actions)
        if ((mask & events) && fn) fn();
}

View* Button::hitTest(Point p) {
    View* hit = View::hitTest(p);
    return hit ? this : nullptr;  // the title and image are parts of the button
}

void Button::touchesBegan(Point) {
    // A disabled button neither highlights nor sends events.
    if (!enabled_) return;
    highlighted_ = true;
    sendActions(ControlEventTouchDown);
}

void Button::touchesEnded(Point, bool inside) {
    if (!enabled_) return;
    highlighted_ = false;
    // `inside` alone chooses between the up-inside and up-outside events.
    sendActions(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Button::touchesCancelled() { highlighted_ = false; }

void Button::drawContent(Painter& painter) const {
    View::drawContent(painter);
    Size s = presentationSize();
    // Disabled wins over highlighted.
    int state = !enabled_ ? ControlStateDisabled : highlighted_ ? ControlStateHighlighted : ControlStateNormal;
    auto bg = backgrounds_[state] ? backgrounds_[state] : backgrounds_[ControlStateNormal];
    if (bg) painter.drawImage(*bg, {0, 0, s.width, s.height});
    if (auto image = imageForState(state))
    {
        // Shown at its own size in the middle, shrunk only when it does not fit.
        bool fits = image->width() <= s.width && image->height() <= s.height;
        // Example: a 40x40 image in a 30x50 button does not fit, so aspect-fit scales it by 0.75
        // to 30x30 at y = 10.
        painter.drawImage(*image, ImageView::imageRect(*image, s, fits ? ContentMode::Center : ContentMode::AspectFit));
    }
    if (!titleLabel_->text().empty()) {
        // The button draws the label itself, so its frame is reset to the presented size on every
        // draw.
        titleLabel_->setFrame({0, 0, s.width, s.height});
        titleLabel_->drawContent(painter);
    }
}

}  // namespace platform
