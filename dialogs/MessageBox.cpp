/*
 * Shows one translated text in a centred label above an OK button on a panel whose unscaled size
 * is multiplied by scaleFactor(); layout places both from the current bounds, and OK only
 * dismisses the dialog.
 */
#include "dialogs/MessageBox.h"

#include "platform/foundation/Bundle.h"

using namespace platform;

MessageBox::MessageBox(const std::string& text, Size size)
    : NonModalDialog({0, 0, size.width * scaleFactor(), size.height * scaleFactor()}) {
    setTestId("dialog.message");
    text_ = Bundle::localizedString(text);
    backgroundImage()->setImage(Image::named("MessageBox.png"));

    textLabel_ = std::make_shared<Label>(Rect{});
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setTextAlignment(TextAlignment::Center);
    textLabel_->setText(text_);
    textLabel_->setFont(getDefaultFontForID(DialogFontMessage));
    textLabel_->setNumberOfLines(0);
    textLabel_->setTestId("dialog.text");
    addSubview(textLabel_);

    auto ok = createDefaultButtonWithTitle("OK", action(&MessageBox::okTapped), 95, true);
    ok->setTestId("dialog.ok");
    setOkButton(ok);
    addSubview(ok);
}

void MessageBox::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    float s = scaleFactor();
    double W = bounds().width(), H = bounds().height();
    // The label keeps 25 points on three sides and 90 at the bottom: at the default 280 x 160 and
    // scale 1 it is 230 x 70.
    textLabel_->setFrame({25 * s, 25 * s, W - 50 * s, H - 90 * s});
    Rect ok = okButton()->frame();
    // OK keeps its own size, is centred across the panel, and its top is 60 points above the
    // bottom.
    okButton()->setFrame({(W - ok.width()) / 2, H - 60 * s, ok.width(), ok.height()});
}

void MessageBox::okTapped() { dismissDialog(); }
