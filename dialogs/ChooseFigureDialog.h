#pragma once
// The promotion choice: four piece pictures (queen, rook, bishop, knight) with a marker on the
// current choice, confirmed with OK. There is no way to cancel.
#include <memory>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialog.h"

class ChessFigureMove;

class ChooseFigureDialog : public NonModalDialog {
public:
    // `swapped`: the player has colour number 2, so the pictures' colours are exchanged.
    ChooseFigureDialog(DialogGameScreen* gameViewController, std::shared_ptr<ChessFigureMove> move, bool swapped);

    void layoutSubviewsInternal() override;
    void game1Tapped();
    void game2Tapped();
    void game3Tapped();
    void game4Tapped();
    void okTapped();

    // "w" or "b": the moving side's letter, the other one when swapped.
    static const char* colorPrefix(int checkerType, bool swapped);

    bool swapped() const { return swapped_; }
    void setSwapped(bool s) { swapped_ = s; }
    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<platform::Button>& game1Button() const { return game1Button_; }
    const std::shared_ptr<platform::Button>& game2Button() const { return game2Button_; }
    const std::shared_ptr<platform::Button>& game3Button() const { return game3Button_; }
    const std::shared_ptr<platform::Button>& game4Button() const { return game4Button_; }
    const std::shared_ptr<platform::ImageView>& gameSelectionImage() const { return gameSelectionImage_; }
    int figureType() const { return figureType_; }
    void setFigureType(int t) { figureType_ = t; }
    const std::shared_ptr<ChessFigureMove>& figureMove() const { return figureMove_; }
    void setFigureMove(std::shared_ptr<ChessFigureMove> m) { figureMove_ = std::move(m); }

    std::string className() const override { return "ChooseFigureDialog"; }

private:
    void choose(int figureType);
    void placeMarker();
    const std::shared_ptr<platform::Button>& buttonForFigure(int figureType) const;

    bool swapped_ = false;
    DialogGameScreen* gameViewController_ = nullptr;
    std::shared_ptr<platform::Button> game1Button_;
    std::shared_ptr<platform::Button> game2Button_;
    std::shared_ptr<platform::Button> game3Button_;
    std::shared_ptr<platform::Button> game4Button_;
    std::shared_ptr<platform::ImageView> gameSelectionImage_;
    int figureType_ = 0;
    std::shared_ptr<ChessFigureMove> figureMove_;
};
