/*
 * Drives the thinking strip's dots through callbacks posted to the main run loop and animation
 * completions. startAnimatingInternal places the dots just off the left edge and starts a run; its
 * first frame schedules dots 1 to 5, each 0.4 s apart, and runs dot 0 at once. Each dot passes
 * stages 1 to 3 by animations, then stage 4 waits 1.5 s and restarts at stage 1. animatingCount_
 * counts live chains, and each chain ends when it finds the strip hidden.
 */
#include "screen/ActivityGadget.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

using namespace platform;

std::shared_ptr<ActivityGadget> ActivityGadget::create(const Rect& frame) {
    return std::make_shared<ActivityGadget>(frame);
}

ActivityGadget::ActivityGadget(const Rect& frame) : View(frame) {
    setHidden(true);
    setTestId("activity");
    double side = Screen::isPad() ? 12 : 8;
    auto image = Image::named("Activity.png");
    for (int i = 0; i < 6; ++i) {
        auto dot = std::make_shared<ImageView>(Rect{0, 0, side, side});
        dot->setImage(image);
        items_.push_back(dot);
        addSubview(dot);
    }
}

void ActivityGadget::startAnimating() {
    tryingAnimateON_ = true;
    startAnimatingInternal();
}

// The flag is cleared even when already hidden. Without animation the strip hides at once, and
// every chain ends at its next step.
void ActivityGadget::stopAnimatingAnimated(bool animated) {
    tryingAnimateON_ = false;
    if (isHidden()) return;
    if (!animated) {
        setAlpha(0);
        setHidden(true);
        return;
    }
    std::weak_ptr<ActivityGadget> weak = weakSelf();
    Animation::animate(
        0.5, 0, AnimationOptionCurveEaseInOut | AnimationOptionAllowUserInteraction, [this] { setAlpha(0); },
        [weak](bool) {
            auto g = weak.lock();
            if (!g) return;
            g->setHidden(true);
            // A start that came while the strip faded out (the player answered during the
            // computer's flight) must not leave the next thinking without the strip.
            if (g->tryingAnimateON_) g->startAnimatingInternal();
        });
}

void ActivityGadget::later(double delay, std::optional<std::pair<int, int>> step) {
    std::weak_ptr<ActivityGadget> weak = weakSelf();
    RunLoop::main().post(
        [weak, step] {
            if (auto g = weak.lock()) g->animation2Frame(step);
        },
        delay);
}

void ActivityGadget::startAnimatingInternal() {
    // A new run waits in 0.1 s polls until every chain of the previous run has ended, so two runs
    // never share the dots.
    if (!tryingAnimateON_ || !isHidden()) return;
    if (animatingCount_ >= 1) {
        std::weak_ptr<ActivityGadget> weak = weakSelf();
        RunLoop::main().post(
            [weak] {
                if (auto g = weak.lock()) g->startAnimatingInternal();
            },
            0.1);
        return;
    }
    // All dots share the first dot's width and start one width left of the strip.
    double w = items_.front()->frame().width();
    for (auto& dot : items_) {
        dot->setFrame({-w, 0, w, w});
        dot->setAlpha(restAlpha());
    }
    animationPhase_ = 0;
    setAlpha(1);
    setHidden(false);
    ++animatingCount_;
    later(0.1, std::nullopt);
}

void ActivityGadget::animation2Frame(std::optional<std::pair<int, int>> step) {
    if (isHidden()) {
        --animatingCount_;
        return;
    }
    if (!step) {
        // Dot 1 starts at 0.4 s and dot 5 at 2.0 s; each adds a chain to the count.
        for (int i = 1; i < 6; ++i) {
            ++animatingCount_;
            later(0.4 * i, std::make_pair(i, 1));
        }
        step = std::make_pair(0, 1);
    }
    // Plain copies: clang 14 cannot capture structured bindings in the lambdas below.
    const int i = step->first;
    const int stage = step->second;
    // An index outside the dots ends the chain and still lowers the count.
    if (i < 0 || i >= static_cast<int>(items_.size())) {
        --animatingCount_;
        return;
    }
    auto dot = items_[i];
    Rect f = dot->frame();
    double W = bounds().width(), w = f.width();
    std::weak_ptr<ActivityGadget> weak = weakSelf();
    auto next = [weak, i](int s) {
        return [weak, i, s](bool) {
            if (auto g = weak.lock()) g->animation2Frame(std::make_pair(i, s));
        };
    };
    const int options = AnimationOptionAllowUserInteraction;
    // The middle band is six dot widths wide and centred. With W=320 and w=8, stage 1 reaches
    // x=136, stage 2 drifts to 184 over 1.5 s, and stage 3 exits at 320 at rest alpha.
    switch (stage) {
        case 1:
            Animation::animate(0.5, 0, options | AnimationOptionCurveLinear, [&] {
                dot->setFrame({(W - 6 * w) / 2, f.y(), w, f.height()});
                dot->setAlpha(1);
            }, next(2));
            break;
        case 2:
            Animation::animate(1.5, 0, options | AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState, [&] {
                dot->setFrame({(W + 6 * w) / 2, f.y(), w, f.height()});
                dot->setAlpha(1);
            }, next(3));
            break;
        case 3:
            Animation::animate(0.5, 0, options | AnimationOptionCurveEaseIn | AnimationOptionBeginFromCurrentState, [&] {
                dot->setFrame({W, f.y(), w, f.height()});
                dot->setAlpha(restAlpha());
            }, next(4));
            break;
        default:
            // Back off the left edge, then the dot waits 1.5 s before its next pass.
            dot->setFrame({-w, 0, w, f.height()});
            dot->setAlpha(restAlpha());
            later(1.5, std::make_pair(i, 1));
            break;
    }
}
