#pragma once
// The main thread's run loop: delayed performs, timers and calls from other threads. It reads the
// process-wide Clock, so under a VirtualClock the whole interface runs in virtual time.
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TaskId = uint64_t;

    // The loop of the main thread (the thread that first asked for it, or markMainThread()).
    static RunLoop& main();
    static bool isMainThread();
    // Makes the calling thread the main thread (the application and tests call this at start).
    static void markMainThread();
    // For state that only the main thread touches and so carries no lock: debug builds stop here
    // when another thread reaches it.
    static void assertMainThread() { assert(isMainThread()); }

    // Runs `fn` on the main thread `delay` seconds from now. A delay of 0 runs it on the next pass,
    // after the work of the current pass; equal due times run first in, first out. Thread-safe.
    TaskId post(Task fn, double delay = 0.0);
    // A repeating timer; the first call comes `interval` seconds from now.
    TaskId scheduleTimer(double interval, Task fn);
    // Drops a pending task or timer; true when it was still pending.
    bool cancel(TaskId id);

    // Runs `fn` on the main thread and returns when it has run (directly when already there).
    void runOnMainAndWait(const Task& fn);

    // One pass: runs every task that was due when the pass started. Returns how many ran.
    int runOnce();
    // Passes until nothing more is due at the current time (bounded, so a task that keeps
    // reposting itself with delay 0 cannot hang the caller).
    int runUntilIdle(int maxPasses = 1000);
    // Headless: advances the installed VirtualClock by `seconds` in steps from due time to due
    // time and runs everything that comes due. With a real clock it runs in real time instead.
    // Either way it returns early once the program is asked to stop (StopRequest.h).
    void runFor(double seconds);
    // Runs passes until `done()` holds or `realTimeout` real seconds have gone (waiting for work
    // from other threads in between). Returns done().
    bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0);

    // The due time of the next task (Clock time), or a negative value when none is pending.
    double nextDueTime() const;
    int pendingCount() const;
    // Waits in real time until work is posted or `seconds` pass.
    void waitForWork(double seconds);
    // Drops every pending task (tests and shut-down).
    void clear();

private:
    struct Entry {
        Task fn;
        double interval = 0;  // > 0 for a repeating timer
        TaskId id = 0;
    };
    // Key: (due time, sequence number) keeps equal due times first in, first out.
    using Key = std::pair<double, uint64_t>;

    TaskId insert(Task fn, double delay, double interval);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Entry> tasks_;
    std::map<TaskId, Key> index_;
    uint64_t sequence_ = 0;
    TaskId nextId_ = 1;
};

}  // namespace platform
