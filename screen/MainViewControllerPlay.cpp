// The game screen at play: taps and selection, the presentation of moves and undos reported by the
// judge, the toolbar's commands, results and the dialog slot.
#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "chess/ChessGameJudge.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "dialogs/ChooseFigureDialog.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewGameDialog.h"
#include "dialogs/NonModalDialog.h"
#include "dialogs/RatingsDialog.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/WithdrawDialog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"
#include "screen/MainViewController.h"
#include "services/GameCourse.h"
#include "services/RatingsController.h"
#include "services/Settings.h"
#include "services/SoundEngine.h"

using namespace platform;

namespace {

// Matches the board's own step length, so the flight of a piece here and the notice's fades last
// as long as the board's animations.
constexpr double kMoveDuration = BoardView::kMoveDuration;
constexpr double kFadeDuration = 0.2;
// A tenth of a second: the polling step of waitWhile, and the delay before a step is shown again
// while another animation runs, before a chosen promotion is made and before the rating dialog
// opens.
constexpr double kRetryDelay = 0.1;
// How long an undo waits before asking again for a thread the system refused.
constexpr double kThreadRetryDelay = 0.5;
// Animations started with this option keep taking taps while they run, so the board stays usable
// during a flight.
constexpr int kAllowTouches = AnimationOptionAllowUserInteraction;

void play(const char* name) { SoundEngine::instance().playSound(name); }

// Row-major index on an 8-wide board. For example, HorPos 3 and VerPos 2 give 3 + 16 = 19. It
// picks a square's marker view out of possibleMoves().
int indexOf(BoardPosition p) { return p.HorPos + 8 * p.VerPos; }

// NoPosition for a null view or one without a square, which IsOnBoard then turns away in
// imageTapped.
BoardPosition positionOf(const TapImageView* v) {
    return v && v->associatedData() ? v->associatedData()->Position() : NoPosition;
}

// Skip, surrender and draw records move no piece, so presentUndoMove takes them back without a
// flight.
bool isSpecial(const CheckerMove& m) {
    return m.Type() == MoveTypeSkip || m.Type() == MoveTypeSurrender || m.Type() == MoveTypeDraw;
}

// Runs `read` under the judge's lock: the kinds of the pieces a step shows change under a promotion
// or its undo on the judge's thread.
void readPieces(const std::shared_ptr<CheckersGameJudge>& judge, const std::function<void()>& read) {
    // With no judge there is no lock to take, and `read` runs directly.
    if (judge) judge->withBoard([&](const auto&) { read(); });
    else read();
}

// Sleeps the calling (background) thread in 0.1 s steps while the flag is set.
void waitWhile(const std::atomic<bool>& flag) {
    while (flag.load()) Clock::current()->sleep(kRetryDelay);
}

}  // namespace

// Only a weak hold goes into the posted work, so a screen that has gone before the delay ends just
// drops `fn`. With a delay of 0 it still runs on a later pass, after the current call has
// returned.
void MainViewController::after(double delay, std::function<void(MainViewController&)> fn) {
    std::weak_ptr<MainViewController> weak = self();
    RunLoop::main().post(
        [weak, fn = std::move(fn)] {
            if (auto s = weak.lock()) fn(*s);
        },
        delay);
}

// ---- Taps and move selection ------------------------------------------------------------------

bool MainViewController::checkCanTapBoard() {
    // During an undo the judge has already taken the records back while the board still shows
    // them going; a move now would be ordered against the remaining undo steps by chance.
    bool can = judge_ && judge_->Status() == StatusPlaying && !undoInProgress_;
    // remoteBoardTapAllowed already plays its sound or starts the sign-in, so this returns without
    // a second sound.
    if (can && gameMode_ == GameModeRemote && !remoteBoardTapAllowed()) return false;
    // Against the computer or over the link, the board answers only the local player, and only on
    // that player's turn.
    if (can && (gameMode_ == GameModeComputer || gameMode_ == GameModeRemote) && !isTurnOfPlayer(1)) can = false;
    // A refused tap still gets the select sound as feedback.
    if (!can) play("Select");
    return can;
}

