/*
 * Tests the main RunLoop under a virtual clock: the order of posted work, delayed tasks and
 * repeating timers, stop requests, and work handed to the main thread from another. The fixture
 * marks this thread as main and clears the main queue before and after each test, so no task of
 * one test runs in the next. Delayed tasks wait until the clock is advanced, by the test or by
 * runFor.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopRequest.h"
#include "platform/foundation/Thread.h"

using namespace platform;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
    }
    void TearDown() override { RunLoop::main().clear(); }
    ScopedVirtualClock clock;
    RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, ZeroDelayRunsOnTheNextPassAfterTheCurrentWork) {
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("a");
        loop.post([&] { order.push_back("inner"); });
    });
    loop.post([&] { order.push_back("b"); });
    // runOnce runs only the tasks queued when its pass began and returns their count: a and b give
    // 2, while inner, posted by a, waits for the next pass.
    EXPECT_EQ(loop.runOnce(), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    loop.runOnce();
    EXPECT_EQ(order.back(), "inner");
}

TEST_F(RunLoopTest, EqualDueTimesRunFirstInFirstOutAndDelaysWaitForTheClock) {
    std::vector<int> order;
    loop.post([&] { order.push_back(3); }, 0.5);
    loop.post([&] { order.push_back(1); }, 0.1);
    loop.post([&] { order.push_back(2); }, 0.1);
    // runUntilIdle does not advance the clock, so none of the delayed tasks is due yet.
    loop.runUntilIdle();
    EXPECT_TRUE(order.empty());
    clock->advance(0.1);
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // runFor moves the clock on to 0.5, where task 3 is due.
    loop.runFor(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, RunForAdvancesVirtualTimeToEachTaskAndTimersRepeat) {
    std::vector<double> seen;
    double start = clock->now();
    // The timer repeats every 1.0 until cancelled; the posted task stores its time negated so it
    // can be told apart from the ticks.
    auto id = loop.scheduleTimer(1.0, [&] { seen.push_back(clock->now() - start); });
    loop.post([&] { seen.push_back(-(clock->now() - start)); }, 2.5);
    loop.runFor(3.0);
    // Over 3.0: ticks at 1.0 and 2.0, the task at 2.5, a tick at 3.0, and the clock ends exactly
    // at the bound.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_DOUBLE_EQ(seen[0], 1.0);
    EXPECT_DOUBLE_EQ(seen[1], 2.0);
    EXPECT_DOUBLE_EQ(seen[2], -2.5);
    EXPECT_DOUBLE_EQ(seen[3], 3.0);
    EXPECT_DOUBLE_EQ(clock->now() - start, 3.0);
    EXPECT_TRUE(loop.cancel(id));
    loop.runFor(5.0);
    EXPECT_EQ(seen.size(), 4u);
}

// A stop asked for while the loop runs (a signal's handler does the same) ends runFor at once and
// wakes every wait that polls the stop's descriptor, until the request is forgotten.
TEST_F(RunLoopTest, AStopRequestEndsRunForAndWakesWhoeverPolls) {
    auto readable = [] {
        pollfd p{stopDescriptor(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    clearStopRequest();
    EXPECT_FALSE(readable());
    const double start = clock->now();
    int ticks = 0;
    auto id = loop.scheduleTimer(1.0, [&] { ++ticks; });
    loop.post([] { requestStop(SIGTERM); }, 2.5);
    // 1e6 is only an upper bound: the stop posted for 2.5 ends the run there, after the ticks at
    // 1.0 and 2.0.
    loop.runFor(1e6);
    EXPECT_DOUBLE_EQ(clock->now() - start, 2.5);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(stopRequested());
    EXPECT_EQ(stopSignal(), SIGTERM);
    requestStop(SIGHUP);  // the first request is the one reported
    EXPECT_EQ(stopSignal(), SIGTERM);
    EXPECT_TRUE(readable());
    clearStopRequest();
    EXPECT_FALSE(stopRequested());
    EXPECT_FALSE(readable());
    // With the request cleared runFor works again: from 2.5 to 3.5 the timer ticks once more, at
    // 3.0.
    loop.runFor(1.0);
    EXPECT_EQ(ticks, 3);
    loop.cancel(id);
}

TEST_F(RunLoopTest, SelfRepostingWorkCannotHangRunFor) {
    int count = 0;
    std::function<void()> again = [&] {
        ++count;
        // `again` captures itself by reference, so the queue always holds a copy that refers to
        // this local; clear() drops it before the local goes.
        loop.post(again);
    };
    loop.post(again);
    loop.runFor(0.01);
    EXPECT_GT(count, 0);
    loop.clear();
}

// State without a lock of its own, kept to the main thread, says so by this check.
TEST_F(RunLoopTest, MainThreadOnlyStateStopsAnotherThreadInDebugBuilds) {
    RunLoop::assertMainThread();
    // EXPECT_DEBUG_DEATH only checks the death in debug builds; the threadsafe style runs the
    // death statement in a newly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(std::thread([] { RunLoop::assertMainThread(); }).join(), "isMainThread");
}

TEST_F(RunLoopTest, RunOnMainAndWaitFromAnotherThreadRunsOnMain) {
    std::atomic<bool> ranOnMain{false}, returned{false};
    EXPECT_TRUE(RunLoop::isMainThread());
    ASSERT_TRUE(startThread([&] {
        // This blocks the worker until the main thread runs the task; runUntil below keeps the
        // main loop running so it can.
        RunLoop::main().runOnMainAndWait([&] { ranOnMain = RunLoop::isMainThread(); });
        returned = true;
    }));
    EXPECT_TRUE(loop.runUntil([&] { return returned.load(); }, 10.0));
    EXPECT_TRUE(ranOnMain);
    // Joins the worker before the atomics it refers to go out of scope.
    waitForThreads();
    // Directly when already on the main thread.
    bool direct = false;
    loop.runOnMainAndWait([&] { direct = true; });
    EXPECT_TRUE(direct);
}
