/*
 * Turns the message box into a two-answer prompt. The box's OK is hidden and replaced by Accept
 * and Cancel, which layoutSubviewsInternal places side by side after the box's own layout. Each
 * button dismisses the dialog first, then tells the game screen the answer.
 */
#include "dialogs/WithdrawDialog.h"

#include "platform/foundation/Bundle.h"

using namespace platform;

WithdrawDialog::WithdrawDialog(DialogGameScreen* gameViewController, const std::string& message)
    : MessageBox(Bundle::localizedString(message), {280, 200}), gameViewController_(gameViewController) {
    setTestId("dialog.withdraw");
    okButton()->setHidden(true);
    acceptButton_ = createDefaultButtonWithTitle("Accept", action(&WithdrawDialog::okTapped), 95, true);
    acceptButton_->setTestId("dialog.accept");
    addSubview(acceptButton_);
    cancelButton_ = createDefaultButtonWithTitle("Cancel", action(&WithdrawDialog::cancelTapped), 95, true);
    cancelButton_->setTestId("dialog.cancel");
    addSubview(cancelButton_);
}

void WithdrawDialog::layoutSubviewsInternal() {
    MessageBox::layoutSubviewsInternal();
    float s = scaleFactor();
    double W = bounds().width(), H = bounds().height();
    // The pair spans 200 points, 70 above the bottom edge, with Cancel 105 right of Accept.
    // Example: W = 280 and s = 1 put Accept at x 40 and Cancel at 145.
    double x0 = (W - 200 * s) / 2;
    Rect a = acceptButton_->frame(), c = cancelButton_->frame();
    acceptButton_->setFrame({x0, H - 70 * s, a.width(), a.height()});
    cancelButton_->setFrame({x0 + 105 * s, H - 70 * s, c.width(), c.height()});
}

void WithdrawDialog::okTapped() {
    dismissDialog();
    // Without a game screen both buttons only close the dialog.
    if (gameViewController_) gameViewController_->applyAcceptedWithdraw();
}

void WithdrawDialog::cancelTapped() {
    dismissDialog();
    if (gameViewController_) gameViewController_->applyDeclinedWithdraw();
}
