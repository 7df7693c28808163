/*
 * Attaches the root controller's view and routes touches and wheel turns from window points to
 * views found by hit testing.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace platform {

Window::Window(const Rect& frame) : View(frame) {}

// A null controller only clears the root. Otherwise the view is attached once and sized to the
// window on each call.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    root_ = std::move(controller);
    if (!root_) return;
    auto view = root_->view();
    if (view->superview() != this) addSubview(view);
    view->setFrame(bounds());
}

void Window::makeKeyAndVisible() {
    key_ = true;
    setHidden(false);
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::touchDown(Point p) {
    View* hit = hitTest(p);
    if (!hit) {
        touched_.reset();
        return;
    }
    // The view is held weakly so the touch ends on the view it began on even if the pointer moves
    // off it, unless that view is destroyed.
    touched_ = hit->weak_from_this();
    hit->touchesBegan(hit->convertFromRoot(p));
}

void Window::scrollWheel(Point p, double dy) {
    for (View* v = hitTest(p); v; v = v->superview()) {
        // dy is mapped as the difference of two mapped points, so a turned or scaled view gets the
        // delta in its own points.
        Point a = v->convertFromRoot(p), b = v->convertFromRoot({p.x, p.y + dy});
        if (v->scrollBy({b.x - a.x, b.y - a.y})) return;
    }
}

void Window::touchUp(Point p) {
    auto view = touched_.lock();
    touched_.reset();
    // A view taken out of the window between down and up gets no end.
    if (!view || !view->isDescendantOf(this)) return;
    Point local = view->convertFromRoot(p);
    view->touchesEnded(local, view->pointInside(local));
}

}  // namespace platform
