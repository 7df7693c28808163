/*
 * The panel's choice lives in two ints, gameMode_ and checkerColorNo_: the tap handlers change
 * them through choose, layout reads them to place the marks and caption, and okTapped hands them
 * to the DialogGameScreen. startPending_ and started_ keep Start from running twice and stop
 * Cancel from dismissing once Start is under way.
 */
#pragma once
// Replaces the current game by a new one: one player against the computer or two on one device,
// and the colour of the pieces at the bottom. "Start" begins it; "Cancel" leaves the game alone.
#include <functional>
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class NewGameDialog : public NonModalDialog {
public:
    explicit NewGameDialog(DialogGameScreen* gameViewController);

    void layoutSubviewsInternal() override;
    void game1Tapped();
    void game2Tapped();
    void color1Tapped();
    void color2Tapped();
    void okTapped();
    void cancelTapped();

    const std::shared_ptr<DefaultDialogButton>& cancelButton() const { return cancelButton_; }
    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<platform::Button>& color1Button() const { return color1Button_; }
    const std::shared_ptr<platform::Button>& color2Button() const { return color2Button_; }
    const std::shared_ptr<platform::ImageView>& colorSelectionImage() const { return colorSelectionImage_; }
    int checkerColorNo() const { return checkerColorNo_; }
    int gameMode() const { return gameMode_; }
    const std::shared_ptr<platform::Label>& myCheckersLabel() const { return myCheckersLabel_; }
    const std::shared_ptr<platform::ImageView>& gameSelectionImage() const { return gameSelectionImage_; }
    const std::shared_ptr<platform::Label>& game1Label() const { return game1Label_; }
    const std::shared_ptr<platform::Button>& game1Button() const { return game1Button_; }
    const std::shared_ptr<platform::ImageView>& game1Image() const { return game1Image_; }
    const std::shared_ptr<platform::ImageView>& game22Image() const { return game22Image_; }
    const std::shared_ptr<platform::Button>& game2Button() const { return game2Button_; }
    const std::shared_ptr<platform::ImageView>& game2Image() const { return game2Image_; }
    const std::shared_ptr<platform::Label>& game2Label() const { return game2Label_; }
    // A retry of "Start" is waiting for the computer's search to be cut loose or an animation to end.
    bool isStartPending() const { return startPending_; }

    std::string className() const override { return "NewGameDialog"; }

private:
    // Stores the value and runs layout again so the marks follow the choice.
    void choose(int* field, int value);
    // Adds a control or a mark in drawing order.
    std::shared_ptr<platform::Button> choiceButton(const platform::Rect& frame, std::shared_ptr<platform::Image> image,
                                                   std::function<void()> tapped, int events, const char* testId);
    // An image view that takes no touches, added above every view made before it.
    std::shared_ptr<platform::ImageView> mark(const char* picture, const char* testId);

    std::shared_ptr<DefaultDialogButton> cancelButton_;
    // Not owned and may be null; with no screen, Start does nothing and the dialog opens in
    // computer mode.
    DialogGameScreen* gameViewController_ = nullptr;
    std::shared_ptr<platform::Button> color1Button_;
    std::shared_ptr<platform::Button> color2Button_;
    std::shared_ptr<platform::ImageView> colorSelectionImage_;
    // 1 or 2; the constructor replaces it with the screen's colour, swapped after a finished game.
    int checkerColorNo_ = 1;
    // Replaced in the constructor by the screen's mode, or GameModeComputer when there is no
    // screen.
    int gameMode_ = 1;
    std::shared_ptr<platform::Label> myCheckersLabel_;
    std::shared_ptr<platform::ImageView> gameSelectionImage_;
    std::shared_ptr<platform::Label> game1Label_;
    std::shared_ptr<platform::Button> game1Button_;
    std::shared_ptr<platform::ImageView> game1Image_;
    std::shared_ptr<platform::ImageView> game22Image_;
    std::shared_ptr<platform::Button> game2Button_;
    std::shared_ptr<platform::ImageView> game2Image_;
    std::shared_ptr<platform::Label> game2Label_;
    // Set while a posted retry of Start waits; it blocks Start, Cancel and further retries.
    bool startPending_ = false;
    // Set once Start has applied the game; it stays set, so neither Start nor Cancel does anything
    // afterwards.
    bool started_ = false;
};
