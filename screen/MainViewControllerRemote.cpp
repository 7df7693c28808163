// The game screen in a game between two devices: it starts the games the link agrees on, asks for
// rematches, offers and answers draws, surrenders, shows the opponent's surrender, draw and
// disconnection, takes back a move the other side took back and reports wins to the leaderboard.
#include <mutex>
#include <vector>

#include "core/BoardTypes.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "dialogs/SurrenderDialog.h"
#include "dialogs/WithdrawDialog.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "screen/ActivityGadget.h"
#include "screen/MainViewController.h"
#include "services/GameCourse.h"
#include "services/SoundEngine.h"

using namespace platform;

namespace {

// Delay handed to after() before the rematch request goes out, used only when the link is still
// connected to a game; otherwise the delay is 0.0.
constexpr double kRematchAfterConnected = 1.0;

void play(const char* name) { SoundEngine::instance().playSound(name); }

// Yields null when there is no judge or when its second player is not a RemotePlayer, since
// dynamic_pointer_cast returns null on a failed cast.
std::shared_ptr<RemotePlayer> remotePlayerOf(const std::shared_ptr<CheckersGameJudge>& judge) {
    return judge ? std::dynamic_pointer_cast<RemotePlayer>(judge->SecondPlayer()) : nullptr;
}

// Answers the link for one screen. The link keeps it by a plain pointer, so it stays alive for the
// whole process and does nothing once its screen has gone.
class RemoteScreen final : public RemoteGameDelegate, public RemoteGameDelegate::ActivityGadget {
public:
    // Holds the screen weakly so that the delegate, which is never freed, does not keep a closed
    // screen alive; every forwarder locks it first and does nothing if it has expired.
    explicit RemoteScreen(std::weak_ptr<MainViewController> screen) : screen_(std::move(screen)) {}

    void dismissActiveDialog() override { with(&MainViewController::dismissActiveDialog); }
    void flipBoard() override { with(&MainViewController::flipBoard); }
    void startRemoteGameWithTurn(int turn) override {
        if (auto s = screen_.lock()) s->startRemoteGameWithTurn(turn);
    }
    void startRemoteInvitedGameWithTurn(int turn) override {
        if (auto s = screen_.lock()) s->startRemoteInvitedGameWithTurn(turn);
    }
    void cleanSelection() override { with(&MainViewController::cleanSelection); }
    // The delegate is its own activity gadget, and it forwards start and stop only while both the
    // screen and the screen's gadget exist.
    RemoteGameDelegate::ActivityGadget* activityGadget() override { return this; }
    void startAnimating() override {
        if (auto s = screen_.lock(); s && s->activityGadget()) s->activityGadget()->startAnimating();
    }
    void stopAnimating() override {
        if (auto s = screen_.lock(); s && s->activityGadget()) s->activityGadget()->stopAnimating();
    }
    void presentSelection(std::nullptr_t) override {
        if (auto s = screen_.lock()) s->presentSelection(nullptr);
    }
    void handleDrawPoposition() override { with(&MainViewController::handleDrawPoposition); }
    void handleDrawRejection() override { with(&MainViewController::handleDrawRejection); }
    // Returns null once the screen has gone, so callers must check the judge.
    std::shared_ptr<CheckersGameJudge> judge() override {
        auto s = screen_.lock();
        return s ? s->judge() : nullptr;
    }
    void presentRemoteDisconnected() override { with(&MainViewController::presentRemoteDisconnected); }
    void makeForcedUndo(size_t count, const std::string& record, std::shared_ptr<void> untilDone) override {
        if (auto s = screen_.lock()) s->makeForcedUndo(count, record, std::move(untilDone));
    }
    void presentRemoteDraw() override { with(&MainViewController::presentRemoteDraw); }
    void presentRemoteSurrender() override { with(&MainViewController::presentRemoteSurrender); }

private:
    // Runs a no-argument screen method through a member pointer, so the one-line overrides above
    // share a single lock-and-check.
    void with(void (MainViewController::*op)()) {
        if (auto s = screen_.lock()) ((*s).*op)();
    }

