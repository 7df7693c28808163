#pragma once
// The game screen: the board (a BoardView with its square views and border labels) in its wooden
// border, the toolbar, the score gadget and the thinking indicator; it starts, restores and saves
// games, takes moves by tapping, animates what the judge reports and keeps one dialog at a time. It
// is the judge's delegate, every dialog's and every square view's. Created once; lives as long as
// the process.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckersGameJudgeDelegate.h"
#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialogDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "screen/BoardView.h"
#include "screen/TapImageView.h"
#include "screen/ToolbarGadget.h"
#include "services/GameCourse.h"

class ActivityGadget;
class ChessScoreGadget;
class GameCenter;
class RemoteGameDelegate;
class CheckersBoardData;
class CheckersGameJudge;
class Checker;
class CheckerMove;
class ChessFigureMove;
class GameState;
class NonModalDialog;
class ScoreGadget;

class MainViewController : public platform::ViewController,
                           public CheckersGameJudgeDelegate,
                           public TapImageViewDelegate,
                           public ToolbarGadgetDelegate,
                           public DialogGameScreen,
                           public NonModalDialogDelegate {
public:

    // The starting settings, with the board size from the defaults; the views are built later, in
    // viewDidLoad.
    MainViewController();
    ~MainViewController() override;

    // View life.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    // A piece's picture with this game's look.
    std::shared_ptr<platform::Image> getImageForChecker(const std::shared_ptr<Checker>& checker) const;

    // Layout and orientation.
    void layoutSubviewsInternal() { layoutSubviewsInternal(0); }
    void layoutSubviewsInternal(int orientation);
    bool shouldAutorotate() override { return true; }
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // Games.
    void applyGameStartWithMode(int mode, int turn) override;
    void startGameWithComputer(bool computer, bool first, const std::string& moves) {
        startGameWithComputer(computer, first, moves, false);
    }
    void startGameWithComputer(bool computer, bool first, const std::string& moves, bool withdraw);
    void applyCheckerColorNo(int n) override;
    void applyDifficulty(int level, bool autoDifficulty) override;
    // Main thread only (asserted in debug builds): every save, the lifecycle's included, runs
    // there, so the record needs no lock of the screen's (the judge, the data store and the other
    // services guard their own state).
    void saveGameState() override;
    // The save as the program ends (DataManager::saveGameStateAtEnd); after it the stored game is
    // no longer read or made at launch.
    void saveGameStateAtEnd();
    void restoreTimers();
    bool isTurnOfPlayer(int player) const;

    // Taps and move selection.
    void imageTapped(TapImageView* view) override;
    void possibleMoveTapped(TapImageView* view) override;
    // With a piece view: selects it and marks its targets; with nullptr: clears the selection and
    // shows what may move.
    void presentSelection(TapImageView* view);
    void cleanSelection();
    void applyChosenUpgradeFigure(int figureType, const std::shared_ptr<ChessFigureMove>& move) override;

    // Move presentation (main thread).
    void presentNotification(const std::string& text, float duration);

    // Toolbar commands.
    void newTapped() override;
    void undoTapped() override;
    void settingsTapped() override;
    void helpTapped() override;

    // Results and the dialog slot.
    void dismissActiveDialog();
    void dialogClosing(NonModalDialog* dialog) override;
    void dialogClosed(NonModalDialog* dialog) override;
    void presentGameResult(int result);
    void presentSuggestWithdraw();
    void applyAcceptedWithdraw() override;
    void applyDeclinedWithdraw() override;
    void stopActivityGadget() override;
    // The result text key and sound name for a result in a game mode with a colour number.
    static std::string resultTextKey(int result, int gameMode, int checkerColorNo);
    static std::string resultSoundName(int result, int gameMode);

    // The judge's callbacks. They come through the judge's plain delegate slots, on the main thread
    // or on a game thread (the computer's search, an undo); the screen empties the slots when it
    // goes. What they hand to the main thread holds the screen weakly (onMain). A game thread also
    // reads animationInProgress_ while it waits for an animation: the screen outlives its games'
    // threads, since the application keeps it for the whole process and tests let background work
    // end before they let it go.
    void BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>& board) override;
    void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>& history,
                               const std::shared_ptr<CheckersPlayer>& player) override;
    void MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>& history,
                            const std::shared_ptr<CheckersPlayer>& player) override;
    void MoveUndoEnded() override;
    void MoveSkippedDelegate() override;
    void BoardGameEndDelegate(int result) override;

    // Two-device games over the Game Center link (MainViewControllerRemote.cpp).
    void startRemoteGameWithTurn(int turn);
    void startRemoteInvitedGameWithTurn(int turn) { startRemoteGameWithTurn(turn); }
    void flipBoard();
    void endGameTapped();
    void surrenderTapped() override;
    void proposeDrawTapped() override;
    void leaderboardsTapped() override;
    void handleDrawPoposition();
    void handleDrawRejection();
    void presentRemoteDraw();
    void presentRemoteSurrender();
    void presentRemoteDisconnected();
    void makeForcedUndo(size_t count, const std::string& record, std::shared_ptr<void> untilDone = nullptr);
    void reportWin();
    void setGameCenter(std::shared_ptr<GameCenter> center) { gameCenter_ = std::move(center); }
    // What answers the link for this screen (pass it to GameCenter::registerDelegate).
    RemoteGameDelegate* remoteGameDelegate();

    // Fields.
    bool isInitialLaunch() const { return isInitialLaunch_; }
    bool animationInProgress() const override { return animationInProgress_.load(); }
    bool undoInProgress() const { return undoInProgress_.load(); }
    bool needsRatingsDialog() const { return needsRatingsDialog_; }
    bool wasGameEnd() const override { return wasGameEnd_; }
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }
    int lockedOrientation() const override { return lockedOrientation_; }
    void setLockedOrientation(int o) override { lockedOrientation_ = o; }
    int checkerColorNo() const override { return checkerColorNo_; }
    int difficulty() const override { return difficulty_; }
    bool autoDifficulty() const override { return autoDifficulty_; }
    int gameMode() const override { return gameMode_; }
    int gameStartTurn() const { return gameStartTurn_; }
    int boardSizeID() const { return boardSizeID_; }
    const std::shared_ptr<CheckersGameJudge>& judge() const override { return judge_; }
    const std::shared_ptr<GameState>& savedGameState() const { return savedGameState_; }
    const std::shared_ptr<platform::ImageView>& splashView() const { return splashView_; }
    const std::shared_ptr<BoardView>& boardView() const { return boardView_; }
    const std::shared_ptr<platform::ImageView>& boardBorderView() const { return boardBorderView_; }
    const std::vector<std::shared_ptr<TapImageView>>& checkersW() const { return boardView_->checkersW(); }
    const std::vector<std::shared_ptr<TapImageView>>& possibleMoves() const { return boardView_->possibleMoves(); }
    const std::vector<std::shared_ptr<platform::ImageView>>& highlightedCells() const {
        return boardView_->highlightedCells();
    }
    const std::shared_ptr<TapImageView>& selectionView() const { return boardView_->selectionView(); }
    const std::shared_ptr<platform::ImageView>& movingCheckerView() const { return boardView_->movingCheckerView(); }
    const std::vector<std::shared_ptr<platform::Label>>& borderLabels() const { return boardView_->borderLabels(); }
    const std::shared_ptr<ActivityGadget>& activityGadget() const { return activityGadget_; }
    const std::shared_ptr<ToolbarGadget>& toolbarGadget() const { return toolbarGadget_; }
    const std::shared_ptr<ChessScoreGadget>& scoresGadget() const { return scoresGadget_; }
    const std::shared_ptr<NonModalDialog>& activeDialog() const { return activeDialog_; }

