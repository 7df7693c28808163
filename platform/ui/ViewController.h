#pragma once
// Owns one view (loaded on first use) and hears of its appearance and of rotations.
#include <memory>

#include "platform/ui/Orientation.h"
#include "platform/ui/View.h"

namespace platform {

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    virtual ~ViewController() = default;

    // Loads the view on first use (loadView, then viewDidLoad).
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}

    virtual bool shouldAutorotate() { return true; }
    virtual int supportedInterfaceOrientations() { return OrientationMaskAll; }
    virtual bool shouldAutorotateToInterfaceOrientation(int /*orientation*/) { return true; }
    virtual void willAnimateRotationToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
    virtual bool prefersStatusBarHidden() { return false; }

    // The orientation the interface shows now.
    int interfaceOrientation() const;

protected:
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

private:
    std::shared_ptr<View> view_;
};

}  // namespace platform
