#pragma once
// The game screen: the board with its square views, the border labels, the toolbar, the score
// gadget and the thinking indicator; it starts, restores and saves games and is the judge's
// delegate. Created once; lives as long as the process.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CheckersGameJudgeDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "screen/TapImageView.h"
#include "screen/ToolbarGadget.h"

class ActivityGadget;
class ChessScoreGadget;
class CheckersBoardData;
class CheckersGameJudge;
class Checker;
class CheckerMove;
class GameState;
class ScoreGadget;
class ScreenDialog;

class MainViewController : public platform::ViewController,
                           public CheckersGameJudgeDelegate,
                           public TapImageViewDelegate,
                           public ToolbarGadgetDelegate {
public:
    // initWithNibName:bundle: with nil and nil.
    MainViewController();
    ~MainViewController() override;

    // View life.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void showSplash();
    void fadeSplash();
    void fadeSplashStopped();
    static void prepareSounds();
    void applyBoardSize(int size);
    bool prefersStatusBarHidden() override { return true; }

    // Board views.
    void buildBoard();
    void buildBorderLabels();
    void layoutBorderLabels();
    void bindBoardToData(const std::shared_ptr<CheckersBoardData>& board);
    void presentBoard();
    std::shared_ptr<platform::Image> getImageForChecker(const std::shared_ptr<Checker>& checker) const;
    std::shared_ptr<platform::Image> getImageForCheckerMove(const std::shared_ptr<CheckerMove>& move, bool after) const;
    // Side of the board picture in pixels on this device.
    static int boardPictureSize();

    // Layout and orientation.
    void layoutSubviewsInternal() { layoutSubviewsInternal(0); }
    void layoutSubviewsInternal(int orientation);
    void layoutBoard(int unused = 0);
    bool shouldAutorotate() override { return true; }
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // Games.
    void startLaunchGame();
    void handleExternalDataChanged() { startLaunchGame(); }
    bool startSavedGame();
    void applyGameStartWithMode(int mode, int turn);
    void startGameWithComputer(bool computer, bool first, const std::string& moves) {
        startGameWithComputer(computer, first, moves, false);
    }
    void startGameWithComputer(bool computer, bool first, const std::string& moves, bool withdraw);
    void applyCheckerColorNo(int n);
    void applyDifficulty(int level, bool autoDifficulty);
    void saveGameState();
    void saveGameStateWithLiveDataLocked(bool live);
    void restoreTimers();
    bool isTurnOfPlayer(int player) const;

    // Taps and move selection come with their own work; these are the screen's entry points.
    void imageTapped(TapImageView* view) override;
    void possibleMoveTapped(TapImageView* view) override;
    virtual void presentSelection(const std::shared_ptr<CheckersBoardCell>& cell);

    // Toolbar.
    void newTapped() override;
    void undoTapped() override;
    void settingsTapped() override;
    void helpTapped() override;

    // The judge's callbacks.
    void BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>& board) override;
    void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>& history,
                               const std::shared_ptr<CheckersPlayer>& player) override;
    void MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>& history,
                            const std::shared_ptr<CheckersPlayer>& player) override;
    void MoveUndoEnded() override;
    void MoveSkippedDelegate() override;
    void BoardGameEndDelegate(int result) override;

    // Fields.
    bool isInitialLaunch() const { return isInitialLaunch_; }
    bool animationInProgress() const { return animationInProgress_; }
    bool wasGameEnd() const { return wasGameEnd_; }
    bool highlightCells() const { return highlightCells_; }
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }
    int lockedOrientation() const { return lockedOrientation_; }
    void setLockedOrientation(int o) { lockedOrientation_ = o; }
    int checkerColorNo() const { return checkerColorNo_; }
    int difficulty() const { return difficulty_; }
    bool autoDifficulty() const { return autoDifficulty_; }
    int gameMode() const { return gameMode_; }
    int gameStartTurn() const { return gameStartTurn_; }
    int boardSizeID() const { return boardSizeID_; }
    int withdrawNotifiedAtMove() const { return withdrawNotifiedAtMove_; }
    const std::shared_ptr<CheckersGameJudge>& judge() const { return judge_; }
    const std::shared_ptr<GameState>& savedGameState() const { return savedGameState_; }
    const std::shared_ptr<platform::ImageView>& splashView() const { return splashView_; }
    const std::shared_ptr<platform::ImageView>& boardView() const { return boardView_; }
    const std::shared_ptr<platform::ImageView>& boardBorderView() const { return boardBorderView_; }
    const std::vector<std::shared_ptr<TapImageView>>& checkersW() const { return checkersW_; }
    const std::vector<std::shared_ptr<TapImageView>>& possibleMoves() const { return possibleMoves_; }
    const std::vector<std::shared_ptr<platform::ImageView>>& highlightedCells() const { return highlightedCells_; }
    const std::shared_ptr<TapImageView>& selectionView() const { return selectionView_; }
    const std::shared_ptr<platform::ImageView>& movingCheckerView() const { return movingCheckerView_; }
    const std::vector<std::shared_ptr<platform::Label>>& borderLabels() const { return borderLabels_; }
    const std::shared_ptr<ActivityGadget>& activityGadget() const { return activityGadget_; }
    const std::shared_ptr<ToolbarGadget>& toolbarGadget() const { return toolbarGadget_; }
    const std::shared_ptr<ChessScoreGadget>& scoresGadget() const { return scoresGadget_; }
    const std::shared_ptr<ScreenDialog>& activeDialog() const { return activeDialog_; }
    void setActiveDialog(std::shared_ptr<ScreenDialog> d) { activeDialog_ = std::move(d); }

