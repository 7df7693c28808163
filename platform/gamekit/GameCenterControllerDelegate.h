#pragma once
#include <memory>

namespace platform {

class GameCenterViewController;

class GameCenterControllerDelegate {
public:
    virtual ~GameCenterControllerDelegate() = default;
    // The player closed the Game Center page.
    virtual void gameCenterViewControllerDidFinish(const std::shared_ptr<GameCenterViewController>& screen) = 0;
};

}  // namespace platform
