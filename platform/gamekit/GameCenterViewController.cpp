/*
 * Lists one leaderboard's scores from Leaderboard's local file, best first, and tells the
 * delegate, while it still exists, that the player finished.
 */
#include "platform/gamekit/GameCenterViewController.h"

#include "platform/gamekit/Leaderboard.h"

namespace platform {

std::vector<std::pair<std::string, int64_t>> GameCenterViewController::entries() const {
    return Leaderboard::entries(leaderboardIdentifier_);
}

void GameCenterViewController::finish() {
    const auto self = std::static_pointer_cast<GameCenterViewController>(shared_from_this());
    if (const auto d = delegate_.lock()) d->gameCenterViewControllerDidFinish(self);
}

}  // namespace platform