private:
    std::shared_ptr<MainViewController> self() {
        return std::static_pointer_cast<MainViewController>(shared_from_this());
    }

    // View life.
    void showSplash();
    void fadeSplash();
    void fadeSplashStopped();
    static void prepareSounds();
    void applyBoardSize(int size);

    // Board views (kept by boardView; these forward to it with this game's look).
    void buildBoard();
    void buildBorderLabels();
    void layoutBorderLabels();
    void bindBoardToData(const std::shared_ptr<CheckersBoardData>& board);
    void presentBoard();
    std::shared_ptr<platform::Image> getImageForCheckerMove(const std::shared_ptr<CheckerMove>& move, bool after) const;
    bool highlightCells() const { return boardView_->highlightCells(); }
    void layoutBoard(int unused = 0);

    // Games.
    void startLaunchGame();
    void handleExternalDataChanged() { startLaunchGame(); }
    bool startSavedGame();
    void saveGameStateWithLiveDataLocked(bool live, bool atEnd = false);
    // Replays the stored moves on the new judge; false (after logging) when a step fails.
    bool replayMoves(const std::string& moves, bool first, bool withdraw);
    void keepUnreplayableHistory(const std::string& moves);

    // Taps, and the move and undo presentation (main thread).
    bool checkCanTapBoard();
    void applyChosenUpgradeFigureDelayed(const std::shared_ptr<ChessFigureMove>& move);
    // `check`: the step left the other side in check with a reply, read when it was reported.
    void presentMove(const std::shared_ptr<CheckerMove>& move, bool check);
    void presentUndoMove(const std::shared_ptr<CheckerMove>& move);
    void presentCheckerBeat(const std::shared_ptr<platform::View>& view);
    void presentCheckerUnbeat(const std::shared_ptr<platform::View>& view);
    void presentCheck();
    void updateActivityForCurrentState();

    // Results and the dialog slot.
    void prepareDialog(NonModalDialog& dialog);
    void killCurrentDialog();
    void showRatingsDialog();
    void presentMessageBox(const std::string& text);
    // The screen has no skip button: nothing to hide.
    void hideSkipButton() {}

    // Runs `fn` with the screen on the main thread (at once when already there) and waits for it;
    // nothing runs once the screen has gone.
    void onMain(const std::function<void(MainViewController&)>& fn);
    // Posts `fn` on the main run loop after `delay` seconds; it runs only while the screen lives.
    void after(double delay, std::function<void(MainViewController&)> fn);
    // How the board draws this game's pieces.
    BoardView::Look look() const;
    // Whether a reported step belongs to the game on the screen (a replaced game's search may
    // still report its move).
    bool isCurrentGameMove(const std::shared_ptr<CheckerMove>& move) const;
    // `untilDone` is held until the judge's undo has returned (the link waits for it).
    void startUndoThread(bool twoMoves, std::shared_ptr<void> untilDone = nullptr);
    // The records in the judge's history (0 without a judge).
    size_t historyCount() const;

    // Every dialog comes in through one of these two: the dialog in the slot is killed, the screen
    // becomes the new one's delegate and the new one takes the slot. An overlay is laid on the
    // screen's view (turned by half a turn towards the player at the top when `turned`); a page
    // flip turns the board's border away and the dialog in at its place, with the toolbar, the
    // score and the thinking indicator out of the way.
    void presentOverlayDialog(const std::shared_ptr<NonModalDialog>& dialog, bool turned = false);
    void presentPageFlipDialog(const std::shared_ptr<NonModalDialog>& dialog, int animation);
    // Stops the clocks while a dialog holds the game; the next dialogClosed resumes them.
    void pauseForDialog();

    // What differs between the ways a game ends; endGame takes each through the same steps.
    struct GameEnding {
        GameCourse::EndReason reason = GameCourse::EndReason::Result;
        int result = ResultNone;
        std::string sound{};
        // No box (the dialog that ended the game closes by itself), the result box, or a message
        // box with `text`, or with `wonText` when the end counts as a win on the leaderboard.
        enum class Box { None, Result, Message } box = Box::None;
        std::string text{};
        std::string wonText{};
    };
    // The one way a game ends: the judge marks the end, the thinking indicator stops, the selection
    // goes, the screen notes the end, the game is stored (or deliberately not, see
    // GameCourse::endOf), the result is counted (leaderboard, rating prompt, the other device),
    // the sound plays and the box comes up.
    void endGame(const GameEnding& end);
    void markEndOnJudge(GameCourse::EndReason reason);
    // After the computer's step: the draw offer, when the rules call for one.
    void offerDrawAfter(const CheckerMove& step);
    // Remote games: the link they run over (the process-wide one unless another is set), the
    // second player, a rematch, the undo command's case, a declined draw and a game end.
    std::shared_ptr<GameCenter> gameCenter();
    std::shared_ptr<CheckersPlayer> makeRemotePlayer();
    void rematchDelayed();
    // False (after the sound, or a sign-in) while the link has no connected match or turn.
    bool remoteBoardTapAllowed();
    void remoteUndoTapped();
    void remoteDrawDeclined();
    // Sends the other device the final history of a game this side ended.
    void tellOpponentTheEnd();

    bool isInitialLaunch_ = true;
    bool ended_ = false;  // the program has ended: its last save is made
    // Read by the computer's and the undo's threads while they wait for an animation to end.
    std::atomic<bool> animationInProgress_{false};
    std::atomic<bool> undoInProgress_{false};
    bool autoDifficulty_ = false;
    bool wasGameEnd_ = false;
    bool paused_ = false;
    bool needsRatingsDialog_ = false;
    std::shared_ptr<platform::ImageView> splashView_;
    // Made with the screen, so the forwarding accessors always have a board to ask.
    std::shared_ptr<BoardView> boardView_ = std::make_shared<BoardView>();
    std::shared_ptr<platform::ImageView> boardBorderView_;
    std::shared_ptr<CheckersGameJudge> judge_;
    std::shared_ptr<ActivityGadget> activityGadget_;
    std::shared_ptr<ToolbarGadget> toolbarGadget_;
    std::shared_ptr<NonModalDialog> activeDialog_;
    int lockedOrientation_ = 0;
    int checkerColorNo_ = 1;
    int difficulty_ = 3;
    int gameMode_ = 1;
    int gameStartTurn_ = 1;
    std::shared_ptr<GameState> savedGameState_;
    std::shared_ptr<ChessScoreGadget> scoresGadget_;
    int withdrawNotifiedAtMove_ = 0;
    int boardSizeID_ = 2;
    std::shared_ptr<GameCenter> gameCenter_;
    std::shared_ptr<RemoteGameDelegate> remoteGameDelegate_;
};
