#pragma once
// A virtual clock that runs an action once its time has passed a given point while something
// sleeps on it: another program that lets go of the store after a while, a stop asked for in the
// middle of a wait.
#include <functional>
#include <utility>

#include "platform/foundation/Clock.h"

class ClockWithAlarm : public platform::VirtualClock {
public:
    using VirtualClock::VirtualClock;
    void sleep(double seconds) override {
        VirtualClock::sleep(seconds);
        if (alarm && now() >= alarmAt) std::exchange(alarm, nullptr)();
    }
    // Runs `action` at the first sleep that ends `seconds` or more from now.
    void setAlarm(double seconds, std::function<void()> action) {
        alarmAt = now() + seconds;
        alarm = std::move(action);
    }
    double alarmAt = 0;
    std::function<void()> alarm;
};
