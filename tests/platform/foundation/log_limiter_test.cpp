// The bound on log lines that someone outside causes: lines and bytes a second, the count of the
// rest once the second is over, and only on threads that hold the limiter.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;

// This thread's main loop, where held-back counts are reported, in virtual time.
struct VirtualMainLoop {
    VirtualMainLoop() { RunLoop::markMainThread(); }
    ~VirtualMainLoop() { RunLoop::main().clear(); }
    ScopedVirtualClock clock;
};

TEST(LogLimiter, LinesAndBytesASecondThenOneCountLine) {
    VirtualMainLoop loop;
    struct Row {
        const char* name;
        size_t lineBytes;
        size_t written;  // of 300 lines within one second
    };
    const Row rows[] = {
        {"short lines: the line bound", 10, LogLimiter::kLinesPerSecond},
        {"long lines: the byte bound", 10 * 1024, LogLimiter::kBytesPerSecond / (10 * 1024)},
        {"one line longer than the byte bound is still written", 200 * 1024, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto own = std::make_shared<LogLimiter>("the test");
        LogCapture log;
        {
            const LimitedLogScope scope(own);
            for (int i = 0; i < 300; ++i) Log(std::string(r.lineBytes, 'x'));
        }
        Log("not limited");
        EXPECT_EQ(log.lines().size(), r.written + 1);
        RunLoop::main().runFor(1.0);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), r.written + 2);
        EXPECT_EQ(lines.back(), std::to_string(300 - r.written) + " log lines caused by the test dropped");
        RunLoop::main().runFor(5.0);
        EXPECT_EQ(log.lines().size(), r.written + 2) << "one count line per second with lines held back";
    }
}

TEST(LogLimiter, ScopeHoldsOnlyItsThreadAndCountIsNotLost) {
    VirtualMainLoop loop;
    auto limiter = std::make_shared<LogLimiter>("the test");
    LogCapture log;
    {
        const LimitedLogScope scope(limiter);
        for (int i = 0; i < LogLimiter::kLinesPerSecond + 5; ++i) Log("limited");
        std::thread([] {
            for (int i = 0; i < 3; ++i) Log("other thread");
        }).join();
    }
    EXPECT_EQ(log.lines().size(), static_cast<size_t>(LogLimiter::kLinesPerSecond) + 3);
    // The next line after the second reports the count first, even before the main loop does.
    loop.clock->advance(1.5);
    {
        const LimitedLogScope scope(limiter);
        Log("again");
    }
    auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "5 log lines caused by the test dropped");
    EXPECT_EQ(lines.back(), "again");
    // Lines held back when the limiter goes are reported then.
    {
        const LimitedLogScope scope(limiter);
        for (int i = 0; i < LogLimiter::kLinesPerSecond + 2; ++i) Log("limited");
    }
    limiter.reset();
    EXPECT_EQ(log.lines().back(), "3 log lines caused by the test dropped");
}

TEST(LogLimiter, LineThatSaysWhyItEndedGetsThroughOncePerLimiter) {
    VirtualMainLoop loop;
    auto limiter = std::make_shared<LogLimiter>("the test");
    LogCapture log;
    {
        const LimitedLogScope scope(limiter);
        Log(std::string(LogLimiter::kBytesPerSecond, 'x'));  // the whole second's budget
        Log("held back");
        LogEnding(limiter, "ended");
        LogEnding(limiter, "ended again");
    }
    LogEnding(nullptr, "without a limiter");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "ended");
    EXPECT_EQ(lines[2], "without a limiter");
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(log.lines().back(), "2 log lines caused by the test dropped");
}