// Walks the judge's possible steps in order. The first step that starts on the tapped square
// selects that piece. A step that ends there counts only if that square's marker is showing, and
// then the tap is handled as a marker tap.
void MainViewController::imageTapped(TapImageView* v) {
    if (!checkCanTapBoard()) return;
    BoardPosition p = positionOf(v);
    if (!IsOnBoard(p)) return;
    auto moves = judge_->PossibleMoves();
    if (moves) {
        for (const auto& step : *moves) {
            if (step->FromPos() == p) {
                play("Select");
                presentSelection(v);
                return;
            }
            // A visible marker means the square is a target of what is selected now; hidden
            // markers are not treated as moves.
            if (!possibleMoves()[indexOf(p)]->isHidden() && step->ToPos() == p) {
                possibleMoveTapped(v);
                return;
            }
        }
    }
    // A square that is neither a source nor a shown target leaves the selection as it is.
    play("Select");
}

void MainViewController::possibleMoveTapped(TapImageView* v) {
    // A marker's report comes one pass after the touch; a second touch on it may be reported after
    // the first has made the move and the marker has gone, when the other side is to move.
    if (!judge_ || !v || (v->tapEventSelector() == TapImageView::TapEvent::PossibleMoveTapped && v->isHidden()))
        return;
    // Refused while the judge is taking records back; the undo's own steps are still being shown.
    if (undoInProgress_) {
        play("Select");
        return;
    }
    BoardPosition to = positionOf(v);
    auto selection = boardView_->selectionView();
    auto selected = selection ? selection->associatedData() : nullptr;
    // With nothing selected, `from` stays NoPosition unless the multiple-move case below finds a
    // source.
    BoardPosition from = selected ? selected->Position() : NoPosition;
    // When targets of all pieces are shown at once, the source is recovered from the steps that
    // land on `to`. If several land there, the last one in the list wins.
    if (boardView_->highlightMultipleMoves() && !selected)
        if (auto moves = judge_->PossibleMoves())
            for (const auto& step : *moves)
                if (step->ToPos() == to) from = step->FromPos();

    // A pawn reaching the last row asks for its piece; its step is made from the squares under the
    // judge's lock, with the question whether it is a pawn.
    std::shared_ptr<ChessFigureMove> promotion;
    // Only a selected piece reaching row 0 or 7, the board's edge rows, can be a promotion.
    if (selected && (to.VerPos == 0 || to.VerPos == 7))
        promotion = judge_->withBoard([&](const std::shared_ptr<CheckersBoardData>& board) {
            // Pieces of a checkers game are not ChessFigure, so they get nullptr and never raise
            // the choice dialog.
            const auto figure = std::dynamic_pointer_cast<ChessFigure>(selected->Checker());
            const bool pawn = figure && figure->FigureType() == FigurePawn;
            return pawn ? std::make_shared<ChessFigureMove>(board, from, to, MoveTypeMove) : nullptr;
        });
    // The step is held back until the dialog reports the chosen piece through
    // applyChosenUpgradeFigure.
    if (promotion) {
        // In a two-player game on one device, the dialog is turned towards the player at the top
        // when player 2 is to move.
        presentOverlayDialog(std::make_shared<ChooseFigureDialog>(this, promotion, checkerColorNo_ == 2),
                             gameMode_ == GameModeTwoPlayers && isTurnOfPlayer(2));
        return;
    }
    // The judge decides whether from→to is legal. What it does comes back through
    // MovePerformedDelegate.
    judge_->PerformMoveFrom(from, to);
}

void MainViewController::applyChosenUpgradeFigure(int figureType, const std::shared_ptr<ChessFigureMove>& move) {
    if (!move) return;
    move->setUpgradeFigureType(figureType);
    // The step is made a tenth of a second later, outside the dialog's callback, and only while
    // the screen lives.
    after(kRetryDelay, [move](MainViewController& s) { s.applyChosenUpgradeFigureDelayed(move); });
}

void MainViewController::applyChosenUpgradeFigureDelayed(const std::shared_ptr<ChessFigureMove>& move) {
    // The promotion belongs to the game it was chosen in.
    if (!judge_ || !move || move->Data() != judge_->data()) return;
    judge_->PerformMove(move);
}

void MainViewController::presentSelection(TapImageView* v) {
    // Without a piece, the sources are shown only while the local side may move.
    boardView_->presentSelection(v, judge_ ? judge_->PossibleMoves() : std::nullopt,
                                 isTurnOfPlayer(1) || gameMode_ == GameModeTwoPlayers);
}

void MainViewController::cleanSelection() { boardView_->cleanSelection(); }

// ---- The judge's callbacks --------------------------------------------------------------------

