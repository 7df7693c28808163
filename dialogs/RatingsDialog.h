#pragma once
// Asks the player to rate the app in the store: rate it now, never ask again, or remind later.
// The answer is stored as the rating status at once; rating now also opens the store page.
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class RatingsDialog : public NonModalDialog {
public:
    explicit RatingsDialog(DialogGameScreen* gameViewController);

    void layoutSubviewsInternal() override;
    void yesTapped();
    void noTapped();
    void neverTapped();

    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<DefaultDialogButton>& yesButton() const { return yesButton_; }
    void setYesButton(std::shared_ptr<DefaultDialogButton> b) { yesButton_ = std::move(b); }
    const std::shared_ptr<DefaultDialogButton>& noButton() const { return noButton_; }
    void setNoButton(std::shared_ptr<DefaultDialogButton> b) { noButton_ = std::move(b); }
    const std::shared_ptr<DefaultDialogButton>& neverButton() const { return neverButton_; }
    void setNeverButton(std::shared_ptr<DefaultDialogButton> b) { neverButton_ = std::move(b); }
    const std::shared_ptr<platform::Label>& textLabel() const { return textLabel_; }
    void setTextLabel(std::shared_ptr<platform::Label> l) { textLabel_ = std::move(l); }

    std::string className() const override { return "RatingsDialog"; }

private:
    DialogGameScreen* gameViewController_ = nullptr;
    std::shared_ptr<DefaultDialogButton> yesButton_;
    std::shared_ptr<DefaultDialogButton> noButton_;
    std::shared_ptr<DefaultDialogButton> neverButton_;
    std::shared_ptr<platform::Label> textLabel_;
};
