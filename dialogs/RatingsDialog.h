#pragma once
// Asks the player to rate the app in the store: rate it now, never ask again, or remind later.
// The answer is stored as the rating status at once; rating now also opens the store page.
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/QuestionDialog.h"

class RatingsDialog : public QuestionDialog {
public:
    explicit RatingsDialog(DialogGameScreen* gameViewController);

    void yesTapped();
    void noTapped();
    void neverTapped();

    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<DefaultDialogButton>& yesButton() const { return answer(kYes); }
    void setYesButton(std::shared_ptr<DefaultDialogButton> b) { setAnswer(kYes, std::move(b)); }
    const std::shared_ptr<DefaultDialogButton>& noButton() const { return answer(kNo); }
    void setNoButton(std::shared_ptr<DefaultDialogButton> b) { setAnswer(kNo, std::move(b)); }
    const std::shared_ptr<DefaultDialogButton>& neverButton() const { return answer(kNever); }
    void setNeverButton(std::shared_ptr<DefaultDialogButton> b) { setAnswer(kNever, std::move(b)); }

    std::string className() const override { return "RatingsDialog"; }

private:
    static constexpr size_t kYes = 0, kNo = 1, kNever = 2;
    DialogGameScreen* gameViewController_ = nullptr;
};
