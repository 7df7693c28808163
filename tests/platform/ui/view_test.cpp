/*
 * Checks the view tree: how frame, bounds and center follow a rotation, which view a hit test
 * returns, how animations split the model value from the drawn one and finish on the main run
 * loop, and how taps and tree moves behave. Each test starts and ends with an empty main run loop,
 * so work queued by one test never fires in the next. With the scoped clock in place, runFor steps
 * time exactly, which the tween checks rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A View subclass used as a child in hit tests; it inherits View's constructors, so it can be
// placed with a frame.
class Recorder : public View {
public:
    using View::View;
    void touchesBegan(Point) override { ++began; }
    int began = 0;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
    }
    void TearDown() override { RunLoop::main().clear(); }
    ScopedVirtualClock clock;
};

// Setting a frame under a quarter turn stores bounds of the exchanged size. For {14, 0, 52, 320}
// the bounds become 320 x 52 and the center is (14 + 52/2, 0 + 320/2) = (40, 160).
TEST_F(ViewTest, FrameUnderAQuarterTurnExchangesTheBoundsSize) {
    View v;
    v.setTransform(AffineTransform::rotation(-M_PI / 2));
    v.setFrame({14, 0, 52, 320});
    EXPECT_TRUE(nearlyEqual(v.frame(), Rect(14, 0, 52, 320)));
    EXPECT_DOUBLE_EQ(v.bounds().width(), 320);
    EXPECT_DOUBLE_EQ(v.bounds().height(), 52);
    EXPECT_DOUBLE_EQ(v.center().x, 40);
    EXPECT_DOUBLE_EQ(v.center().y, 160);
    // A half turn keeps the size.
    View h;
    h.setTransform(AffineTransform::rotation(M_PI));
    h.setFrame({10, 20, 30, 40});
    EXPECT_TRUE(nearlyEqual(h.frame(), Rect(10, 20, 30, 40)));
    EXPECT_DOUBLE_EQ(h.bounds().width(), 30);
}

TEST_F(ViewTest, HitTestingSkipsHiddenFaintAndNonInteractiveSubtreesAndPrefersTheLastSibling) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<Recorder>(Rect(0, 0, 50, 50));
    auto b = std::make_shared<Recorder>(Rect(0, 0, 50, 50));
    root->addSubview(a);
    root->addSubview(b);
    // Both children cover (10, 10); b was added last, so it lies on top and wins.
    EXPECT_EQ(root->hitTest({10, 10}), b.get());
    b->setHidden(true);
    EXPECT_EQ(root->hitTest({10, 10}), a.get());
    b->setHidden(false);
    // An alpha this small makes b skipped just as hiding it does.
    b->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({10, 10}), a.get());
    b->setAlpha(1);
    b->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({10, 10}), a.get());
    // (80, 80) lies outside both 50 x 50 children, so the root itself answers.
    EXPECT_EQ(root->hitTest({80, 80}), root.get());
    // Image views and labels take no touches unless told.
    auto image = std::make_shared<ImageView>(Rect(60, 60, 30, 30));
    root->addSubview(image);
    EXPECT_EQ(root->hitTest({70, 70}), root.get());
    image->setUserInteractionEnabled(true);
    EXPECT_EQ(root->hitTest({70, 70}), image.get());
    EXPECT_FALSE(Label().isUserInteractionEnabled());
}

TEST_F(ViewTest, HitTestingFollowsTransformsOfParents) {
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    auto strip = std::make_shared<View>();
    strip->setTransform(AffineTransform::rotation(-M_PI / 2));
    // The frame spans x 415 to 465 and y 0 to 320, the upright box of the rotated 320 x 50 bounds.
    strip->setFrame({415, 0, 50, 320});  // a 320 x 50 strip turned upright
    auto first = std::make_shared<Recorder>(Rect(0, 0, 50, 50));
    strip->addSubview(first);
    root->addSubview(strip);
    // Turned by -90 degrees, the strip's left end lies at the bottom on screen.
    EXPECT_EQ(root->hitTest({440, 300}), first.get());
    EXPECT_EQ(root->hitTest({440, 20}), strip.get());
    Rect box = first->frameInRoot();
    // The child's 50 x 50 box at the strip's left end maps to the bottom of the strip's frame: y
    // from 320 - 50 = 270.
    EXPECT_TRUE(nearlyEqual(box, Rect(415, 270, 50, 50)));
}

TEST_F(ViewTest, AnimationChangesModelAtOnceTweensTheDrawingAndCompletesOnTheLoop) {
    View v(Rect(0, 0, 10, 10));
    bool finished = false;
    int calls = 0;
    // Duration 2 s, no delay, linear curve; the block sets the new model value and the completion
    // gets whether the animation finished.
    Animation::animate(
        2.0, 0, AnimationOptionCurveLinear, [&] { v.setAlpha(0); },
        [&](bool f) {
            finished = f;
            ++calls;
        });
    EXPECT_EQ(v.alpha(), 0);
    EXPECT_DOUBLE_EQ(v.presentationAlpha(), 1.0);
    EXPECT_TRUE(v.isAnimatingWithoutInteraction());
    RunLoop::main().runFor(1.0);
    // Halfway through a linear tween from 1 to 0: 1 - 0.5 = 0.5.
    EXPECT_NEAR(v.presentationAlpha(), 0.5, 1e-9);
    EXPECT_EQ(calls, 0);
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(v.hasRunningAnimations());
    // Duration 0: no tween, the completion on the next pass.
    calls = 0;
    // The short form with duration 0 applies the change with no tween, so nothing is left running.
    Animation::animate(0, [&] { v.setCenter({50, 50}); }, [&](bool) { ++calls; });
    EXPECT_FALSE(v.hasRunningAnimations());
    EXPECT_EQ(calls, 0);
    RunLoop::main().runOnce();
    EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, AnimatedViewTakesTouchesOnlyWhenTheAnimationAllowsIt) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto v = std::make_shared<Recorder>(Rect(0, 0, 50, 50));
    root->addSubview(v);
    // Options 0 leave interaction off. A center of (26, 26) gives a frame from 1 to 51, which
    // still covers (10, 10), so the miss comes from the running animation and not from the
    // position.
    Animation::animate(1.0, 0, 0, [&] { v->setCenter({26, 26}); });
    EXPECT_EQ(root->hitTest({10, 10}), root.get());
    Animation::animate(1.0, 0, AnimationOptionAllowUserInteraction, [&] { v->setCenter({25, 25}); });
    EXPECT_EQ(root->hitTest({10, 10}), v.get());
    // Lets both animations end before TearDown clears the loop.
    RunLoop::main().runFor(1.0);
}

TEST_F(ViewTest, WindowTapReachesButtonActionOnlyWhenReleasedInside) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto button = std::make_shared<Button>(Rect(10, 10, 50, 50));
    int taps = 0;
    button->addTarget([&] { ++taps; }, ControlEventTouchUpInside);
    window->addSubview(button);
    window->tap({30, 30});
    EXPECT_EQ(taps, 1);
    window->touchDown({30, 30});
    // The release at (200, 200) lies outside the button's 10 to 60 box, so no touch-up-inside
    // action fires.
    window->touchUp({200, 200});
    EXPECT_EQ(taps, 1);
    button->setHidden(true);
    window->tap({30, 30});
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewTest, TreeOperationsKeepOrderAndFindViewsByTestId) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    a->setTestId("a");
    c->setTestId("c");
    root->addSubview(a);
    root->addSubview(b);
    b->addSubview(c);
    // Moves a to the end of the subview list, the front of the drawing order.
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(root->subviews().back(), a);
    // The search reaches c through b, not only direct children.
    EXPECT_EQ(root->viewWithTestId("c"), c.get());
    c->removeFromSuperview();
    EXPECT_EQ(root->viewWithTestId("c"), nullptr);
    EXPECT_EQ(c->superview(), nullptr);
    // Adding b to a takes it out of root first, so root keeps only a.
    a->addSubview(b);  // moving re-parents
    EXPECT_EQ(root->subviews().size(), 1u);
    EXPECT_EQ(b->superview(), a.get());
}

}  // namespace
