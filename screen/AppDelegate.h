#pragma once
// The application's delegate: builds the window with the game screen at launch and stores the
// game when the application resigns active, goes to the background or ends.
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "screen/MainViewController.h"

class AppDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunching() override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<platform::Window> w) { window_ = std::move(w); }
    const std::shared_ptr<MainViewController>& mainViewController() const { return mainViewController_; }
    void setMainViewController(std::shared_ptr<MainViewController> c) { mainViewController_ = std::move(c); }

private:
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MainViewController> mainViewController_;
};
