/*
 * Counts started threads in a tracker shared by the whole process. startThread raises the count
 * before the thread exists, and each thread lowers it and notifies only after dropping its work. A
 * start that fails lowers the count again itself. The injected-failure counter lets tests refuse
 * starts without asking the system.
 */
#include "platform/foundation/Thread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/Log.h"

namespace platform {
namespace {
struct Tracker {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    int failuresToInject = 0;
};
Tracker& tracker() {
    static Tracker* t = new Tracker;  // never destroyed: detached threads may outlive main()
    return *t;
}
}  // namespace

bool startThread(std::function<void()> work, std::string name) {
    auto& t = tracker();
    {
        std::lock_guard lock(t.mutex);
        if (t.failuresToInject > 0) {
            --t.failuresToInject;
            Log("Background thread " + name + " cannot be started: injected failure");
            return false;
        }
        // Counted before the thread starts, so a wait that begins right after startThread cannot
        // see zero too early.
        ++t.running;
    }
    const std::string label = name;  // the thread's copy is moved away before a refusal is known
    try {
        std::thread([work = std::move(work), name = std::move(name)]() mutable {
            try {
                work();
            } catch (const std::exception& e) {
                Log("Background thread " + name + " failed: " + e.what());
            }
            work = nullptr;  // release what the work captured before reporting the thread finished
            auto& t = tracker();
            std::lock_guard lock(t.mutex);
            --t.running;
            t.idle.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        Log("Background thread " + label + " cannot be started: " + e.what());
        std::lock_guard lock(t.mutex);
        --t.running;
        t.idle.notify_all();
        return false;
    }
    return true;
}

void failNextThreadStarts(int count) {
    auto& t = tracker();
    std::lock_guard lock(t.mutex);
    // Replaces any count still pending rather than adding to it.
    t.failuresToInject = count;
}

int runningThreads() {
    auto& t = tracker();
    std::lock_guard lock(t.mutex);
    return t.running;
}

bool waitForThreads(double timeoutSeconds) {
    auto& t = tracker();
    std::unique_lock lock(t.mutex);
    // On timeout, wait_for returns the predicate's value, so the result is false only while
    // threads remain.
    return t.idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return t.running == 0; });
}

}  // namespace platform
