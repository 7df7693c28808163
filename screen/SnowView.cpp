/*
 * Runs the snow as a frame loop on the main run loop that reschedules itself. create posts the
 * first frame, and each drawFrame posts the next through a weak pointer, so the loop stops once
 * the view is freed or inUse is set. The flakes are made on the first frame that is unpaused and
 * whose width and height are not both zero, spread across the portrait screen. When the bounds
 * change, relayout spreads them again and halves or restores their size. drawToContext paints them
 * into another context, scaled from the last laid-out size.
 */
#include "screen/SnowView.h"

#include <cmath>
#include <string>

#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "screen/DrawingContext.h"

using namespace platform;

namespace {

// The wait between checks while paused or sizeless, and the frame interval when fps_ is not
// positive.
constexpr double kPollDelay = 0.1;
// Flakes start this far left of the view so the leftmost ones drift in from the side.
constexpr int kLeftMargin = 60;
// At or below this width or height the flakes are drawn at half size.
constexpr double kSmallSide = 56;

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the result stays a
// double for frame coordinates.
double roundHalfAway(double v) { return static_cast<double>(std::lround(v)); }

}  // namespace

// A view made with the constructor alone has no frame loop; only this posts the first drawFrame.
std::shared_ptr<SnowView> SnowView::create(const Rect& frame) {
    auto view = std::make_shared<SnowView>(frame);
    view->scheduleFrame(kPollDelay);
    return view;
}

// A new view only polls until something unpauses it, and touches pass through to what lies below.
SnowView::SnowView(const Rect& frame) : EffectsView(frame) {
    setPaused(true);
    setChosen(true);
    setInUse(false);
    setUserInteractionEnabled(false);
}

// The task holds only a weak pointer, so a view released before the delay is not kept alive and
// its frame is skipped.
void SnowView::scheduleFrame(double delay) {
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post(
        [weak] {
            if (auto v = weak.lock()) static_cast<SnowView&>(*v).drawFrame();
        },
        delay);
}

// Flakes are spread over the portrait screen size, not the bounds; drawFrame's relayout moves them
// when the bounds differ. With Ws 320 and n 100, flake i gets x = 380*i/100 - 60: flake 0 at -60,
// flake 99 at 316, and y starts above the top edge.
void SnowView::initializeViews() {
    const Size screen = Screen::portraitSize();
    const int Ws = static_cast<int>(screen.width);
    const int Hs = static_cast<int>(screen.height);
    const int n = snowflakeCount_;
    // Calling again replaces the old flakes, removing them from the view first.
    for (const auto& flake : snowflakes_) flake->removeFromSuperview();
    snowflakes_.clear();
    // A negative count reserves nothing and makes no flakes.
    snowflakes_.reserve(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        const int r1 = Random::next();
        const int s = 10 + r1 % 10;
        auto flake = std::make_shared<Snowflake>(Image::named("snowflake" + std::to_string(i % 5 + 1)));
        const int r2 = Random::next();
        // Hs > 0 keeps the modulo from dividing by zero.
        const int y = -s - (Hs > 0 ? r2 % Hs : 0);
        flake->setFrame(Rect((Ws + kLeftMargin) * i / n - kLeftMargin, y, s, s));
        flake->setDx(0);
        flake->setDy(0);
        addSubview(flake);
        snowflakes_.push_back(flake);
    }
    lastSize_ = {static_cast<double>(Ws), static_cast<double>(Hs)};
    initialized_ = true;
    // A hidden frame state is applied again to snowframe_'s alpha.
    if (!isFrameVisible_) setFrameVisible(false);
}

