#pragma once
// An on/off switch of the platform's fixed size (51 x 31 points; a frame's size is ignored). A tap
// flips it and reports a value change.
#include <functional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class DialogSwitch : public platform::View {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    // Only the frame's origin counts.
    explicit DialogSwitch(platform::Point origin);

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    const platform::Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const platform::Color& c) { onTint_ = c; }
    void setOrigin(platform::Point origin);
    // Runs on every change made by a touch.
    void addTarget(std::function<void()> action) { actions_.push_back(std::move(action)); }

    void touchesBegan(platform::Point p) override;
    void touchesEnded(platform::Point p, bool inside) override;
    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "DialogSwitch"; }

private:
    bool on_ = false;
    platform::Color onTint_ = platform::Color::rgba(0.3, 0.85, 0.39);
    std::vector<std::function<void()>> actions_;
};
