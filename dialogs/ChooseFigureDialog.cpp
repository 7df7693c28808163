/*
 * Builds and runs the promotion picker. The constructor lays out OK, a title and four picture
 * buttons. A tap only records a kind and lays the view out again, so the marker follows the
 * choice. OK hands the kind and the move to the game screen, saves the game, then closes the
 * dialog. The marker sits on whichever button buttonForFigure maps from figureType_.
 */
#include "dialogs/ChooseFigureDialog.h"

#include <string>

#include "core/BoardTypes.h"
#include "core/ChessFigureMove.h"

using namespace platform;

ChooseFigureDialog::ChooseFigureDialog(DialogGameScreen* gameViewController, std::shared_ptr<ChessFigureMove> move,
                                       bool swapped)
    : NonModalDialog({0, 0, 260 * scaleFactor(), 200 * scaleFactor()}),
      swapped_(swapped),
      gameViewController_(gameViewController),
      figureMove_(std::move(move)) {
    float s = scaleFactor();
    setTestId("dialog.promotion");
    auto ok = createDefaultButtonWithTitle("OK", action(&ChooseFigureDialog::okTapped),
                                           isLocaleEnglishCompatible() ? 90 : 100);
    ok->setTestId("dialog.ok");
    setOkButton(ok);
    addSubview(ok);

    addSubview(makeLabel("Choose Figure", {0, 40 * s, 260 * s, 30 * s}, DialogFontTitle, TextAlignment::Center));

    // Without a move the pictures assume a white mover; swapped then flips that.
    std::string prefix = colorPrefix(figureMove_ ? figureMove_->CheckerType() : CheckerTypeWhite, swapped_);
    struct Piece {
        const char* picture;
        const char* testId;
        void (ChooseFigureDialog::*tapped)();
        std::shared_ptr<Button>* button;
    };
    // Each row ties a picture, a test id, a tap handler and the member that keeps the button, so
    // the loop builds all four the same way.
    const Piece pieces[4] = {{"Queen.png", "promotion.queen", &ChooseFigureDialog::game1Tapped, &game1Button_},
                             {"Rook.png", "promotion.rook", &ChooseFigureDialog::game2Tapped, &game2Button_},
                             {"Bishop.png", "promotion.bishop", &ChooseFigureDialog::game3Tapped, &game3Button_},
                             {"Knight.png", "promotion.knight", &ChooseFigureDialog::game4Tapped, &game4Button_}};
    for (int i = 0; i < 4; ++i) {
        // Buttons are 40 wide and 50 apart from 34: the queen spans 34 to 74 and the knight 184 to
        // 224, all times the scale.
        auto button = std::make_shared<Button>(Rect{(34 + 50 * i) * s, 80 * s, 40 * s, 40 * s});
        button->setImage(Image::named(prefix + pieces[i].picture));
        // The choice is made on touch down, not on release.
        button->addTarget(action(pieces[i].tapped), ControlEventTouchDown);
        button->setTestId(pieces[i].testId);
        addSubview(button);
        *pieces[i].button = button;
    }
    // Queen is the preset, so pressing OK at once promotes to a queen.
    figureType_ = FigureQueen;

    gameSelectionImage_ = std::make_shared<ImageView>(Image::named("SelectionMid.png"));
    gameSelectionImage_->setUserInteractionEnabled(false);
    gameSelectionImage_->setTestId("promotion.marker");
    addSubview(gameSelectionImage_);
    // Must come after the buttons and marker exist, since it reads a button frame and moves the
    // marker.
    placeMarker();
}

const char* ChooseFigureDialog::colorPrefix(int checkerType, bool swapped) {
    bool white = checkerType == CheckerTypeWhite;
    // Example: a white mover on a swapped board gets the "b" pictures.
    if (swapped) white = !white;
    return white ? "w" : "b";
}

const std::shared_ptr<Button>& ChooseFigureDialog::buttonForFigure(int figureType) const {
    switch (figureType) {
        case FigureRook: return game2Button_;
        case FigureBishop: return game3Button_;
        case FigureKnight: return game4Button_;
        // The queen, and any other kind including 0, map to the queen button.
        default: return game1Button_;
    }
}

void ChooseFigureDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    float s = scaleFactor();
    double W = bounds().width(), H = bounds().height();
    Rect ok = okButton()->frame();
    // OK is centred, with its bottom edge 30 scaled points above the dialog's bottom.
    okButton()->setFrame({(W - ok.width()) / 2, H - 30 * s - ok.height(), ok.width(), ok.height()});
    placeMarker();
}

void ChooseFigureDialog::placeMarker() {
    // The margin of 5 points is not scaled.
    Rect b = buttonForFigure(figureType_)->frame();
    gameSelectionImage_->setFrame({b.x() - 5, b.y() - 5, b.width() + 10, b.height() + 10});
}

void ChooseFigureDialog::choose(int figureType) {
    figureType_ = figureType;
    // Laying out again moves the marker onto the new choice.
    layoutSubviewsInternal();
}

void ChooseFigureDialog::game1Tapped() { choose(FigureQueen); }
void ChooseFigureDialog::game2Tapped() { choose(FigureRook); }
void ChooseFigureDialog::game3Tapped() { choose(FigureBishop); }
void ChooseFigureDialog::game4Tapped() { choose(FigureKnight); }

void ChooseFigureDialog::okTapped() {
    // With no game screen nothing is applied or saved, but the dialog still closes.
    if (gameViewController_) {
        gameViewController_->applyChosenUpgradeFigure(figureType_, figureMove_);
        // The game is stored before the move is performed.
        gameViewController_->saveGameState();
    }
    dismissDialog();
}