    std::weak_ptr<MainViewController> screen_;
};

}  // namespace

// Fetches the singleton on first use and caches it in gameCenter_, so later calls return the
// cached pointer.
std::shared_ptr<GameCenter> MainViewController::gameCenter() {
    if (!gameCenter_) gameCenter_ = GameCenter::instance();
    return gameCenter_;
}

// Builds the delegate once per screen and also pushes it into a function-static vector that is
// never cleared, so the raw pointer returned here stays valid for the process. The mutex guards
// only the vector, not the remoteGameDelegate_ check.
RemoteGameDelegate* MainViewController::remoteGameDelegate() {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<RemoteGameDelegate>> kept;
    if (!remoteGameDelegate_) {
        remoteGameDelegate_ = std::make_shared<RemoteScreen>(self());
        std::lock_guard lock(mutex);
        kept.push_back(remoteGameDelegate_);
    }
    return remoteGameDelegate_.get();
}

// Returns null unless there is a game center with a current match.
std::shared_ptr<CheckersPlayer> MainViewController::makeRemotePlayer() {
    auto center = gameCenter();
    if (!center || !center->currentMatch()) return nullptr;
    return std::make_shared<RemotePlayer>(center);
}

// Allows a tap only when connected and both the local judge (player 1) and the game center agree
// it is our turn. Not connected and logged out with a login possible: it starts a login silently.
// Otherwise it tries to reconnect to the stored game if that is possible and plays "Select". A
// refused turn also plays "Select".
bool MainViewController::remoteBoardTapAllowed() {
    auto center = gameCenter();
    if (!center) return false;
    if (!center->isConnectedToGame()) {
        if (!center->isLoggedIn() && center->canTryLogin()) {
            center->login();
            return false;
        }
        if (center->canTryConnectToGame()) center->connectToCurrentStoredGame();
        play("Select");
        return false;
    }
    if (!isTurnOfPlayer(1) || !center->isMyTurn()) {
        play("Select");
        return false;
    }
    return true;
}

// ---- Starting games and rematches -------------------------------------------------------------

void MainViewController::startRemoteGameWithTurn(int turn) {
    // The colour is applied before the game starts in remote mode with the same turn, and the
    // state is saved. Any dialog still in the slot is then dismissed, including the hidden one
    // flipBoard leaves.
    activityGadget_->stopAnimatingAnimated(false);
    applyCheckerColorNo(turn);
    applyGameStartWithMode(GameModeRemote, turn);
    saveGameState();
    if (activeDialog_) activeDialog_->dismissDialog();
}

// Clears the current dialog, then starts a new local game with newTapped.
void MainViewController::flipBoard() {
    killCurrentDialog();
    newTapped();
    // Keeps the slot taken, unseen, until the rematch starts and dismisses it.
    if (activeDialog_) activeDialog_->setAlpha(0);
}

// The rematch swaps sides: colour 1 asks for turn 2, and colour 2 asks for turn 1.
void MainViewController::rematchDelayed() {
    if (auto center = gameCenter()) center->rematchWithTurn(3 - checkerColorNo_);
}

// The undo button does two jobs. During a game it opens the surrender dialog. After the end it
// asks for a rematch when the center allows one, flipping the board first and delaying the request
// while connected.
void MainViewController::remoteUndoTapped() {
    if (!judge_) return;
    if (judge_->Status() != StatusOver) {
        endGameTapped();
        return;
    }
    auto center = gameCenter();
    if (!center || !center->canRematch()) return;
    flipBoard();
    after(center->isConnectedToGame() ? kRematchAfterConnected : 0.0,
          [](MainViewController& s) { s.rematchDelayed(); });
}

// ---- Surrender and draws ----------------------------------------------------------------------

void MainViewController::endGameTapped() {
    pauseForDialog();
    play("PaperShift");
    presentOverlayDialog(std::make_shared<SurrenderDialog>(this));
}

// Ends with ResultBlackWon and "Lost" because the local side counts as white, as
// presentRemoteSurrender's ResultWhiteWon and "Win" show.
void MainViewController::surrenderTapped() {
    if (gameMode_ != GameModeRemote || !judge_) return;
    endGame({.reason = GameCourse::EndReason::Surrendered, .result = ResultBlackWon, .sound = "Lost"});
}

