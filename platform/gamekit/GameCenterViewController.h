#pragma once
// The Game Center page on its leaderboards view: the entries of one leaderboard, best first, from
// the local score file. finish() is the player's "Done".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gamekit/GameCenterControllerDelegate.h"
#include "platform/gamekit/GameKitScreen.h"

namespace platform {

class GameCenterViewController : public GameKitScreen {
public:
    explicit GameCenterViewController(std::string leaderboardIdentifier)
        : leaderboardIdentifier_(std::move(leaderboardIdentifier)) {}

    const std::string& leaderboardIdentifier() const { return leaderboardIdentifier_; }
    void setGameCenterDelegate(const std::shared_ptr<GameCenterControllerDelegate>& delegate) { delegate_ = delegate; }
    // (player identifier, score) pairs, highest first.
    std::vector<std::pair<std::string, int64_t>> entries() const;
    void finish();

private:
    std::string leaderboardIdentifier_;
    std::weak_ptr<GameCenterControllerDelegate> delegate_;
};

}  // namespace platform
