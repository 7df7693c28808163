/*
 * Wires the rating prompt's three answers to the rating status kept by RatingsController. Each
 * handler stores its status before dismissing the dialog.
 */
#include "dialogs/RatingsDialog.h"

#include "platform/foundation/URLOpener.h"
#include "services/AppVersion.h"
#include "services/RatingsController.h"

using namespace platform;

RatingsDialog::RatingsDialog(DialogGameScreen* gameViewController)
    : QuestionDialog(320, 310, "dialog.ratings", "Rate text", 145), gameViewController_(gameViewController) {
    // The answers are added in the index order kYes, kNo, kNever that the header's button
    // accessors read.
    addAnswer("Yes, rate it!", action(&RatingsDialog::yesTapped), "dialog.yes", 120);
    addAnswer("Remind me later", action(&RatingsDialog::noTapped), "dialog.no", 60);
    addAnswer("Don't ask me again", action(&RatingsDialog::neverTapped), "dialog.never", 90);
}

void RatingsDialog::yesTapped() {
    RatingsController::setRatingsStatus(RatingsStatusRated);
    dismissDialog();
    // The status stays "rated" even when no browser can be started.
    URLOpener::openURL(AppVersion::appStoreURL(AppVersion::appID()));
}

void RatingsDialog::noTapped() {
    RatingsController::setRatingsStatus(RatingsStatusRemindLater);
    // Only Remind later also zeroes the controller's "Win" count; the other two answers leave it
    // as it is.
    RatingsController::setCount(0, "Win");
    dismissDialog();
}

void RatingsDialog::neverTapped() {
    RatingsController::setRatingsStatus(RatingsStatusNever);
    dismissDialog();
}
