/*
 * Tests startThread, waitForThreads and runningThreads: the wait sees every started worker finish,
 * and a refused start reports false and never runs its work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/foundation/Thread.h"

TEST(Thread, WaitForThreadsSeesEveryStartedThreadFinish) {
    std::atomic<int> done{0};
    auto token = std::make_shared<int>(1);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(platform::startThread([&done, token] { done.fetch_add(1); }, "worker"));
    }
    token.reset();
    ASSERT_TRUE(platform::waitForThreads(10));
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(platform::runningThreads(), 0);
}

TEST(Thread, RefusedStartIsReportedAndNeverRunsTheWork) {
    std::atomic<int> ran{0};
    // Only the next start is refused; the one after it goes through.
    platform::failNextThreadStarts(1);
    EXPECT_FALSE(platform::startThread([&ran] { ran.fetch_add(1); }, "refused"));
    EXPECT_EQ(platform::runningThreads(), 0);
    EXPECT_TRUE(platform::startThread([&ran] { ran.fetch_add(1); }, "accepted"));
    ASSERT_TRUE(platform::waitForThreads(10));
    EXPECT_EQ(ran.load(), 1);
}
