/*
 * Base brain for a computer player: MakeMove only pads the turn out to the minimum thinking time.
 * The player link and the begin time share one mutex, while depth and minimum time are atomics
 * read without it.
 */
#include "core/CheckersPlayerBrain.h"

#include "platform/foundation/Clock.h"

void CheckersPlayerBrain::MakeMove() { AutoSleep(); }

void CheckersPlayerBrain::AutoSleep() {
    const double minimum = minMakeMoveTime() / 1000.0;
    const auto clock = platform::Clock::current();
    const auto begin = beginMoveTime();
    if (!begin) {
        clock->sleep(minimum);
        return;
    }
    // Seconds on both sides: with the default 700 ms the minimum is 0.7 s, so thinking begun 0.5 s
    // ago sleeps 0.2 s more, and none once 0.7 s have passed.
    const double elapsed = clock->now() - *begin;
    if (elapsed < minimum) clock->sleep(minimum - elapsed);
}

std::shared_ptr<CheckersPlayer> CheckersPlayerBrain::Player() const {
    std::lock_guard lock(mutex_);
    return Player_.lock();
}

void CheckersPlayerBrain::setPlayer(const std::shared_ptr<CheckersPlayer>& player) {
    std::lock_guard lock(mutex_);
    Player_ = player;
}

std::optional<double> CheckersPlayerBrain::beginMoveTime() const {
    std::lock_guard lock(mutex_);
    return beginMoveTime_;
}

void CheckersPlayerBrain::setBeginMoveTime(std::optional<double> t) {
    std::lock_guard lock(mutex_);
    beginMoveTime_ = t;
}
