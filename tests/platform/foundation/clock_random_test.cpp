/*
 * Checks that a scoped virtual clock either moves time at once on sleep or holds sleepers until
 * advanced, that reseeding Random repeats its sequence and a hook overrides it, and that a log
 * capture sees each line logged.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Random.h"

using namespace platform;

TEST(VirtualClock, AutoAdvanceSleepMovesTimeAtOnce) {
    ScopedVirtualClock clock;
    const double start = Clock::current()->now();
    Clock::current()->sleep(0.7);
    EXPECT_NEAR(Clock::current()->now() - start, 0.7, 1e-9);
    clock->advance(2.0);
    EXPECT_NEAR(Clock::current()->now() - start, 2.7, 1e-9);
}

TEST(VirtualClock, BlockingSleepWaitsForAdvance) {
    ScopedVirtualClock clock;
    clock->setAutoAdvance(false);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Clock::current()->sleep(1.0);
        woke = true;
    });
    // Waits until the sleeper is asleep on the clock, so the advances below cannot come before its
    // sleep starts.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(0.5);
    // Halfway the sleeper is still counted asleep: the clock has not let it go.
    EXPECT_TRUE(clock->waitForSleepers(1, 0.0));
    EXPECT_FALSE(woke);
    clock->advance(0.5);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(Random, SameSeedSameSequenceAndHookOverrides) {
    Random::seed(42);
    int a = Random::next(), b = Random::next();
    Random::seed(42);
    EXPECT_EQ(a, Random::next());
    EXPECT_EQ(b, Random::next());
    Random::setHook([] { return 7; });
    EXPECT_EQ(Random::next(), 7);
    // The hook's 7 is expected to give 3 for a range of 4, as 7 modulo 4 would.
    EXPECT_EQ(Random::uniform(4), 3);
    Random::setHook(nullptr);
    // A zero range yields 0 rather than failing.
    EXPECT_EQ(Random::uniform(0), 0);
}

TEST(Log, CaptureSeesLines) {
    LogCapture capture;
    Log("Judge perform move failed");
    EXPECT_TRUE(capture.contains("perform move"));
    EXPECT_EQ(capture.lines().size(), 1u);
}
