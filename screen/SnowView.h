#pragma once
// Falling snow over whatever lies below: flakes drift down and sideways at `fps` frames per second
// and start again at the top when they leave the bottom. A new view is paused and polls every
// 0.1 seconds; it makes its flakes on the first frame it may draw. Setting `inUse` ends the loop.
// Touches pass through it.
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "screen/EffectsView.h"
#include "screen/Snowflake.h"

class SnowView : public EffectsView {
public:
    // The view with its frame loop started (first call after 0.1 seconds).
    static std::shared_ptr<SnowView> create(const platform::Rect& frame);
    explicit SnowView(const platform::Rect& frame);

    void enterMode(int mode) override { setMode(mode); }
    void initializeViews();
    // One frame; schedules the next one itself.
    void drawFrame();
    void drawToContext(DrawingContext& context, const platform::Rect& rect) override;
    void setFrameVisible(bool visible) override;

    bool minimized() const { return minimized_; }
    void setMinimized(bool m) { minimized_ = m; }
    bool initialized() const { return initialized_; }
    void setInitialized(bool i) { initialized_ = i; }
    bool isFrameVisible() const { return isFrameVisible_; }
    const std::vector<std::shared_ptr<Snowflake>>& snowflakes() const { return snowflakes_; }
    const std::shared_ptr<platform::ImageView>& snowframe() const { return snowframe_; }
    void setSnowframe(std::shared_ptr<platform::ImageView> v) { snowframe_ = std::move(v); }
    int snowflakeCount() const { return snowflakeCount_; }
    void setSnowflakeCount(int n) { snowflakeCount_ = n; }
    int fps() const { return fps_; }
    void setFps(int fps) { fps_ = fps; }
    int speed() const { return speed_; }
    void setSpeed(int s) { speed_ = s; }
    int animationFrame() const { return animationFrame_; }
    void setAnimationFrame(int a) { animationFrame_ = a; }
    platform::Size lastSize() const { return lastSize_; }

    std::string className() const override { return "SnowView"; }

private:
    void scheduleFrame(double delay);
    // Spreads the flakes over a new size, halving or restoring them around the small-view limit.
    void relayout(double W, double H);

    bool minimized_ = false;
    bool initialized_ = false;
    bool isFrameVisible_ = true;
    std::vector<std::shared_ptr<Snowflake>> snowflakes_;
    std::shared_ptr<platform::ImageView> snowframe_;
    int snowflakeCount_ = 100;
    int fps_ = 30;
    int speed_ = 20;
    int animationFrame_ = 0;
    platform::Size lastSize_;
};
