#pragma once
// How the link puts the platform's game screens and its alert in front of the player: the game
// screen provides it (over its root view controller) when it registers. Without one nothing is
// shown.
#include <memory>
#include <string>

#include "platform/gamekit/GameKitScreen.h"

class GameCenterPresenter {
public:
    virtual ~GameCenterPresenter() = default;
    virtual bool hasRootViewController() const = 0;
    // The root view controller's view is inside the window.
    virtual bool rootViewIsInWindow() const = 0;
    // Presents over the root view controller with a cross-dissolve / dismisses what it presents.
    virtual void presentScreen(const std::shared_ptr<platform::GameKitScreen>& screen) = 0;
    virtual void dismissPresentedScreen() = 0;
    virtual void presentAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
};
