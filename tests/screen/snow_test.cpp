// The snow effect: where the flakes start, how they shrink and grow with the view, wrap around the
// sides, start again at the top, and that the frame loop polls while paused and ends when in use.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "screen/SnowView.h"

using namespace platform;

namespace {

class SnowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
        Device::setScreenSize(320, 480);
        // Draws walk a fixed cycle so every run moves the flakes the same way.
        Random::setHook([this] { return static_cast<int>(draws_++ * 7919 % 100003); });
        view_ = SnowView::create(Rect(0, 0, 320, 480));
    }
    void TearDown() override {
        Random::setHook(nullptr);
        view_.reset();
        RunLoop::main().clear();
        Device::reset();
    }
    // The flakes made and laid out, the view running.
    void start() {
        view_->setPaused(false);
        RunLoop::main().runFor(0.11);
        ASSERT_TRUE(view_->initialized());
    }
    Snowflake& flake(int i) { return *view_->snowflakes()[i]; }

    ScopedVirtualClock clock_;
    int draws_ = 0;
    std::shared_ptr<SnowView> view_;
};

TEST_F(SnowTest, FlakesStartAboveTheTopSpreadFromLeftOfTheView) {
    view_->initializeViews();
    ASSERT_EQ(view_->snowflakes().size(), 100u);
    EXPECT_EQ(flake(0).frame().x(), -60);
    EXPECT_EQ(flake(50).frame().x(), 130);
    for (const auto& f : view_->snowflakes()) {
        const Rect r = f->frame();
        EXPECT_LE(r.y() + r.height(), 0);
        EXPECT_GE(r.width(), 10);
        EXPECT_LE(r.width(), 19);
        EXPECT_EQ(r.width(), r.height());
    }
    EXPECT_EQ(view_->subviews().size(), 100u);
    EXPECT_EQ(view_->lastSize(), (Size{320, 480}));
    // Made again, the old flakes leave the view.
    view_->initializeViews();
    EXPECT_EQ(view_->subviews().size(), 100u);
}

TEST_F(SnowTest, PausedViewPollsAndMakesNoFlakesInUseEndsTheLoop) {
    RunLoop::main().runFor(1.0);
    EXPECT_FALSE(view_->initialized());
    EXPECT_EQ(RunLoop::main().pendingCount(), 1);
    start();
    RunLoop::main().runFor(1.0);
    EXPECT_GE(view_->animationFrame(), 29);
    view_->setInUse(true);
    RunLoop::main().runFor(0.1);
    const int frame = view_->animationFrame();
    EXPECT_EQ(RunLoop::main().pendingCount(), 0);
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(view_->animationFrame(), frame);
}

TEST_F(SnowTest, ShrinkingHalvesTheFlakesOnceGrowingRestoresThem) {
    start();
    std::vector<double> sizes;
    for (const auto& f : view_->snowflakes()) sizes.push_back(f->frame().width());
    view_->setFrame(Rect(0, 0, 50, 50));
    view_->drawFrame();
    view_->setFrame(Rect(0, 0, 40, 50));
    view_->drawFrame();
    EXPECT_TRUE(view_->minimized());
    for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(flake(int(i)).frame().width(), sizes[i] / 2) << i;
    view_->setFrame(Rect(0, 0, 320, 480));
    view_->drawFrame();
    EXPECT_FALSE(view_->minimized());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(flake(int(i)).frame().width(), std::lround(sizes[i])) << i;
        EXPECT_EQ(flake(int(i)).frame().height(), std::lround(sizes[i])) << i;
    }
    // A view too low for the bands still draws.
    view_->setFrame(Rect(0, 0, 100, 3));
    view_->drawFrame();
    EXPECT_EQ(view_->lastSize(), (Size{100, 3}));
}

TEST_F(SnowTest, FlakesWrapAroundTheSidesAndStartAgainAtTheTop) {
    start();
    view_->setAnimationFrame(2);  // two thirds of the drift and speed, no new draws
    Snowflake& fall = flake(7);
    fall.setDy(30);
    fall.setDx(0);
    const double h = fall.frame().height();
    fall.setFrame(Rect(100, 480 - h - 5, h, h));
    Snowflake& left = flake(8);
    left.setDx(-4);
    left.setDy(1);
    left.setFrame(Rect(1, 100, 12, 12));
    Snowflake& right = flake(9);
    right.setDx(4);
    right.setDy(1);
    right.setFrame(Rect(320 - 12 - 1, 100, 12, 12));
    view_->drawFrame();
    EXPECT_EQ(fall.frame().x(), std::lround(320.0 * 7 / 100));
    EXPECT_EQ(fall.frame().y(), 0);
    EXPECT_EQ(left.frame().x(), 320 - 12);
    EXPECT_EQ(right.frame().x(), 0);
    EXPECT_EQ(left.frame().y(), 100);  // (1 * 2) div 3 = 0
}

TEST_F(SnowTest, NoFlakeMovesOnEveryThirdFrameButNewDriftIsDrawn) {
    start();
    RunLoop::main().runFor(0.5);
    view_->setAnimationFrame(3);
    std::vector<Rect> before;
    for (const auto& f : view_->snowflakes()) before.push_back(f->frame());
    view_->drawFrame();
    for (size_t i = 0; i < before.size(); ++i) {
        const Rect r = flake(int(i)).frame();
        EXPECT_EQ(r.x(), before[i].x()) << i;
        EXPECT_EQ(r.y(), before[i].y()) << i;
        EXPECT_GE(flake(int(i)).dy(), 1);
        EXPECT_LE(flake(int(i)).dy(), 20);
        EXPECT_LE(std::abs(flake(int(i)).dx()), 4);
    }
}

}  // namespace