void MainViewController::onMain(const std::function<void(MainViewController&)>& fn) {
    // Held weakly and taken on the main thread, so the last hold on the screen, if it ever is this
    // one, is let go there.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // `fn` is captured by reference; it stays valid because the call blocks until the posted work
    // has run.
    RunLoop::main().runOnMainAndWait([weak, &fn] {
        if (auto s = weak.lock()) fn(static_cast<MainViewController&>(*s));
    });
}

void MainViewController::BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>&) {
    // The square views are rebound from the new board on the main thread, and the border labels
    // are laid out for it.
    onMain([](MainViewController& s) {
        s.presentBoard();
        s.layoutBorderLabels();
    });
}

namespace {
// Whether the step being reported left the other side in check with a reply (a mate gets the
// result instead). Read now, through the reporting judge and under its lock: by the time the main
// thread shows the step, the computer may be applying its answer to the same board.
bool reportedStepGivesCheck() {
    // Judges of other games than chess give false, so only chess shows the check notice.
    auto chess = std::dynamic_pointer_cast<ChessGameJudge>(CheckersGameJudge::reporting());
    if (!chess) return false;
    auto moves = chess->PossibleMoves();
    // An empty move list with check is mate, which is left to the result.
    return moves && !moves->empty() && chess->isCheck();
}
}  // namespace

void MainViewController::MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move,
                                               const std::shared_ptr<CheckersGameHistory>&,
                                               const std::shared_ptr<CheckersPlayer>&) {
    // Taken before any wait, so it describes this step and not a later answer.
    const bool check = reportedStepGivesCheck();
    if (RunLoop::isMainThread()) {
        // On the main thread the step is shown at once. presentMove itself posts itself again if
        // an animation is running.
        presentMove(move, check);
        return;
    }
    // The judge's thread is held until the running flight ends, so the computer's steps do not
    // pile up behind one another.
    waitWhile(animationInProgress_);
    onMain([move, check](MainViewController& s) { s.presentMove(move, check); });
}

void MainViewController::MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move,
                                            const std::shared_ptr<CheckersGameHistory>&,
                                            const std::shared_ptr<CheckersPlayer>&) {
    if (RunLoop::isMainThread()) {
        presentUndoMove(move);
        return;
    }
    // Each step is shown to its end before the judge takes back the next one.
    waitWhile(animationInProgress_);
    // onMain returns after presentUndoMove has raised the flag, so the wait below covers this
    // step's own flight.
    onMain([move](MainViewController& s) { s.presentUndoMove(move); });
    waitWhile(animationInProgress_);
}

void MainViewController::MoveUndoEnded() {
    // Read on the reporting thread, before the hop to the main thread, where the judge reporting
    // would no longer be known.
    auto from = CheckersGameJudge::reporting();
    onMain([from](MainViewController& s) {
        // The end of an undo of a game replaced meanwhile is no news for this one.
        if (!from || from != s.judge_) return;
        s.undoInProgress_ = false;
        // An undo that reopened a finished game leaves it unfinished in the stored record too.
        if (s.judge_->Status() == StatusPlaying) s.wasGameEnd_ = false;
        // Stores the history as it stands after the undo.
        s.saveGameState();
    });
}

void MainViewController::MoveSkippedDelegate() {
    onMain([](MainViewController& s) {
        // Against the computer or over the link, a skip that passes the turn away starts the
        // thinking indicator and shows no selection.
        if (s.gameMode_ == GameModeComputer || s.gameMode_ == GameModeRemote) {
            if (!s.isTurnOfPlayer(1)) {
                s.activityGadget_->startAnimating();
                return;
            }
            s.activityGadget_->stopAnimating();
        }
        // Once the turn comes back to the local side, its movable pieces are marked when
        // highlighting is on.
        if (s.highlightCells()) s.presentSelection(nullptr);
    });
}

void MainViewController::BoardGameEndDelegate(int result) {
    // A result found by an old game's thread just before a new game cut it loose is dropped, as
    // its moves are.
    std::weak_ptr<CheckersGameJudge> from = CheckersGameJudge::reporting();
    auto present = [from, result](MainViewController& s) {
        // A judge that has gone, or one that is not the screen's current judge, drops its result.
        if (auto judge = from.lock(); judge && judge == s.judge_) s.presentGameResult(result);
    };
    if (RunLoop::isMainThread()) {
        // On the main thread the result waits one pass, so endGame runs after the judge's own call
        // has returned, not inside it.
        after(0, present);
        return;
    }
    onMain(present);
}

// ---- Move and undo presentation ---------------------------------------------------------------

