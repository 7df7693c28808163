#include "dialogs/SurrenderDialog.h"

#include "dialogs/QuestionDialogParts.h"
#include "services/SoundEngine.h"

using namespace platform;

SurrenderDialog::SurrenderDialog(DialogGameScreen* gameViewController)
    : NonModalDialog({0, 0, 240 * scaleFactor(), 220 * scaleFactor()}), gameViewController_(gameViewController) {
    setTestId("dialog.surrender");
    textLabel_ = makeQuestionLabel("End Game?");
    addSubview(textLabel_);
    button1_ = createDefaultButtonWithTitle("Surrender", action(&SurrenderDialog::button1Tapped), 180);
    button1_->setTestId("dialog.giveup");
    addSubview(button1_);
    button2_ = createDefaultButtonWithTitle("Propose a Draw", action(&SurrenderDialog::button2Tapped), 180);
    button2_->setTestId("dialog.draw");
    addSubview(button2_);
    button3_ = createDefaultButtonWithTitle("Cancel", action(&SurrenderDialog::button3Tapped), 180);
    button3_->setTestId("dialog.cancel");
    addSubview(button3_);
}

void SurrenderDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    placeQuestionAndAnswers(*this, *textLabel_, 165,
                            {{button1_.get(), 140}, {button2_.get(), 100}, {button3_.get(), 60}});
}

// The removal starts first; the delegate hears of the choice without waiting for it to end.
void SurrenderDialog::button1Tapped() {
    dismissDialog();
    if (auto d = delegate()) d->surrenderTapped();
}

void SurrenderDialog::button2Tapped() {
    dismissDialog();
    if (auto d = delegate()) d->proposeDrawTapped();
}

void SurrenderDialog::button3Tapped() {
    dismissDialog();
    SoundEngine::instance().playSound("PaperShift");
}
