/*
 * Drives the shared application's lifecycle and rotation. It forwards each state change to the
 * delegate once, using the active, background and terminated flags to drop repeats. The transition
 * methods call each other, so events come in a fixed order. Rotation asks the root view
 * controller, then resizes the window and the root view inside an animation.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

Application& Application::shared() {
    static Application app;
    return app;
}

Rect Application::screenBounds() const {
    Size s = Screen::portraitSize();
    if (isLandscape(orientation_)) return {0, 0, s.height, s.width};
    return {0, 0, s.width, s.height};
}

void Application::launch() {
    if (delegate_) delegate_->didFinishLaunching();
    if (window_) {
        if (auto vc = window_->rootViewController()) {
            // Asking for the view loads it before viewWillAppear is sent.
            vc->view();
            vc->viewWillAppear(false);
            std::weak_ptr<ViewController> weak = vc;
            // The weak reference skips viewDidAppear for a controller released before the next
            // pass.
            RunLoop::main().post([weak] {
                if (auto c = weak.lock()) c->viewDidAppear(false);
            });
        }
    }
    becomeActive();
}

void Application::resignActive() {
    if (!active_) return;
    active_ = false;
    if (delegate_) delegate_->willResignActive();
}

void Application::enterBackground() {
    // Resigning comes first, so willResignActive always precedes didEnterBackground.
    resignActive();
    if (background_) return;
    background_ = true;
    if (delegate_) delegate_->didEnterBackground();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (delegate_) delegate_->willEnterForeground();
}

void Application::becomeActive() {
    // Leaving the background first puts willEnterForeground before didBecomeActive.
    enterForeground();
    if (active_) return;
    active_ = true;
    if (delegate_) delegate_->didBecomeActive();
}

void Application::terminate() {
    // A second terminate sends nothing.
    if (terminated_) return;
    terminated_ = true;
    resignActive();
    if (delegate_) delegate_->willTerminate();
}

bool Application::rotateTo(int o) {
    // Out-of-range values, the current orientation, or no window are all refused.
    if (o < OrientationPortrait || o > OrientationLandscapeRight || o == orientation_ || !window_) return false;
    auto vc = window_->rootViewController();
    if (vc) {
        // Orientation o is allowed when bit 1 << o is set in the controller's mask.
        if (!vc->shouldAutorotate() || !(vc->supportedInterfaceOrientations() & (1 << o)) ||
            !vc->shouldAutorotateToInterfaceOrientation(o))
            return false;
    }
    int old = orientation_;
    // Stored before the animation block, so screenBounds inside it already gives the turned shape.
    orientation_ = o;
    auto window = window_;
    Animation::animate(
        kRotationDuration, 0, 0,
        [&] {
            window->setFrame(screenBounds());
            if (vc) {
                vc->view()->setFrame(window->bounds());
                vc->willAnimateRotationToInterfaceOrientation(o, kRotationDuration);
            }
        },
        [vc, old](bool) {
            if (vc) vc->didRotateFromInterfaceOrientation(old);
        });
    return true;
}

void Application::reset() {
    delegate_.reset();
    window_.reset();
    orientation_ = OrientationPortrait;
    statusBarHidden_ = false;
    active_ = background_ = terminated_ = false;
}

}  // namespace platform
