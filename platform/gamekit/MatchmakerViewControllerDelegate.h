#pragma once
// What the matchmaking screen reports, on the main thread.
#include <memory>

#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class Match;
class MatchmakerViewController;

class MatchmakerViewControllerDelegate {
public:
    virtual ~MatchmakerViewControllerDelegate() = default;
    // A match was found.
    virtual void matchmakerViewController(const std::shared_ptr<MatchmakerViewController>& screen,
                                          const std::shared_ptr<Match>& match) = 0;
    // Matchmaking failed.
    virtual void matchmakerViewController(const std::shared_ptr<MatchmakerViewController>& screen,
                                          const GameKitError& error) = 0;
    virtual void matchmakerViewControllerWasCancelled(const std::shared_ptr<MatchmakerViewController>& screen) = 0;
};

}  // namespace platform