bool MainViewController::isCurrentGameMove(const std::shared_ptr<CheckerMove>& move) const {
    // Steps of a replaced game refer to other board data and fail this test.
    return move && judge_ && move->Data() == judge_->data();
}

void MainViewController::presentMove(const std::shared_ptr<CheckerMove>& m, bool check) {
    if (!isCurrentGameMove(m)) return;
    // While a flight runs, the step is posted again every tenth of a second until the flag is
    // clear.
    if (animationInProgress_) {
        after(kRetryDelay, [m, check](MainViewController& s) { s.presentMove(m, check); });
        return;
    }
    // Raised before the flight and cleared in its completion. Threads in waitWhile and the posted
    // retries wait on it.
    animationInProgress_ = true;
    play(m->WasUpgraded() ? "Queen" : "Drop");

    BoardView::StepViews step;
    std::shared_ptr<Image> landed;
    // Views and the landed picture are taken under the judge's lock, because a promotion may
    // change the piece's kind meanwhile.
    readPieces(judge_, [&] {
        step = boardView_->stepViews(m, false);
        landed = getImageForCheckerMove(m, true);
    });
    auto fromView = step.from, toView = step.to, beatView = step.beat;
    boardView_->liftPiece(*fromView);

    const auto first = judge_->FirstPlayer();
    const bool firstToMove = isTurnOfPlayer(1);
    // A step by the local side that leaves it still to move (a turn of several steps) keeps the
    // moved piece selected; otherwise the selection shows only what may move.
    if (first && m->CheckerType() == first->MyCheckerType() && firstToMove)
        presentSelection(toView.get());
    else
        presentSelection(nullptr);
    scoresGadget_->showScore();

    // The indicator runs while the computer or the remote side is to move in a game still in play.
    if (!firstToMove && (gameMode_ == GameModeComputer || gameMode_ == GameModeRemote) &&
        judge_->Status() == StatusPlaying)
        activityGadget_->startAnimating();
    else if (firstToMove)
        activityGadget_->stopAnimating();

    if (check) presentCheck();

    auto moving = boardView_->movingCheckerView();
    Rect target = toView->frame();
    // Only when the taken piece stood on a square other than the target is its view faded out
    // after the landing.
    const bool enPassant = beatView && m->BeatPos() != m->ToPos();
    Animation::animate(
        kMoveDuration, 0, kAllowTouches, [moving, target] { moving->setFrame(target); },
        [this, weak = std::weak_ptr<MainViewController>(self()), toView, landed, beatView, enPassant, moving](bool) {
            auto s = weak.lock();
            if (!s) return;
            toView->setImage(landed);
            toView->setHidden(false);
            if (enPassant) after(0, [beatView](MainViewController& c) { c.presentCheckerBeat(beatView); });
            moving->setHidden(true);
            // Clearing the flag releases the waiting game threads and the posted retries.
            animationInProgress_ = false;
        });
    // The record is saved at once, while the flight is still running.
    saveGameState();
    offerDrawAfter(*m);
}

void MainViewController::offerDrawAfter(const CheckerMove& m) {
    GameCourse::DrawOfferSituation offer;
    offer.status = judge_->Status();
    offer.gameMode = gameMode_;
    offer.localToMove = isTurnOfPlayer(1);
    // True when the side to move changed with this step, so a step inside a multi-step turn does
    // not count as passing the turn.
    offer.stepPassedTurn = m.CheckerType() != judge_->TurnCheckerType();
    offer.commandsEnabled = toolbarGadget_->isUserInteractionEnabled();
    offer.records = static_cast<int>(historyCount());
    offer.lastOfferAt = withdrawNotifiedAtMove_;
    // The move-list check is handed to GameCourse as a function, so GameCourse decides whether it
    // is run.
    const bool offers = GameCourse::offersDraw(offer, [this] {
        // Only where an ordinary step is next.
        auto moves = judge_->PossibleMoves();
        return moves && !moves->empty() && moves->front()->Type() == MoveTypeMove && judge_->CheckSuggestWithdraw();
    });
    if (offers) {
        // The record count of this offer becomes lastOfferAt for the next decision.
        withdrawNotifiedAtMove_ = offer.records;
        // Posted so presentMove finishes and its flight starts before the dialog pauses the game.
        after(0, [](MainViewController& s) { s.presentSuggestWithdraw(); });
    }
}

