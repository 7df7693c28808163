#pragma once
// Background work is one thread per request. Threads are started here so tests (and shut-down)
// can wait until every one of them has finished.
#include <functional>
#include <string>

namespace platform {

// Starts `work` on a new detached thread. False when the system refuses a thread (thread or
// process limits): the failure is logged, `work` never runs, and the caller decides what to do
// instead. A game must not end because one more thread could not be had.
[[nodiscard]] bool startThread(std::function<void()> work, std::string name = {});

// Number of threads started through startThread that have not finished yet.
int runningThreads();

// Waits until no started thread is running; false when `timeoutSeconds` (real time) ran out.
bool waitForThreads(double timeoutSeconds = 30.0);

// Test hook: the next `count` calls of startThread fail as if the system had refused them.
void failNextThreadStarts(int count);

}  // namespace platform
