#pragma once
// The one window: the root of the view tree, sized to the screen in the current orientation.
#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

class Window : public View {
public:
    explicit Window(const Rect& frame);

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    // Adds the controller's view (loading it) and sizes it to the window.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const { return key_; }

    // A tap is a touch that begins and ends at one point (window points).
    void touchDown(Point p);
    void touchUp(Point p);
    void tap(Point p) {
        touchDown(p);
        touchUp(p);
    }
    // The mouse wheel at `p` moving content down by `dy` window points: the view under the pointer
    // or the nearest parent that scrolls takes it.
    void scrollWheel(Point p, double dy);
    // The view a touch at `p` would reach.
    View* hitTestWindow(Point p) { return hitTest(p); }

    std::string className() const override { return "Window"; }

private:
    std::shared_ptr<ViewController> root_;
    std::weak_ptr<View> touched_;
    bool key_ = false;
};

}  // namespace platform
