#include "dialogs/RatingsDialog.h"

#include "dialogs/QuestionDialogParts.h"
#include "platform/foundation/URLOpener.h"
#include "services/AppVersion.h"
#include "services/RatingsController.h"

using namespace platform;

RatingsDialog::RatingsDialog(DialogGameScreen* gameViewController)
    : NonModalDialog({0, 0, 320 * scaleFactor(), 310 * scaleFactor()}), gameViewController_(gameViewController) {
    setTestId("dialog.ratings");
    textLabel_ = makeQuestionLabel("Rate text");
    addSubview(textLabel_);
    yesButton_ = createDefaultButtonWithTitle("Yes, rate it!", action(&RatingsDialog::yesTapped), 180);
    yesButton_->setTestId("dialog.yes");
    addSubview(yesButton_);
    noButton_ = createDefaultButtonWithTitle("Remind me later", action(&RatingsDialog::noTapped), 180);
    noButton_->setTestId("dialog.no");
    addSubview(noButton_);
    neverButton_ = createDefaultButtonWithTitle("Don't ask me again", action(&RatingsDialog::neverTapped), 180);
    neverButton_->setTestId("dialog.never");
    addSubview(neverButton_);
}

void RatingsDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    placeQuestionAndAnswers(*this, *textLabel_, 145,
                            {{yesButton_.get(), 120}, {neverButton_.get(), 90}, {noButton_.get(), 60}});
}

void RatingsDialog::yesTapped() {
    RatingsController::setRatingsStatus(RatingsStatusRated);
    dismissDialog();
    // The status stays "rated" even when no browser can be started.
    URLOpener::openURL(AppVersion::appStoreURL(AppVersion::appID()));
}

void RatingsDialog::noTapped() {
    RatingsController::setRatingsStatus(RatingsStatusRemindLater);
    RatingsController::setCount(0, "Win");
    dismissDialog();
}

void RatingsDialog::neverTapped() {
    RatingsController::setRatingsStatus(RatingsStatusNever);
    dismissDialog();
}
