#pragma once
// A screen that the platform's game services provide (matchmaking, the Game Center page). The
// stand-in draws nothing: a screen does its work while presented, and whoever presents it tells it
// when it appears and goes away.
#include <memory>

namespace platform {

class GameKitScreen : public std::enable_shared_from_this<GameKitScreen> {
public:
    virtual ~GameKitScreen() = default;
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
};

}  // namespace platform
