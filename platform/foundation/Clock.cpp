/*
 * Keeps the process-wide clock behind a mutex and implements the real and virtual clocks.
 * current() hands out a shared_ptr, so a clock replaced by install stays alive for whoever still
 * holds it. VirtualClock keeps its time in one mutex-guarded value; sleep, advance and
 * setAutoAdvance all notify one condition variable, which sleepers wait on for their end time and
 * waitForSleepers waits on for a count.
 */
#include "platform/foundation/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> c = std::make_shared<RealClock>();
    return c;
}
}  // namespace

std::shared_ptr<Clock> Clock::current() {
    std::lock_guard lock(clockMutex());
    return installed();
}

std::shared_ptr<Clock> Clock::install(std::shared_ptr<Clock> clock) {
    // Null becomes a fresh RealClock, so current() never returns null.
    if (!clock) clock = std::make_shared<RealClock>();
    std::lock_guard lock(clockMutex());
    auto previous = installed();
    installed() = std::move(clock);
    return previous;
}

double RealClock::now() const {
    using namespace std::chrono;
    // steady_clock, so now() never runs backwards when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::wallTime() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void RealClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

VirtualClock::VirtualClock(double start, double wallOrigin) : now_(start), wallOrigin_(wallOrigin) {}

double VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

double VirtualClock::wallTime() const {
    std::lock_guard lock(mutex_);
    return wallOrigin_ + now_;
}

void VirtualClock::sleep(double seconds) {
    std::unique_lock lock(mutex_);
    // A negative sleep counts as zero.
    const double until = now_ + (seconds > 0 ? seconds : 0);
    if (autoAdvance_) {
        // Time only moves forward, to this sleep's own end.
        if (until > now_) now_ = until;
        moved_.notify_all();
        return;
    }
    ++sleepers_;
    // Wakes waitForSleepers, which waits for this count to rise.
    moved_.notify_all();
    // Starting at 1000, sleep(5) blocks through advance(3) and wakes at advance(2); turning
    // auto-advance on also frees it, without moving the time.
    moved_.wait(lock, [&] { return now_ >= until || autoAdvance_; });
    --sleepers_;
}

bool VirtualClock::waitForSleepers(int count, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return moved_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return sleepers_ >= count; });
}

void VirtualClock::advance(double seconds) {
    std::lock_guard lock(mutex_);
    // A non-positive step is ignored, but waiters are still woken.
    if (seconds > 0) now_ += seconds;
    moved_.notify_all();
}

void VirtualClock::setAutoAdvance(bool on) {
    std::lock_guard lock(mutex_);
    autoAdvance_ = on;
    moved_.notify_all();
}

}  // namespace platform
