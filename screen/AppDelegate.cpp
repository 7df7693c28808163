#include "screen/AppDelegate.h"

using namespace platform;

bool AppDelegate::didFinishLaunching() {
    auto& app = Application::shared();
    app.setStatusBarHidden(true);
    window_ = std::make_shared<Window>(app.screenBounds());
    window_->setBackgroundColor(Color::black());
    mainViewController_ = std::make_shared<MainViewController>();
    window_->addSubview(mainViewController_->view());
    window_->setRootViewController(mainViewController_);
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::willResignActive() {
    if (mainViewController_) mainViewController_->saveGameState();
}

void AppDelegate::willEnterForeground() {
    if (mainViewController_) mainViewController_->restoreTimers();
}

void AppDelegate::willTerminate() {
    if (mainViewController_) mainViewController_->saveGameState();
}
