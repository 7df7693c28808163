/*
 * Builds the toolbar strip: a translucent background and four buttons, each calling its delegate
 * method through send on touch-up inside. setSizeNo places the background and the buttons for a
 * size number. setContentTransform turns the strip and turns each button back. setSizeNo resets
 * each button's transform and frame, so a turn is applied by setContentTransform after it.
 */
#include "screen/ToolbarGadget.h"

#include "platform/graphics/Image.h"

using namespace platform;

namespace {
// Test ids follow the order the buttons are added; a fifth button gets none.
const char* const kTestIds[] = {"toolbar.new", "toolbar.undo", "toolbar.settings", "toolbar.help"};
}

ToolbarGadget::ToolbarGadget(ToolbarGadgetDelegate* delegate) : delegate_(delegate) {
    setFrame({0, 0, 0, 0});
    backgroundImage_ = std::make_shared<ImageView>(Image::named("Toolbar.png"));
    backgroundImage_->setAlpha(0.4);
    addSubview(backgroundImage_);
    buttons_.reserve(4);
    addButtonWithType(0, "PlayIcon", &ToolbarGadgetDelegate::newTapped);
    addButtonWithType(0, "UndoIcon", &ToolbarGadgetDelegate::undoTapped);
    addButtonWithType(0, "SettingsIcon", &ToolbarGadgetDelegate::settingsTapped);
    addButtonWithType(0, "InfoIcon", &ToolbarGadgetDelegate::helpTapped);
}

// Buttons are 50 by 50 at alpha 0.5 and sit 60 points apart from x 45, so the fourth is at 45 +
// 180 = 225.
void ToolbarGadget::addButtonWithType(int /*type: always a custom button*/, const std::string& image, Action action) {
    size_t i = buttons_.size();
    auto button = std::make_shared<Button>();
    if (!image.empty()) button->setImage(Image::named(image));
    button->setFrame({45.0 + 60.0 * i, 0, 50, 50});
    button->addTarget([this, action] { send(action); }, ControlEventTouchUpInside);
    button->setAlpha(0.5);
    if (i < 4) button->setTestId(kTestIds[i]);
    addSubview(button);
    buttons_.push_back(button);
}

Size ToolbarGadget::sizeForNumber(int n) {
    // Sizes 1 and 2 are alike, and 3 is 1.5 times their size.
    if (n == 1 || n == 2) return {320, 50};
    if (n == 3) return {480, 75};
    return {0, 0};
}

void ToolbarGadget::setSizeNo(int n) {
    Size s = sizeForNumber(n);
    // a scales every placement: at size 3 the fourth button sits at 1.5 * 225 = 337.5 and is 75
    // points square.
    double a = n == 3 ? 1.5 : 1.0;
    // The size is the strip's own (bounds) size, so a turned strip keeps it too.
    Rect f = frame();
    setBounds({0, 0, s.width, s.height});
    // Only an unturned strip has its frame set, keeping its origin.
    if (transform().isIdentity()) setFrame({f.x(), f.y(), s.width, s.height});
    backgroundImage_->setFrame({20 * a, 5 * a, s.width - 40 * a, s.height - 10 * a});
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Resetting the transform before setting the frame undoes any turning back from
        // setContentTransform, so the frame is the plain box.
        buttons_[i]->setTransform(AffineTransform::identity());
        buttons_[i]->setFrame({a * (45 + 60.0 * i), 0, 50 * a, 50 * a});
    }
}

void ToolbarGadget::setContentTransform(const AffineTransform& t) {
    setTransform(t);
    size_t count = buttons_.size();
    // First and last trade places, then second and third: with buttons at x 45, 105, 165 and 225,
    // the first takes 225.
    if (!t.isIdentity() && count >= 2) {
        for (size_t i = 0; i < count / 2; ++i) {
            Rect a = buttons_[i]->frame(), b = buttons_[count - 1 - i]->frame();
            buttons_[i]->setFrame(b);
            buttons_[count - 1 - i]->setFrame(a);
        }
    }
    // The inverse is applied for the identity too, which leaves the buttons unturned.
    AffineTransform inverse = t.inverted();
    for (auto& b : buttons_) b->setTransform(inverse);
}

void ToolbarGadget::send(Action action) {
    // A null delegate or a null action sends nothing.
    if (delegate_ && action != nullptr) (delegate_->*action)();
}