void MainViewController::presentUndoMove(const std::shared_ptr<CheckerMove>& m) {
    if (!isCurrentGameMove(m)) return;
    if (animationInProgress_) {
        after(kRetryDelay, [m](MainViewController& s) { s.presentUndoMove(m); });
        return;
    }
    const auto first = judge_->FirstPlayer();
    // Evaluated again in the flight's completion, so there it reads the turn as it is after the
    // undo.
    auto selectsAfterUndo = [this, m, first] {
        return (first && m->CheckerType() == first->MyCheckerType() && isTurnOfPlayer(1)) ||
               gameMode_ == GameModeTwoPlayers;
    };
    // Over the link, the indicator runs while the remote side is to move in a game in play, and
    // stops on the local turn.
    auto remoteIndicator = [this] {
        if (gameMode_ != GameModeRemote) return;
        if (!isTurnOfPlayer(1) && judge_->Status() == StatusPlaying)
            activityGadget_->startAnimating();
        else if (isTurnOfPlayer(1))
            activityGadget_->stopAnimating();
    };
    // Records that moved no piece only refresh the score, the indicator and the selection.
    if (isSpecial(*m)) {
        play("Drop");
        cleanSelection();
        scoresGadget_->showScore();
        remoteIndicator();
        if (selectsAfterUndo()) presentSelection(nullptr);
        return;
    }
    const bool upgraded = m->WasUpgraded();
    play("Drop");
    // Raised only for real steps; the special records above return without touching it.
    animationInProgress_ = true;

    BoardView::StepViews step;
    std::shared_ptr<Image> unpromoted, taken;
    readPieces(judge_, [&] {
        step = boardView_->stepViews(m, true);
        if (upgraded) unpromoted = getImageForCheckerMove(m, false);
        if (step.beat) taken = getImageForChecker(m->BeatChecker());
    });
    auto fromView = step.from, toView = step.to, beatView = step.beat;
    // A promoted piece flies back showing its picture from before the promotion.
    if (upgraded) toView->setImage(unpromoted);
    // The source square takes the target's picture; it stays hidden until the flight lands there.
    fromView->setImage(toView->image());
    cleanSelection();
    boardView_->liftPiece(*toView);
    // The taken piece's picture goes back on its square, which is faded in after the landing.
    if (beatView) beatView->setImage(taken);
    scoresGadget_->showScore();

    auto moving = boardView_->movingCheckerView();
    Rect target = fromView->frame();
    Animation::animate(
        kMoveDuration, [moving, target] { moving->setFrame(target); },
        [this, weak = std::weak_ptr<MainViewController>(self()), fromView, beatView, moving, selectsAfterUndo](bool) {
            auto s = weak.lock();
            if (!s) return;
            fromView->setHidden(false);
            if (beatView) {
                // Shown from alpha 0 so that presentCheckerUnbeat fades it in.
                beatView->setAlpha(0);
                beatView->setHidden(false);
                after(0, [beatView](MainViewController& c) { c.presentCheckerUnbeat(beatView); });
            }
            moving->setHidden(true);
            // Checks the judge because it may have been let go while the flight ran.
            if (judge_ && selectsAfterUndo()) presentSelection(fromView.get());
            animationInProgress_ = false;
        });
    remoteIndicator();
}

void MainViewController::presentCheckerBeat(const std::shared_ptr<View>& v) {
    if (!v) return;
    Animation::animate(
        kFadeDuration, [v] { v->setAlpha(0); },
        [v](bool) {
            v->setHidden(true);
            // Alpha goes back to 1 once hidden, so a later unbeat that sets alpha 0 itself starts
            // from a known state.
            v->setAlpha(1);
        });
}

void MainViewController::presentCheckerUnbeat(const std::shared_ptr<View>& v) {
    if (!v) return;
    Animation::animate(kFadeDuration, [v] { v->setAlpha(1); });
}

void MainViewController::presentCheck() { presentNotification("Check", 0.5f); }

