/*
 * Keeps pending tasks in a map ordered by due time and then sequence number, with a second map
 * from id to key so cancel can find an entry. Both maps change only under the mutex, while tasks
 * run outside it, so a task may post, schedule or cancel on the same loop. Each insert bumps the
 * sequence and notifies, which is what waitForWork watches. runUntilIdle, runFor and runUntil are
 * all built on runOnce.
 */
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/StopRequest.h"

namespace platform {

namespace {
std::atomic<std::thread::id> gMainThread{};
std::once_flag gMainOnce;
}  // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    // The first thread to call main(), isMainThread or markMainThread becomes the main thread
    // until markMainThread names another.
    std::call_once(gMainOnce, [] {
        if (gMainThread.load() == std::thread::id{}) gMainThread = std::this_thread::get_id();
    });
    return loop;
}

bool RunLoop::isMainThread() {
    main();
    return gMainThread.load() == std::this_thread::get_id();
}

void RunLoop::markMainThread() {
    main();
    gMainThread = std::this_thread::get_id();
}

RunLoop::TaskId RunLoop::insert(Task fn, double delay, double interval) {
    // Negative and NaN delays become 0; NaN is the only value that is unequal to itself.
    if (delay < 0 || delay != delay) delay = 0;
    double due = Clock::current()->now() + delay;
    std::lock_guard lock(mutex_);
    TaskId id = nextId_++;
    Key key{due, sequence_++};
    tasks_.emplace(key, Entry{std::move(fn), interval, id});
    index_[id] = key;
    wake_.notify_all();
    return id;
}

RunLoop::TaskId RunLoop::post(Task fn, double delay) { return insert(std::move(fn), delay, 0); }

RunLoop::TaskId RunLoop::scheduleTimer(double interval, Task fn) {
    // A zero or negative interval becomes one millisecond, so a rescheduled timer always moves
    // forward in time.
    if (interval <= 0) interval = 1e-3;
    return insert(std::move(fn), interval, interval);
}

bool RunLoop::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    tasks_.erase(it->second);
    index_.erase(it);
    return true;
}

void RunLoop::runOnMainAndWait(const Task& fn) {
    if (isMainThread()) {
        fn();
        return;
    }
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    post([fn, done] {
        fn();
        std::lock_guard lock(done->m);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock lock(done->m);
    done->cv.wait(lock, [&] { return done->done; });
}

int RunLoop::runOnce() {
    double now = Clock::current()->now();
    uint64_t limit;
    {
        std::lock_guard lock(mutex_);
        // Only tasks inserted before the pass began may run in it; timers rescheduled below get
        // later sequence numbers and wait for the next pass.
        limit = sequence_;
    }
    int ran = 0;
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            auto it = tasks_.begin();
            // Entries posted during this pass (sequence >= limit) wait for the next one.
            while (it != tasks_.end() && it->first.first <= now && it->first.second >= limit) ++it;
            if (it == tasks_.end() || it->first.first > now) break;
            entry = std::move(it->second);
            index_.erase(entry.id);
            tasks_.erase(it);
            if (entry.interval > 0) {
                // A timer keeps its id; the next call is one interval after this due time.
                Key key{now + entry.interval, sequence_++};
                tasks_.emplace(key, Entry{entry.fn, entry.interval, entry.id});
                index_[entry.id] = key;
            }
        }
        // Runs outside the lock. A task cancelled by an earlier task in this pass is already gone
        // from the map and never runs.
        if (entry.fn) entry.fn();
        ++ran;
    }
    return ran;
}

int RunLoop::runUntilIdle(int maxPasses) {
    int total = 0;
    for (int i = 0; i < maxPasses; ++i) {
        int ran = runOnce();
        // Stops at the first pass that ran nothing. maxPasses bounds a task that reposts itself
        // with delay 0, since each pass runs it once.
        if (ran == 0) break;
        total += ran;
    }
    return total;
}

double RunLoop::nextDueTime() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty() ? -1.0 : tasks_.begin()->first.first;
}

int RunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(tasks_.size());
}

void RunLoop::waitForWork(double seconds) {
    std::unique_lock lock(mutex_);
    uint64_t seen = sequence_;
    // Wakes on any insert, because it bumps the sequence; cancel and clear do not wake it.
    wake_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return sequence_ != seen; });
}

void RunLoop::runFor(double seconds) {
    auto clock = Clock::current();
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock.get());
    double end = clock->now() + seconds;
    if (!virtualClock) {
        while (clock->now() < end && !stopRequested()) {
            runUntilIdle();
            double next = nextDueTime();
            double wait = end - clock->now();
            if (next >= 0) wait = std::min(wait, next - clock->now());
            // Waits at most 50 ms at a time, so a stop request is noticed soon even when nothing
            // is due.
            if (wait > 0) waitForWork(std::min(wait, 0.05));
        }
        runUntilIdle();
        return;
    }
    for (;;) {
        runUntilIdle();
        if (stopRequested()) return;
        double next = nextDueTime();
        double now = clock->now();
        // When nothing is due before the end, time jumps straight to the end and what that makes
        // due runs. With now 0, end 5 and the next task due at 7, the clock advances by 5.
        if (next < 0 || next > end) {
            if (end > now) virtualClock->advance(end - now);
            runUntilIdle();
            return;
        }
        // Work that keeps reposting itself at once still lets time move on.
        virtualClock->advance(next > now ? next - now : 1e-3);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (runUntilIdle() == 0) {
            // The timeout is real time even under a VirtualClock, and it is checked only after a
            // pass that ran nothing.
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > realTimeout)
                return done();
            waitForWork(0.005);
        }
    }
    return true;
}

void RunLoop::clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
    index_.clear();
}

}  // namespace platform