// The spinner started here runs until a rejection or a later state update. The send is deferred
// and reads judge_ when it runs, so nothing is sent if no remote player is there by then.
void MainViewController::proposeDrawTapped() {
    activityGadget_->startAnimating();
    cleanSelection();
    play("PaperShift");
    after(0, [](MainViewController& s) {
        if (auto remote = remotePlayerOf(s.judge_)) remote->sendProposeDraw();
    });
}

// Resets the activity indicator, then sends the decline on a deferred call that finds the remote
// player the same way as the proposal.
void MainViewController::remoteDrawDeclined() {
    updateActivityForCurrentState();
    after(0, [](MainViewController& s) {
        if (auto remote = remotePlayerOf(s.judge_)) remote->sendDeclineDraw();
    });
}

void MainViewController::handleDrawPoposition() {
    pauseForDialog();
    presentOverlayDialog(std::make_shared<WithdrawDialog>(this, "Opponent Proposes a Draw"));
    play("Draw");
}

// Stops the waiting that proposeDrawTapped started by recomputing the activity state, then tells
// the player.
void MainViewController::handleDrawRejection() {
    play("PaperShift");
    updateActivityForCurrentState();
    presentMessageBox("Opponent Rejected a Draw");
}

// ---- The game ends ----------------------------------------------------------------------------

void MainViewController::tellOpponentTheEnd() {
    // The judge tells no player of the end, so the last record would otherwise stay here.
    if (auto remote = remotePlayerOf(judge_)) remote->NotifyAboutGameEnd();
}

// The opponent's draw ends the game as ResultDraw with a message box.
void MainViewController::presentRemoteDraw() {
    endGame({.reason = GameCourse::EndReason::OpponentDraw,
             .result = ResultDraw,
             .sound = "Draw",
             .box = GameEnding::Box::Message,
             .text = "A Draw"});
}

void MainViewController::presentRemoteSurrender() {
    endGame({.reason = GameCourse::EndReason::OpponentSurrendered,
             .result = ResultWhiteWon,
             .sound = "Win",
             .box = GameEnding::Box::Message,
             .text = "Opponent Surrenders"});
}

void MainViewController::presentRemoteDisconnected() {
    // The match may outlive its game: a game of another mode is no concern of the link's.
    if (gameMode_ != GameModeRemote || !judge_ || judge_->Status() == StatusOver) return;
    // Unlike the other endings, no .result is set; both .text and .wonText are handed to endGame.
    endGame({.reason = GameCourse::EndReason::OpponentDisconnected,
             .sound = "Draw",
             .box = GameEnding::Box::Message,
             .text = "Opponent Disconnected",
             .wonText = "Opponent Disconnected. You won"});
}

void MainViewController::makeForcedUndo(size_t count, const std::string& record, std::shared_ptr<void> untilDone) {
    // One undo at a time: the link waits for this one (until the undo thread lets go of
    // `untilDone`) before it applies anything more.
    if (gameMode_ != GameModeRemote || historyCount() == 0 || undoInProgress_) return;
    // Checked after the guards above: an undo arriving once the game is over is logged and
    // ignored.
    if (judge_->Status() == StatusOver) {
        Log("Forced undo after the end of the game dropped");
        return;
    }
    // A local move that came first would otherwise be the one taken back.
    if (!RemotePlayer::isLastRecord(*judge_, count, record)) {
        Log("Forced undo of " + record + " dropped: no longer the last record");
        return;
    }
    // untilDone is passed on to the undo thread, which holds the link until the undo finishes.
    startUndoThread(false, std::move(untilDone));
}

// Only remote wins add kRemoteWinPoints, and only when a game center exists.
void MainViewController::reportWin() {
    if (gameMode_ != GameModeRemote) return;
    if (auto center = gameCenter()) center->addScorePoints(GameCourse::kRemoteWinPoints);
}

void MainViewController::leaderboardsTapped() {
    if (auto center = gameCenter()) center->launchLeaderboards();
}
