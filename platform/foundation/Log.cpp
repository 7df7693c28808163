/*
 * Log lines go to one process-wide sink, a function set with setLogSink, or to stderr when none is
 * set. Log first asks the current LimitedLogScope's limiter, if any, to admit the text. LogCapture
 * installs a sink that records each line and still prints it, then puts back the previous sink
 * when destroyed.
 */
#include "platform/foundation/Log.h"

#include <cstdio>

#include "platform/foundation/LogLimiter.h"

namespace platform {
namespace {
// Never destroyed: a detached thread may log while the process ends.
std::mutex& sinkMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
LogSink& sink() {
    static LogSink* s = new LogSink;
    return *s;
}
void writeStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
}  // namespace

void WriteLogLine(const std::string& line) {
    LogSink current;
    {
        std::lock_guard lock(sinkMutex());
        // The sink is copied under the lock and called after it is released, so a sink that itself
        // logs or replaces the sink cannot deadlock on this non-recursive mutex.
        current = sink();
    }
    if (current) {
        current(line);
    } else {
        writeStderr(line);
    }
}

void Log(std::string_view text) {
    // A refused line is dropped whole; the limiter is charged by the text's length in bytes.
    if (auto* limiter = LimitedLogScope::current(); limiter && !limiter->admit(text.size())) return;
    WriteLogLine(std::string(text));
}

LogSink setLogSink(LogSink s) {
    std::lock_guard lock(sinkMutex());
    // The sink being replaced is handed back so the caller can restore it later.
    LogSink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([lines = lines_](const std::string& line) {
        {
            std::lock_guard lock(lines->mutex);
            lines->lines.push_back(line);
        }
        writeStderr(line);
    });
}

// Restoring the sink saved at construction lets nested captures unwind in reverse order.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(lines_->mutex);
    for (const auto& l : lines_->lines) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace platform
