#pragma once
// Every reading of time and every sleep goes through the process-wide Clock, so tests can swap in
// a VirtualClock and run timed behaviour (clocks, thinking time, animations) in no real time.
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 UTC, for dates that are stored.
    virtual double wallTime() const = 0;
    virtual void sleep(double seconds) = 0;

    // The process-wide clock (a RealClock unless a test installed another).
    static std::shared_ptr<Clock> current();
    // Installs `clock` (nullptr restores the real clock); returns the previous one.
    static std::shared_ptr<Clock> install(std::shared_ptr<Clock> clock);
};

class RealClock : public Clock {
public:
    double now() const override;
    double wallTime() const override;
    void sleep(double seconds) override;
};

// Time moves only when told. With auto-advance (the default) a sleep moves the time to its own end
// at once; without it a sleep blocks until advance() has moved the time that far.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 1000.0, double wallOrigin = 1.7e9);
    double now() const override;
    double wallTime() const override;
    void sleep(double seconds) override;

    void advance(double seconds);
    void setAutoAdvance(bool on);
    // Blocks (in real time, up to `timeoutSeconds`) until `count` threads sleep on this clock.
    bool waitForSleepers(int count, double timeoutSeconds = 10.0);

private:
    mutable std::mutex mutex_;
    std::condition_variable moved_;
    double now_;
    double wallOrigin_;
    bool autoAdvance_ = true;
    int sleepers_ = 0;
};

// Installs a VirtualClock for the lifetime of a test scope.
class ScopedVirtualClock {
public:
    ScopedVirtualClock() : clock_(std::make_shared<VirtualClock>()), previous_(Clock::install(clock_)) {}
    ~ScopedVirtualClock() { Clock::install(previous_); }
    VirtualClock& operator*() const { return *clock_; }
    VirtualClock* operator->() const { return clock_.get(); }

private:
    std::shared_ptr<VirtualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

}  // namespace platform
