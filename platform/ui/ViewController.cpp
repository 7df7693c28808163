/*
 * Creates the controller's view lazily and reads orientation from the application.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Application.h"

namespace platform {

// If loadView leaves no view, a plain View is made. viewDidLoad runs just once, on the first call.
const std::shared_ptr<View>& ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() { view_ = std::make_shared<View>(); }

int ViewController::interfaceOrientation() const { return Application::shared().statusBarOrientation(); }

}  // namespace platform
