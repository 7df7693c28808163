#pragma once
// A bound on the log lines that someone outside the program can cause at will (the other device of
// a match, by what it sends). While a LimitedLogScope holds a limiter on a thread, every line that
// thread logs goes through it: in each second at most kLinesPerSecond lines and kBytesPerSecond
// bytes are written (the first line of a second always is, so one long line is never lost), and
// the number held back is logged once that second is over, in one line.
//
// The one line that says why what a limiter bounds has ended (a match) is written whatever the
// limiter holds (LogEnding), so the reason is never among the lines held back.
//
// Thread-safe: one limiter may serve several threads. Time is platform::Clock's.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class LogLimiter : public std::enable_shared_from_this<LogLimiter> {
public:
    static constexpr int kLinesPerSecond = 100;
    static constexpr size_t kBytesPerSecond = 64 * 1024;

    // `subject` says whose lines they are in the count's line ("the opponent").
    explicit LogLimiter(std::string subject);
    // Lines held back and not yet reported are reported now.
    ~LogLimiter();
    LogLimiter(const LogLimiter&) = delete;
    LogLimiter& operator=(const LogLimiter&) = delete;

    // Whether a line of `bytes` bytes may be written now; a line held back is counted.
    bool admit(size_t bytes);
    // Whether the line saying why what this limiter bounds has ended may be written now: the first
    // one always is, whatever this second's budget holds; any later one is an ordinary line.
    bool admitEnding(size_t bytes);
    // Reports the lines held back in a second that is over; the main loop calls it when the
    // second of the first line held back ends, so the count comes even when no line follows.
    void flush();

private:
    // The line reporting `count` lines held back.
    std::string countLine(size_t count) const;

    const std::string subject_;
    std::mutex mutex_;
    double windowStart_ = -1e18;
    int lines_ = 0;
    size_t bytes_ = 0;
    size_t dropped_ = 0;
    bool endingWritten_ = false;
};

// Logs `text`, the line that says why what `limiter` bounds has ended, through
// LogLimiter::admitEnding; without a limiter it is written as it stands.
void LogEnding(const std::shared_ptr<LogLimiter>& limiter, std::string_view text);

// While it lives, the log lines of the constructing thread go through `limiter` (none: no bound).
// Scopes nest; the innermost one counts.
class LimitedLogScope {
public:
    explicit LimitedLogScope(std::shared_ptr<LogLimiter> limiter);
    ~LimitedLogScope();
    LimitedLogScope(const LimitedLogScope&) = delete;
    LimitedLogScope& operator=(const LimitedLogScope&) = delete;

    // The limiter of the calling thread, or none.
    static LogLimiter* current();

private:
    std::shared_ptr<LogLimiter> limiter_;
    LogLimiter* previous_;
};

}  // namespace platform
