#pragma once
// Background work is one thread per request. Threads are started here so tests (and shut-down)
// can wait until every one of them has finished.
#include <functional>
#include <string>

namespace platform {

void startThread(std::function<void()> work, std::string name = {});

// Number of threads started through startThread that have not finished yet.
int runningThreads();

// Waits until no started thread is running; false when `timeoutSeconds` (real time) ran out.
bool waitForThreads(double timeoutSeconds = 30.0);

}  // namespace platform
