#pragma once
// The backend without a display, for tests, CI and screenshots: it draws the key window with the
// same painter as the real window into a software surface, injects taps and runs the main run
// loop on the installed (virtual) clock.
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {

class HeadlessBackend {
public:
    // `pointScale`: pixels per point of screenshots; 0 takes the device's scale (at most 2).
    explicit HeadlessBackend(double pointScale = 0);

    // The key window drawn as it looks now; nullptr without a window.
    std::shared_ptr<Image> render() const;
    // The key window as a PNG file at `path` (Image::savePNG); false, with why when asked, when
    // nothing was written.
    bool screenshot(const std::string& path, std::string* why = nullptr) const;

    // A tap at a point of the window; on the middle of a view; on the view with a test id.
    void tapAt(Point windowPoint);
    bool tapView(const View* view);
    bool tap(const std::string& testId);
    View* find(const std::string& testId) const;
    std::string dumpTree() const;

    // Runs the main run loop for `seconds` of virtual time (everything due runs).
    void runFor(double seconds);
    bool rotateTo(int orientation);

    double pointScale() const { return scale_; }

private:
    double scale_;
};

}  // namespace platform
