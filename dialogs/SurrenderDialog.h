#pragma once
// "End Game?" in a two-device game: surrender, offer the opponent a draw, or go back to the game.
// The first two choices go to the delegate, which carries them out.
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/QuestionDialog.h"

class SurrenderDialog : public QuestionDialog {
public:
    explicit SurrenderDialog(DialogGameScreen* gameViewController);

    void button1Tapped();
    void button2Tapped();
    void button3Tapped();

    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<DefaultDialogButton>& button1() const { return answer(0); }
    void setButton1(std::shared_ptr<DefaultDialogButton> b) { setAnswer(0, std::move(b)); }
    const std::shared_ptr<DefaultDialogButton>& button2() const { return answer(1); }
    void setButton2(std::shared_ptr<DefaultDialogButton> b) { setAnswer(1, std::move(b)); }
    const std::shared_ptr<DefaultDialogButton>& button3() const { return answer(2); }
    void setButton3(std::shared_ptr<DefaultDialogButton> b) { setAnswer(2, std::move(b)); }

    std::string className() const override { return "SurrenderDialog"; }

private:
    DialogGameScreen* gameViewController_ = nullptr;
};