void MainViewController::presentNotification(const std::string& text, float duration) {
    // Scale: 2 on a pad, otherwise the screen width over 320. For example, a width of 375 gives
    // about 1.17.
    const double s = Screen::isPad() ? 2.0 : Settings::screenSize().width / 320.0;
    auto font = NonModalDialog::getDefaultFontForID(DialogFontTitle);
    double tw = font ? font->measure(text).width : 0;
    // Wider texts get a wider margin. For example, with s = 1, a text 100 wide gives a box 134
    // wide, and one 150 wide gives 200.
    double w = tw > 120 ? tw + s * 50 : tw + s * 34;
    double h = s * 60;
    double W = view()->bounds().width(), H = view()->bounds().height();
    // The bounds may still be portrait while the status bar is landscape, so they are swapped and
    // the notice is centred on what the player sees.
    if (W < H && isLandscape(Application::shared().statusBarOrientation())) std::swap(W, H);
    Rect frame{(W - w) / 2, (H - h) / 2, w, h};

    auto image = std::make_shared<ImageView>(Image::named("MessageBox.png"));
    image->setFrame(frame);
    image->setUserInteractionEnabled(false);
    image->setTestId("notice.box");
    auto label = std::make_shared<Label>(frame);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(font);
    if (auto c = NonModalDialog::getDefaultColorForID(DialogColorText)) label->setTextColor(*c);
    label->setText(Bundle::localizedString(text));
    label->setUserInteractionEnabled(false);
    label->setTestId("notice");
    // Both views start invisible and are turned half a turn for player 2 in a two-player game.
    for (View* v : {static_cast<View*>(image.get()), static_cast<View*>(label.get())}) {
        v->setAlpha(0);
        if (gameMode_ == GameModeTwoPlayers && isTurnOfPlayer(2))
            v->setTransform(AffineTransform::rotation(std::numbers::pi));
    }
    view()->addSubview(image);
    view()->addSubview(label);
    // Fades in, holds for `duration` as the delay of the second animation, fades out, and then
    // both views are removed.
    Animation::animate(
        kMoveDuration, 0, kAllowTouches,
        [image, label] {
            image->setAlpha(1);
            label->setAlpha(1);
        },
        [image, label, duration](bool) {
            Animation::animate(
                kMoveDuration, duration, kAllowTouches,
                [image, label] {
                    image->setAlpha(0);
                    label->setAlpha(0);
                },
                [image, label](bool) {
                    image->removeFromSuperview();
                    label->removeFromSuperview();
                });
        });
}

void MainViewController::updateActivityForCurrentState() {
    if (!judge_) return;
    if (judge_->Status() == StatusPlaying) {
        // Outside a two-player game, the other side's turn shows the indicator and no selection;
        // the local turn shows what may move.
        if (gameMode_ != GameModeTwoPlayers && !isTurnOfPlayer(1)) {
            activityGadget_->startAnimating();
            cleanSelection();
        } else {
            activityGadget_->stopAnimating();
            presentSelection(nullptr);
        }
        return;
    }
    // A game no longer in play shows neither the indicator nor a selection.
    activityGadget_->stopAnimating();
    cleanSelection();
}

// ---- Toolbar commands -------------------------------------------------------------------------

void MainViewController::newTapped() {
    // The clocks stop before the dialog; dialogClosed resumes them.
    pauseForDialog();
    presentPageFlipDialog(std::make_shared<NewGameDialog>(this), DialogAnimationTurn);
}

void MainViewController::settingsTapped() {
    pauseForDialog();
    presentPageFlipDialog(std::make_shared<SettingsDialog>(this), DialogAnimationTurn);
}

void MainViewController::helpTapped() {
    pauseForDialog();
    // This dialog is not given the screen here; prepareDialog makes the screen its delegate when
    // it is presented.
    presentPageFlipDialog(std::make_shared<HelpDialog>(Rect{}), DialogAnimationTurnShrink);
}

void MainViewController::showRatingsDialog() {
    // Opens without pausing the game, unlike the toolbar's dialogs.
    presentPageFlipDialog(std::make_shared<RatingsDialog>(this), DialogAnimationTurn);
}

void MainViewController::startUndoThread(bool twoMoves, std::shared_ptr<void> untilDone) {
    // Raised before the thread starts, so taps are refused at once. MoveUndoEnded clears it for
    // this judge.
    undoInProgress_ = true;
    // The thread holds its own copy of the judge, so a new game that replaces judge_ does not take
    // it from under the undo.
    auto judge = judge_;
    // `untilDone` goes with the thread's work, which is let go once the judge's undo has returned.
    if (startThread(
            [judge, twoMoves, untilDone] {
                if (twoMoves)
                    judge->UndoTwoLastRoutedMoves();
                else
                    judge->UndoLastRoutedMove();
            },
            twoMoves ? "undo two moves" : "undo one move"))
        return;
    // The system refused a thread. The undo stays under way (taps wait) and is asked for again
    // shortly, unless a new game has replaced this one meanwhile.
    Log("The undo is tried again shortly");
    after(kThreadRetryDelay, [judge, twoMoves, untilDone](MainViewController& s) {
        // Asked again only while the same game is on screen and its undo is still marked under
        // way.
        if (s.judge_ == judge && s.undoInProgress_) s.startUndoThread(twoMoves, untilDone);
    });
}

