/*
 * Records animation groups and tracks when the last tween ends. animate sets a thread-local
 * current group while the caller's block runs, so setters inside it find the group through
 * current(). Afterwards it restores the previous group, so nested blocks unwind correctly. End
 * times go into a shared atomic that animatingUntil reads.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {
thread_local std::shared_ptr<AnimationGroup> gCurrent;
std::atomic<double> gAnimatingUntil{0};

// The compare-exchange loop only ever raises the stored end, so calls from several threads keep
// the latest one.
void extendAnimatingUntil(double end) {
    double seen = gAnimatingUntil.load();
    while (seen < end && !gAnimatingUntil.compare_exchange_weak(seen, end)) {
    }
}
}

double AnimationGroup::progress(double now) const {
    // A zero duration, or any time at or past the end, gives 1.
    if (duration <= 0 || now >= start + duration) return 1.0;
    if (now <= start) return 0.0;
    double t = (now - start) / duration;
    // Bits 16 and 17 pick the curve. Zero (EaseInOut) falls to the default smoothstep, so t = 0.25
    // gives 0.15625.
    switch (options & (3 << 16)) {
        case AnimationOptionCurveLinear: return t;
        case AnimationOptionCurveEaseIn: return t * t;
        case AnimationOptionCurveEaseOut: return 1 - (1 - t) * (1 - t);
        default: return t * t * (3 - 2 * t);
    }
}

void Animation::animate(double duration, double delay, int options, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
    if (duration < 0 || std::isnan(duration)) duration = 0;
    if (delay < 0 || std::isnan(delay)) delay = 0;
    auto group = std::make_shared<AnimationGroup>();
    group->start = Clock::current()->now() + delay;
    group->duration = duration;
    group->options = options;
    if (duration > 0) extendAnimatingUntil(group->start + duration);
    auto previous = gCurrent;
    // A zero duration records no group, so changes in the block apply without tweens.
    gCurrent = duration > 0 ? group : nullptr;
    if (animations) animations();
    gCurrent = previous;
    // The completion fires after delay + duration and is always passed true.
    if (completion)
        RunLoop::main().post([completion = std::move(completion)] { completion(true); }, delay + duration);
}

std::shared_ptr<AnimationGroup> Animation::current() { return gCurrent; }

double Animation::animatingUntil() { return gAnimatingUntil.load(); }

void Animation::performWithoutAnimation(const std::function<void()>& changes) {
    auto previous = gCurrent;
    gCurrent = nullptr;
    changes();
    gCurrent = previous;
}

}  // namespace platform
