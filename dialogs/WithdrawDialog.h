/*
 * Declares the draw-offer box. The one-argument constructor falls back to a default message key,
 * and the accessors expose the two answer buttons and the game screen they report to.
 */
#pragma once
// A message box that offers a draw and asks for an answer: Accept or Cancel.
#include <memory>
#include <string>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/MessageBox.h"

class WithdrawDialog : public MessageBox {
public:
    // The message is a key, translated by Bundle::localizedString in the two-argument constructor.
    explicit WithdrawDialog(DialogGameScreen* gameViewController)
        : WithdrawDialog(gameViewController, "Computer suggests withdraw") {}
    WithdrawDialog(DialogGameScreen* gameViewController, const std::string& message);

    // Reads both buttons' frames, so both must be set whenever layout runs.
    void layoutSubviewsInternal() override;
    // Accept.
    void okTapped();
    // Dismisses, then reports a declined offer to the game screen.
    void cancelTapped();

    const std::shared_ptr<DefaultDialogButton>& acceptButton() const { return acceptButton_; }
    // Only the stored pointer changes; layoutSubviewsInternal then positions whichever button is
    // set.
    void setAcceptButton(std::shared_ptr<DefaultDialogButton> b) { acceptButton_ = std::move(b); }
    const std::shared_ptr<DefaultDialogButton>& cancelButton() const { return cancelButton_; }
    void setCancelButton(std::shared_ptr<DefaultDialogButton> b) { cancelButton_ = std::move(b); }
    DialogGameScreen* gameViewController() const { return gameViewController_; }
    // The screen is not owned; both handlers skip it when it is null.
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }

    std::string className() const override { return "WithdrawDialog"; }

private:
    std::shared_ptr<DefaultDialogButton> acceptButton_;
    std::shared_ptr<DefaultDialogButton> cancelButton_;
    DialogGameScreen* gameViewController_ = nullptr;
};
