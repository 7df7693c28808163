#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

using namespace platform;

// The window draws frames only while a tween runs (and on events and tasks), so the end of the
// last tween must be known, delays and tweens without a completion included; an instant change
// must not keep the window drawing.
TEST(AnimationTest, AnimatingUntilCoversTheLastTweenWithItsDelay) {
    RunLoop::markMainThread();
    ScopedVirtualClock clock;
    clock->advance(1e6);  // past any tween of another test in this process
    const double now = Clock::current()->now();
    View v(Rect{0, 0, 10, 10});

    Animation::animate(0, [&] { v.setCenter({20, 20}); });
    EXPECT_LT(Animation::animatingUntil(), now);

    Animation::animate(0.4, 0.2, 0, [&] { v.setCenter({30, 30}); });
    EXPECT_DOUBLE_EQ(Animation::animatingUntil(), now + 0.6);

    Animation::animate(0.2, [&] { v.setAlpha(0.5); });  // ends earlier: the later end stays
    EXPECT_DOUBLE_EQ(Animation::animatingUntil(), now + 0.6);

    clock->advance(0.5);
    Animation::animate(0.4, [&] { v.setAlpha(1); });
    EXPECT_DOUBLE_EQ(Animation::animatingUntil(), now + 0.9);
    RunLoop::main().clear();
}
