#pragma once
// The common shape of the screen's visual effects: a view that can be paused, chosen and taken
// into use, with a mode number. The base draws nothing of its own.
#include "platform/ui/View.h"

class DrawingContext;

class EffectsView : public platform::View {
public:
    using platform::View::View;

    virtual void enterMode(int mode) { mode_ = mode; }
    // Renders the current picture into `context`; the base has none.
    virtual void drawToContext(DrawingContext& context, const platform::Rect& rect) {
        (void)context;
        (void)rect;
    }
    virtual void setFrameVisible(bool visible) { (void)visible; }

    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }
    bool chosen() const { return chosen_; }
    void setChosen(bool c) { chosen_ = c; }
    bool inUse() const { return inUse_; }
    void setInUse(bool u) { inUse_ = u; }
    int mode() const { return mode_; }
    void setMode(int m) { mode_ = m; }

    std::string className() const override { return "EffectsView"; }

private:
    bool paused_ = false;
    bool chosen_ = false;
    bool inUse_ = false;
    int mode_ = 0;
};