void MainViewController::undoTapped() {
    // No undo while a flight or another undo runs, or without a game.
    if (animationInProgress_ || undoInProgress_ || !judge_) return;
    auto history = judge_->History();
    auto last = history ? history->LastMove() : nullptr;
    auto first = judge_->FirstPlayer();
    GameCourse::UndoSituation undo;
    undo.gameMode = gameMode_;
    undo.status = judge_->Status();
    undo.records = history ? history->Count() : 0;
    undo.localToMove = isTurnOfPlayer(1);
    undo.opponentToMove = isTurnOfPlayer(2);
    // True when the last record was made by the side other than the local player.
    undo.lastStepByOpponent = last && first && last->CheckerType() != first->MyCheckerType();
    // GameCourse chooses between one step, two steps (the opponent's answer and the player's
    // step), the link's undo, or nothing.
    switch (GameCourse::undoFor(undo)) {
        case GameCourse::Undo::TwoSteps: startUndoThread(true); break;
        case GameCourse::Undo::OneStep: startUndoThread(false); break;
        case GameCourse::Undo::Remote: remoteUndoTapped(); break;
        case GameCourse::Undo::None: break;
    }
}

// ---- Results and the dialog slot --------------------------------------------------------------

void MainViewController::prepareDialog(NonModalDialog& dialog) {
    dialog.setDelegate(this);
    dialog.setViewsToHide({activityGadget_, toolbarGadget_, scoresGadget_});
    dialog.setViewsToDisable({toolbarGadget_});
}

void MainViewController::killCurrentDialog() {
    if (!activeDialog_) return;
    // The slot is emptied before killDialog, so a dialogClosed it may report finds no match, and a
    // dialog put in the slot afterwards stays.
    auto dialog = std::move(activeDialog_);
    activeDialog_.reset();
    dialog->killDialog();
}

void MainViewController::dismissActiveDialog() {
    if (activeDialog_) activeDialog_->dismissDialog();
}

void MainViewController::dialogClosing(NonModalDialog*) {}

void MainViewController::dialogClosed(NonModalDialog* dialog) {
    // Resumes only what pauseForDialog stopped.
    if (paused_) {
        if (judge_) judge_->resumeGame();
        paused_ = false;
    }
    if (needsRatingsDialog_) {
        needsRatingsDialog_ = false;
        // The rating prompt noted by endGame opens a tenth of a second after the closing dialog.
        after(kRetryDelay, [](MainViewController& s) { s.showRatingsDialog(); });
    }
    // Only the dialog in the slot clears it; a killed dialog closing late leaves a newer one in
    // place.
    if (dialog && dialog == activeDialog_.get()) activeDialog_.reset();
}

std::string MainViewController::resultTextKey(int result, int gameMode, int checkerColorNo) {
    // Every result that is not a win, ResultNone included, gets the draw text.
    if (result != ResultWhiteWon && result != ResultBlackWon) return "Withdraw";
    const bool bottomWon = result == ResultWhiteWon;
    switch (gameMode) {
        // Worked case: white won with colour 1 gives Player 1 won; with colour 2 the same result
        // gives Player 2 won.
        case GameModeTwoPlayers: return bottomWon == (checkerColorNo != 2) ? "Player 1 won!" : "Player 2 won!";
        case GameModeRemote: return bottomWon ? "You won!" : "Opponent won";
        default: return bottomWon ? "You won!" : "Computer won!";
    }
}

std::string MainViewController::resultSoundName(int result, int gameMode) {
    if (result == ResultWhiteWon) return "Win";
    // On one device someone always wins, so a black win also sounds as a win there.
    if (result == ResultBlackWon) return gameMode == GameModeTwoPlayers ? "Win" : "Lost";
    return "Draw";
}

void MainViewController::presentGameResult(int result) {
    endGame({.reason = GameCourse::EndReason::Result,
             .result = result,
             .sound = resultSoundName(result, gameMode_),
             .box = GameEnding::Box::Result});
}

void MainViewController::markEndOnJudge(GameCourse::EndReason reason) {
    using Reason = GameCourse::EndReason;
    // A result the judge found is marked already; a draw and a surrender leave their record in the
    // history.
    if (!judge_ || reason == Reason::Result) return;
    if (reason == Reason::DrawAccepted) {
        judge_->DeclareWithdraw();
    } else if (reason == Reason::Surrendered) {
        // The local player gives up, also while the opponent is to move.
        const auto local = judge_->FirstPlayer();
        // Gives 0 when there is no first player.
        judge_->DeclareSurrender(local ? local->MyCheckerType() : 0);
    } else {
        judge_->EndGame();
    }
}

