#pragma once
// The game screen as the dialogs see it: what they read from it and ask of it. The screen
// implements it; a dialog holds it without owning it (the screen outlives every dialog).
#include <memory>

class CheckersGameJudge;
class ChessFigureMove;

class DialogGameScreen {
public:
    virtual ~DialogGameScreen() = default;

    virtual int gameMode() const = 0;
    virtual bool wasGameEnd() const = 0;
    virtual int checkerColorNo() const = 0;
    virtual const std::shared_ptr<CheckersGameJudge>& judge() const = 0;
    virtual bool animationInProgress() const = 0;
    virtual int difficulty() const = 0;
    virtual bool autoDifficulty() const = 0;
    virtual int lockedOrientation() const = 0;
    virtual void setLockedOrientation(int orientation) = 0;

    virtual void applyCheckerColorNo(int colorNo) = 0;
    virtual void applyGameStartWithMode(int mode, int turn) = 0;
    virtual void applyDifficulty(int level, bool autoDifficulty) = 0;
    virtual void saveGameState() = 0;
    // The thinking indicator stops at once, with no fade (stopAnimatingAnimated(false)).
    virtual void stopActivityGadget() = 0;

    // Promotion choice: sets the move's new kind and performs the move shortly after.
    virtual void applyChosenUpgradeFigure(int figureType, const std::shared_ptr<ChessFigureMove>& move) = 0;
    // Draw offer answers.
    virtual void applyAcceptedWithdraw() = 0;
    virtual void applyDeclinedWithdraw() = 0;
};
