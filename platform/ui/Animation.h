#pragma once
// View animations: inside `animate`'s block every animatable setter (centre, bounds, frame,
// alpha, transform) changes the model value at once and records a tween from the value on screen
// to the new one; only the drawing follows the tween. The completion always runs on the main run
// loop with a finished flag (duration 0: on the next pass).
#include <functional>
#include <memory>

namespace platform {

enum AnimationOptions : int {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionCurveEaseInOut = 0,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

struct AnimationGroup {
    double start = 0;
    double duration = 0;
    int options = 0;
    bool allowUserInteraction() const { return options & AnimationOptionAllowUserInteraction; }
    // Eased progress from 0 to 1 at time `now`.
    double progress(double now) const;
    bool active(double now) const { return now < start + duration; }
};

class Animation {
public:
    // Runs `animations` now and tweens the changes it makes over `duration` seconds after `delay`.
    static void animate(double duration, double delay, int options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {}) {
        animate(duration, 0, 0, animations, std::move(completion));
    }
    // The group being recorded (inside an animation block), else null.
    static std::shared_ptr<AnimationGroup> current();
    // Runs `changes` with tweens switched off (inside an animation block too).
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Clock time at which the last of the tweens started so far ends (0 before the first): the
    // window draws frames until then and rests while nothing moves.
    static double animatingUntil();
};

}  // namespace platform
