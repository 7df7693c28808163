#pragma once
// A horizontal slider. Not continuous: it reports a change only when the finger is lifted, and
// then takes the value under the point where the touch ended.
#include <functional>
#include <vector>

#include "platform/ui/View.h"

class DialogSlider : public platform::View {
public:
    // The thumb's box, which sets its travel; the knob drawn in it is smaller, so it covers less of
    // the level numbers behind the slider's upper part.
    static constexpr double kThumbSize = 28;
    static constexpr double kKnobSize = 22;

    explicit DialogSlider(const platform::Rect& frame) : View(frame) {}

    float minimumValue() const { return min_; }
    void setMinimumValue(float v) { min_ = v; }
    float maximumValue() const { return max_; }
    void setMaximumValue(float v) { max_ = v; }
    float value() const { return value_; }
    // Clamped to the range.
    void setValue(float v);
    const platform::Color& minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(const platform::Color& c) { minTint_ = c; }
    void addTarget(std::function<void()> action) { actions_.push_back(std::move(action)); }

    // The value at a point of the slider's own x axis.
    float valueAtX(double x) const;
    // The thumb's box in the slider's points.
    platform::Rect thumbRect() const;

    void touchesBegan(platform::Point p) override;
    void touchesEnded(platform::Point p, bool inside) override;
    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "DialogSlider"; }

private:
    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
    platform::Color minTint_ = platform::Color::rgba(0, 0.478, 1.0);
    std::vector<std::function<void()>> actions_;
};
