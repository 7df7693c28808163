/*
 * Wires the three answers of the end-game question. Surrender and draw dismiss the dialog and then
 * pass the choice to the delegate; Cancel only dismisses and plays a sound.
 */
#include "dialogs/SurrenderDialog.h"

#include "services/SoundEngine.h"

using namespace platform;

SurrenderDialog::SurrenderDialog(DialogGameScreen* gameViewController)
    : QuestionDialog(240, 220, "dialog.surrender", "End Game?", 165), gameViewController_(gameViewController) {
    // Added in the index order 0, 1, 2 that button1() to button3() read.
    addAnswer("Surrender", action(&SurrenderDialog::button1Tapped), "dialog.giveup", 140);
    addAnswer("Propose a Draw", action(&SurrenderDialog::button2Tapped), "dialog.draw", 100);
    addAnswer("Cancel", action(&SurrenderDialog::button3Tapped), "dialog.cancel", 60);
}

// The removal starts first; the delegate hears of the choice without waiting for it to end.
void SurrenderDialog::button1Tapped() {
    dismissDialog();
    // With no delegate, surrender and draw just close the dialog.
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
