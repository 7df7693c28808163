/*
 * Declares a touch control with per-state images and backgrounds, a title label, and a list of
 * event masks paired with actions. Touches set the highlight and send events. Drawing picks the
 * current state's art and falls back to the normal one.
 */
#pragma once
// A control that runs its actions when a touch that began on it ends inside it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {

// Bit values, so one mask passed to addTarget can cover several events.
enum ControlEvents : int {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventValueChanged = 1 << 12,
};

// These values index images_ and backgrounds_ directly, so they must stay within 0..2 to match the
// arrays of 3.
enum ControlState : int { ControlStateNormal = 0, ControlStateHighlighted = 1, ControlStateDisabled = 2 };

class Button : public View {
public:
    Button();
    explicit Button(const Rect& frame);

    void setImage(std::shared_ptr<Image> image, int state = ControlStateNormal);
    std::shared_ptr<Image> imageForState(int state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, int state = ControlStateNormal);
    void setTitle(const std::string& title, int state = ControlStateNormal);
    std::string title() const { return titleLabel_->text(); }
    Label& titleLabel() { return *titleLabel_; }
    void setTitleColor(const Color& c) { titleLabel_->setTextColor(c); }

    void addTarget(std::function<void()> action, int events = ControlEventTouchUpInside);
    void sendActions(int events);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isHighlighted() const { return highlighted_; }

    View* hitTest(Point p) override;
    void touchesBegan(Point p) override;
    void touchesEnded(Point p, bool inside) override;
    void touchesCancelled() override;
    void drawContent(Painter& painter) const override;
    std::string className() const override { return "Button"; }

private:
    // One slot per ControlState; an empty slot falls back to the normal one.
    std::shared_ptr<Image> images_[3];
    std::shared_ptr<Image> backgrounds_[3];
    std::shared_ptr<Label> titleLabel_;
    // Kept in the order added; adding the same action twice makes it run twice.
    std::vector<std::pair<int, std::function<void()>>> actions_;
    // Gates touches only; calling sendActions directly still runs the actions.
    bool enabled_ = true;
    bool highlighted_ = false;
};

}  // namespace platform
