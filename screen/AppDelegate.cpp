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

// A window out of focus stays in sight with its clock counting, perhaps for long, before it is
// minimised: the foreground restores the clocks from the record, so the record must hold what
// they showed when the game went out of sight, not what they showed when the focus went.
void AppDelegate::didEnterBackground() {
    if (mainViewController_) mainViewController_->saveGameState();
}

void AppDelegate::willEnterForeground() {
    if (mainViewController_) mainViewController_->restoreTimers();
}

// Closing the window and a stop asked for end here alike. A computer move still being thought
// over may land during the wind-down that follows (background work is waited for before the
// process ends) and is saved then, as every move is.
void AppDelegate::willTerminate() {
    if (mainViewController_) mainViewController_->saveGameStateAtEnd();
}