// minimized_ makes the halving happen once on dropping to kSmallSide or below, and the doubling
// once on rising above it; a halved side of 19 becomes 9.5 and rounds back to 19.
void SnowView::relayout(double W, double H) {
    const int n = static_cast<int>(snowflakes_.size());
    if (W <= kSmallSide || H <= kSmallSide) {
        if (!minimized_) {
            for (const auto& f : snowflakes_) {
                Rect r = f->frame();
                f->setFrame(Rect(r.x(), r.y(), r.width() / 2, r.height() / 2));
            }
            minimized_ = true;
        }
    } else if (minimized_) {
        for (const auto& f : snowflakes_) {
            Rect r = f->frame();
            f->setFrame(Rect(r.x(), r.y(), roundHalfAway(r.width() * 2), roundHalfAway(r.height() * 2)));
        }
        minimized_ = false;
    }
    // A view under 4 points high has no bands to spread over: the flakes go to the top.
    const int band = static_cast<int>(H / 4);
    for (int i = 0; i < n; ++i) {
        const auto& f = snowflakes_[i];
        Rect r = f->frame();
        const double x = (W + kLeftMargin) * i / n - kLeftMargin;
        // Each flake keeps its old y modulo one band and moves to band i % 4: with H 400, band
        // 100, y 250 and i 6, it goes to 50 + 200 = 250.
        const double y = band > 0 ? roundHalfAway(static_cast<int>(r.y()) % band + (H / 4) * (i % 4)) : 0;
        f->setFrame(Rect(x, y, r.width(), r.height()));
    }
    if (snowframe_) snowframe_->setFrame(Rect(0, 0, W, H));
    // Recording the size stops drawFrame from laying out again on every frame.
    lastSize_ = {W, H};
}

void SnowView::drawFrame() {
    // A view in use ends the loop, because no next frame is scheduled.
    if (inUse()) return;
    const double W = bounds().width();
    const double H = bounds().height();
    if (paused() || (W == 0 && H == 0)) {
        scheduleFrame(kPollDelay);
        return;
    }
    if (!initialized_) initializeViews();
    if (W != lastSize_.width || H != lastSize_.height) relayout(W, H);

    const int n = static_cast<int>(snowflakes_.size());
    const int a = animationFrame_;
    const int step = a % 3;
    for (int i = 0; i < n; ++i) {
        Snowflake& f = *snowflakes_[i];
        const Rect r = f.frame();
        const double w = r.width();
        const double h = r.height();
        if (step == 0) {
            int dx = Random::next() % 5;
            // Drift is leftward when (a/3) % (i+2) < i/2; flakes 0 and 1 never drift left, since
            // i/2 is 0 for them.
            if ((a / 3) % (i + 2) < i / 2) dx = -dx;
            f.setDx(dx);
            // A speed_ of zero or less gives a fall of 1 and avoids a modulo by zero.
            f.setDy(1 + (speed_ > 0 ? Random::next() % speed_ : 0));
        }
        double x = r.x();
        // This uses integer division: with dy 5, step 1 adds 1 and step 2 adds 3, both from the
        // frame's current y.
        double y = r.y() + (f.dy() * step) / 3;
        // A flake past the bottom restarts at the top at W*i/n; otherwise it wraps sideways, going
        // past the right edge to 0 and past the left edge to W - w.
        if (y > H - h) {
            x = roundHalfAway(W * i / n);
            y = 0;
        } else {
            x += (f.dx() * step) / 3;
            if (x > W - w)
                x = 0;
            else if (x < 0)
                x = W - w;
        }
        f.setFrame(Rect(x, y, w, h));
    }
    ++animationFrame_;
    // An fps_ of 30 gives 1/30 second; zero or less falls back to kPollDelay.
    scheduleFrame(fps_ > 0 ? 1.0 / fps_ : kPollDelay);
}

// Frames are in the last laid-out size, and sx and sy scale them to rect with y measured from
// rect's bottom: a flake at y 0 with height 10, laid out in an H of 400 and drawn into an 800-high
// rect, lands at 800 - 0 - 20 = 780.
void SnowView::drawToContext(DrawingContext& context, const Rect& rect) {
    if (snowframe_ && snowframe_->image()) context.drawImage(snowframe_->image(), rect);
    // With no layout yet there is nothing to scale from, and this also avoids dividing by zero.
    if (lastSize_.width == 0 || lastSize_.height == 0) return;
    const double sx = rect.width() / lastSize_.width;
    const double sy = rect.height() / lastSize_.height;
    for (const auto& f : snowflakes_) {
        if (!f->image()) continue;
        const Rect r = f->frame();
        context.drawImage(f->image(),
                          Rect(sx * r.x(), rect.height() - sy * r.y() - sy * r.height(), sx * r.width(), sy * r.height()));
    }
}

// The flag is kept even without snowframe_, so initializeViews can apply it later.
void SnowView::setFrameVisible(bool visible) {
    isFrameVisible_ = visible;
    if (snowframe_) snowframe_->setAlpha(visible ? 1.0 : 0.0);
}
