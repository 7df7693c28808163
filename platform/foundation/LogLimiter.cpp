/*
 * Counts the lines and bytes a limiter lets through in one-second windows of Clock time, all under
 * one mutex. When admit finds the old window over, it opens a new one and reports the old window's
 * held-back count. The first line held back in a window posts a flush to the main run loop for
 * that window's end, so the count is written even when no line follows. Report lines are written
 * through WriteLogLine after the lock is released.
 */
#include "platform/foundation/LogLimiter.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// Writes a line past every limiter (Log.cpp).
void WriteLogLine(const std::string& line);

namespace {
thread_local LogLimiter* tLimiter = nullptr;
constexpr double kWindow = 1.0;
}  // namespace

LogLimiter::LogLimiter(std::string subject) : subject_(std::move(subject)) {}

LogLimiter::~LogLimiter() {
    if (dropped_ > 0) WriteLogLine(countLine(dropped_));
}

std::string LogLimiter::countLine(size_t count) const {
    return std::to_string(count) + " log lines caused by " + subject_ + " dropped";
}

bool LogLimiter::admit(size_t bytes) {
    std::string report;
    // Negative means there is no flush to post; only the first line held back in a window sets it.
    double flushDelay = -1;
    bool admitted = false;
    {
        std::lock_guard lock(mutex_);
        const double now = Clock::current()->now();
        if (now >= windowStart_ + kWindow) {
            if (dropped_ > 0) report = countLine(dropped_);
            windowStart_ = now;
            lines_ = 0;
            bytes_ = 0;
            dropped_ = 0;
        }
        // The first line of a window passes whatever its size. With a 65536-byte budget, a
        // 70000-byte first line is admitted, and any second line in that window is held back
        // because 70000 plus its size exceeds the budget.
        admitted = lines_ == 0 || (lines_ < kLinesPerSecond && bytes_ + bytes <= kBytesPerSecond);
        if (admitted) {
            ++lines_;
            bytes_ += bytes;
        } else if (dropped_++ == 0) {
            flushDelay = std::max(0.0, windowStart_ + kWindow - now);
        }
    }
    if (!report.empty()) WriteLogLine(report);
    if (flushDelay >= 0) {
        // The posted task keeps no limiter alive; once the limiter is destroyed, lock() yields
        // nothing and the task does nothing.
        std::weak_ptr<LogLimiter> weak = weak_from_this();
        RunLoop::main().post(
            [weak] {
                if (const auto self = weak.lock()) self->flush();
            },
            flushDelay);
    }
    return admitted;
}

bool LogLimiter::admitEnding(size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Only the first ending line skips the budget check, yet it still counts toward this
        // window, so later lines have less room.
        if (!std::exchange(endingWritten_, true)) {
            ++lines_;
            bytes_ += bytes;
            return true;
        }
    }
    return admit(bytes);
}

void LogLimiter::flush() {
    std::string report;
    {
        std::lock_guard lock(mutex_);
        // A window that admit already reopened has reported and zeroed its count, so a late flush
        // finds nothing to write.
        if (dropped_ == 0 || Clock::current()->now() < windowStart_ + kWindow) return;
        report = countLine(dropped_);
        dropped_ = 0;
    }
    WriteLogLine(report);
}

void LogEnding(const std::shared_ptr<LogLimiter>& limiter, std::string_view text) {
    if (!limiter || limiter->admitEnding(text.size())) WriteLogLine(std::string(text));
}

LimitedLogScope::LimitedLogScope(std::shared_ptr<LogLimiter> limiter)
    : limiter_(std::move(limiter)), previous_(tLimiter) {
    tLimiter = limiter_.get();
}

LimitedLogScope::~LimitedLogScope() { tLimiter = previous_; }

LogLimiter* LimitedLogScope::current() { return tLimiter; }

}  // namespace platform
