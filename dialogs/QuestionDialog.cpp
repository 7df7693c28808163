/*
 * Builds a question dialog from the base panel. The constructor scales the given size and creates
 * a centred question label with as many lines as it needs, and addAnswer adds 180-point buttons
 * with their offsets from the bottom. Layout places both after the base layout has centred and
 * sized the panel.
 */
#include "dialogs/QuestionDialog.h"

#include "platform/foundation/Bundle.h"

using namespace platform;

QuestionDialog::QuestionDialog(float width, float height, const std::string& testId, const std::string& questionKey,
                               float textInset)
    : NonModalDialog({0, 0, width * scaleFactor(), height * scaleFactor()}), textInset_(textInset) {
    setTestId(testId);
    textLabel_ = std::make_shared<Label>(Rect{});
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setTextAlignment(TextAlignment::Center);
    textLabel_->setText(Bundle::localizedString(questionKey));
    textLabel_->setFont(getDefaultFontForID(DialogFontMessage));
    textLabel_->setNumberOfLines(0);
    textLabel_->setTestId("dialog.text");
    addSubview(textLabel_);
}

void QuestionDialog::addAnswer(const std::string& title, std::function<void()> tapped, const std::string& testId,
                               float offset) {
    auto button = createDefaultButtonWithTitle(title, std::move(tapped), 180);
    button->setTestId(testId);
    addSubview(button);
    answers_.push_back({std::move(button), offset});
}

void QuestionDialog::layoutSubviewsInternal() {
    // The base layout runs first so `bounds()` already holds the capped, final panel size.
    NonModalDialog::layoutSubviewsInternal();
    const float s = scaleFactor();
    const double W = bounds().width(), H = bounds().height();
    // With scale 1, height 200 and inset 80, the question starts at y 25 and is 120 high.
    if (textLabel_) textLabel_->setFrame({25 * s, 25 * s, W - 50 * s, H - textInset_ * s});
    // Each button's top sits offset × scale above the bottom: height 200 and offset 60 put it at y
    // 140.
    for (const auto& [button, offset] : answers_)
        if (button) button->setFrame({(W - 180 * s) / 2, H - offset * s, 180 * s, 24 * s});
}
