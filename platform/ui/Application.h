#pragma once
// The application object: its delegate, the key window, the status bar, the interface orientation
// and the lifecycle events that the backend turns window focus, minimising and signals into.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Orientation.h"

namespace platform {

class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() { return true; }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
};

class Application {
public:
    static Application& shared();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<Window>& keyWindow() const { return window_; }
    void setKeyWindow(std::shared_ptr<Window> w) { window_ = std::move(w); }

    int statusBarOrientation() const { return orientation_; }
    // Sets the orientation without asking anyone (start-up, tests).
    void setStatusBarOrientation(int o) { orientation_ = o; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
    // The screen's box in points in the current orientation.
    Rect screenBounds() const;

    // Lifecycle. launch() runs the delegate's launch and the first appearance of the root view
    // controller (viewWillAppear now, viewDidAppear on the next pass of the run loop).
    void launch();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    bool isActive() const { return active_; }
    bool isInBackground() const { return background_; }

    // Turns the interface when the root view controller allows it: the window and the root view
    // take the new shape inside a 0.3 s rotation animation. False when refused or unchanged.
    bool rotateTo(int orientation);
    static constexpr double kRotationDuration = 0.3;

    // Forgets the delegate, window and state (tests).
    void reset();

private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Window> window_;
    int orientation_ = OrientationPortrait;
    bool statusBarHidden_ = false;
    bool active_ = false;
    bool background_ = false;
    bool terminated_ = false;
};

}  // namespace platform
