#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A view that scrolls and remembers by how much, in its own points.
class Scroller : public View {
public:
    using View::View;
    bool scrollBy(Point delta) override {
        moved.x += delta.x;
        moved.y += delta.y;
        return true;
    }
    Point moved{0, 0};
};

}  // namespace

// The wheel reaches the scrolling view under the pointer through the child it hits; in a view
// turned for the player at the top the content moves the other way in the view's own points.
TEST(WheelTest, TheNearestScrollingParentUnderThePointerTakesTheWheel) {
    RunLoop::markMainThread();
    Window window(Rect{0, 0, 320, 480});
    auto upright = std::make_shared<Scroller>(Rect{0, 0, 320, 200});
    auto turned = std::make_shared<Scroller>(Rect{0, 240, 320, 200});
    turned->setTransform(AffineTransform::rotation(M_PI));
    auto child = std::make_shared<View>(Rect{10, 10, 100, 50});
    upright->addSubview(child);
    window.addSubview(upright);
    window.addSubview(turned);

    window.scrollWheel({50, 30}, 30);  // over the child: its parent scrolls
    EXPECT_DOUBLE_EQ(upright->moved.y, 30);
    window.scrollWheel({50, 300}, 30);
    EXPECT_NEAR(turned->moved.y, -30, 1e-9);
    EXPECT_NEAR(turned->moved.x, 0, 1e-9);

    window.scrollWheel({50, 460}, 30);  // nothing scrolls there: nothing happens
    EXPECT_DOUBLE_EQ(upright->moved.y, 30);
    EXPECT_NEAR(turned->moved.y, -30, 1e-9);
}