private:
    std::shared_ptr<MainViewController> self() {
        return std::static_pointer_cast<MainViewController>(shared_from_this());
    }
    // Replays the stored moves on the new judge; false (after logging) when a step fails.
    bool replayMoves(const std::string& moves, bool first, bool withdraw);
    // Runs `fn` on the main thread (at once when already there).
    void onMain(const std::function<void()>& fn);
    void updateIndicatorForTurn();

    bool isInitialLaunch_ = true;
    bool animationInProgress_ = false;
    bool undoInProgress_ = false;
    bool autoDifficulty_ = false;
    bool wasGameEnd_ = false;
    bool highlightCells_ = true;
    bool highlightMultipleMoves_ = true;
    bool paused_ = false;
    bool forcedCapture_ = true;
    bool needsRatingsDialog_ = false;
    std::shared_ptr<platform::ImageView> splashView_;
    std::shared_ptr<platform::ImageView> boardView_;
    std::shared_ptr<platform::ImageView> boardBorderView_;
    std::vector<std::shared_ptr<TapImageView>> checkersW_;
    std::shared_ptr<TapImageView> selectionView_;
    std::vector<std::shared_ptr<TapImageView>> possibleMoves_;
    std::shared_ptr<CheckersGameJudge> judge_;
    std::shared_ptr<platform::ImageView> movingCheckerView_;
    std::shared_ptr<ActivityGadget> activityGadget_;
    std::shared_ptr<ToolbarGadget> toolbarGadget_;
    std::shared_ptr<ScreenDialog> activeDialog_;
    std::vector<std::shared_ptr<platform::Label>> borderLabels_;
    int lockedOrientation_ = 0;
    int checkerColorNo_ = 1;
    int difficulty_ = 3;
    int gameMode_ = 1;
    int gameStartTurn_ = 1;
    std::shared_ptr<GameState> savedGameState_;
    std::vector<std::shared_ptr<platform::ImageView>> highlightedCells_;
    std::shared_ptr<ChessScoreGadget> scoresGadget_;
    int withdrawNotifiedAtMove_ = 0;
    int boardSizeID_ = 2;
    // The only lock of the program: keeps two writes of the stored record apart.
    std::recursive_mutex saveMutex_;
};
