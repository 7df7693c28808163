/*
 * Base depth controller: Control draws a random win-or-lose intent and hands it to
 * ControlWithShouldWin, which does nothing here. The player link is guarded by a mutex.
 */
#include "core/CheckersPlayerBrainController.h"

#include <cstdint>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"

CheckersPlayerBrainController::CheckersPlayerBrainController() { history_.reserve(8); }

void CheckersPlayerBrainController::Control() {
    // The inner cast drops the fraction of wallTime, and the outer one keeps its low 32 bits as
    // the seed.
    platform::Random::seed(static_cast<uint32_t>(static_cast<int64_t>(platform::Clock::current()->wallTime())));
    ControlWithShouldWin(platform::Random::next() % 2 == 0);
}

std::shared_ptr<CheckersPlayer> CheckersPlayerBrainController::Player() const {
    std::lock_guard lock(mutex_);
    return Player_.lock();
}

void CheckersPlayerBrainController::setPlayer(const std::shared_ptr<CheckersPlayer>& player) {
    std::lock_guard lock(mutex_);
    Player_ = player;
}