void MainViewController::endGame(const GameEnding& end) {
    // The judge is marked first, so the later save and the history count see the ended game.
    markEndOnJudge(end.reason);
    GameCourse::EndSituation situation;
    situation.reason = end.reason;
    situation.result = end.result;
    situation.gameMode = gameMode_;
    situation.records = historyCount();
    situation.opponentToMove = isTurnOfPlayer(2);
    // Only a lost connection is judged by the predicted result; the rules need not work it out otherwise.
    if (judge_ && end.reason == GameCourse::EndReason::OpponentDisconnected)
        situation.predictedResult = judge_->GetPredictedGameResult();
    const GameCourse::EndDecision decision = GameCourse::endOf(situation);

    activityGadget_->stopAnimating();
    cleanSelection();
    // Endings without a box come from a dialog that closes itself, so the slot is left alone.
    if (end.box != GameEnding::Box::None) killCurrentDialog();
    wasGameEnd_ = true;
    // An end that is not written here is written by the next save (GameCourse::endOf says which).
    if (decision.save) saveGameState();
    if (decision.tellOpponent) tellOpponentTheEnd();
    if (decision.reportWin) reportWin();
    if (decision.countWin) {
        // Only notes that a rating prompt is due; dialogClosed opens it once the result box is
        // gone.
        const int64_t status = RatingsController::getRatingsStatus();
        const int64_t winsBefore = RatingsController::countEvent("Win");
        if (GameCourse::asksForRating(status, winsBefore)) needsRatingsDialog_ = true;
    }
    SoundEngine::instance().playSound(end.sound);
    if (end.box == GameEnding::Box::Result) {
        auto box = std::make_shared<MessageBox>(
            Bundle::localizedString(resultTextKey(end.result, gameMode_, checkerColorNo_)));
        box->setIdentifier("GameOver");
        // Two players on one device: turned towards the winner at the top.
        presentOverlayDialog(box, gameMode_ == GameModeTwoPlayers && end.result == ResultBlackWon);
    } else if (end.box == GameEnding::Box::Message) {
        // wonText is used only when the end counts as a win on the leaderboard and such a text was
        // given.
        presentMessageBox(decision.reportWin && !end.wonText.empty() ? end.wonText : end.text);
    }
}

void MainViewController::pauseForDialog() {
    if (judge_) judge_->pauseGame();
    paused_ = true;
}

void MainViewController::presentOverlayDialog(const std::shared_ptr<NonModalDialog>& dialog, bool turned) {
    // Overlays skip prepareDialog, so the toolbar, score and indicator stay in place under them.
    killCurrentDialog();
    dialog->setDelegate(this);
    if (turned) dialog->setTransform(AffineTransform::rotation(std::numbers::pi));
    dialog->presentDialogOnParent(view());
    activeDialog_ = dialog;
}

void MainViewController::presentPageFlipDialog(const std::shared_ptr<NonModalDialog>& dialog, int animation) {
    killCurrentDialog();
    if (!dialog) return;
    prepareDialog(*dialog);
    dialog->setAnimation(animation);
    // The dialog takes the place of the board's border view for its animation.
    dialog->presentDialogFromSubstitute(boardBorderView_);
    activeDialog_ = dialog;
}

void MainViewController::presentMessageBox(const std::string& text) {
    presentOverlayDialog(std::make_shared<MessageBox>(text));
}

void MainViewController::presentSuggestWithdraw() {
    // The game is paused while the offer is open; closing the dialog resumes it.
    pauseForDialog();
    presentOverlayDialog(std::make_shared<WithdrawDialog>(this));
    play("Draw");
}

void MainViewController::applyAcceptedWithdraw() {
    // No box: the draw dialog that led here closes by itself.
    endGame({.reason = GameCourse::EndReason::DrawAccepted, .result = ResultDraw, .sound = "Draw"});
}

void MainViewController::applyDeclinedWithdraw() {
    play("PaperShift");
    // Only a remote game tells the other device that the draw was declined.
    if (gameMode_ == GameModeRemote) remoteDrawDeclined();
}

// Stops the indicator without its animation.
void MainViewController::stopActivityGadget() { activityGadget_->stopAnimatingAnimated(false); }
