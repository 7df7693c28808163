#pragma once
// "End Game?" in a two-device game: surrender, offer the opponent a draw, or go back to the game.
// The first two choices go to the delegate, which carries them out.
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class SurrenderDialog : public NonModalDialog {
public:
    explicit SurrenderDialog(DialogGameScreen* gameViewController);

    void layoutSubviewsInternal() override;
    void button1Tapped();
    void button2Tapped();
    void button3Tapped();

    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<DefaultDialogButton>& button1() const { return button1_; }
    void setButton1(std::shared_ptr<DefaultDialogButton> b) { button1_ = std::move(b); }
    const std::shared_ptr<DefaultDialogButton>& button2() const { return button2_; }
    void setButton2(std::shared_ptr<DefaultDialogButton> b) { button2_ = std::move(b); }
    const std::shared_ptr<DefaultDialogButton>& button3() const { return button3_; }
    void setButton3(std::shared_ptr<DefaultDialogButton> b) { button3_ = std::move(b); }
    const std::shared_ptr<platform::Label>& textLabel() const { return textLabel_; }
    void setTextLabel(std::shared_ptr<platform::Label> l) { textLabel_ = std::move(l); }

    std::string className() const override { return "SurrenderDialog"; }

private:
    DialogGameScreen* gameViewController_ = nullptr;
    std::shared_ptr<DefaultDialogButton> button1_;
    std::shared_ptr<DefaultDialogButton> button2_;
    std::shared_ptr<DefaultDialogButton> button3_;
    std::shared_ptr<platform::Label> textLabel_;
};
