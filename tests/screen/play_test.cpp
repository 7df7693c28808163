// Playing on the game screen by taps: selection, moves, the computer's replies, undo, promotion,
// results and the toolbar's dialogs, all on the virtual clock.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "ScreenFixture.h"
#include "core/CheckersAutoPlayer.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayerBrain.h"
#include "core/ChessFigure.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NonModalDialog.h"
#include "dialogs/NewGameDialog.h"
#include "dialogs/SettingsDialog.h"
#include "platform/audio/AudioOutput.h"
#include "platform/data/Database.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StopRequest.h"
#include "platform/ui/Label.h"
#include "screen/ActivityGadget.h"
#include "services/GameState.h"
#include "services/Settings.h"
#include "services/RatingsController.h"
#include "tests/support/ClockWithAlarm.h"

using namespace platform;

namespace {

class PlayTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        AudioOutput::forceNull();
        AudioOutput::clearPlayedSounds();
    }

    // Starts the program on a stored game: mode, level and history.
    void launchWith(int mode, const std::string& moves, int level = 2) {
        {
            DataManager dm((dir_ / "data").string());
            auto r = dm.createGameState();
            r->setGameMode(mode);
            r->setPlayer1Color(1);
            r->setStartPlayer(1);
            r->setGameStartedAndEnded(false);
            r->setMoves(moves);
            r->setDifficulty(level);
            r->setDifficultyMode(kStoredDifficultyFixed);
            r->setGameState(kStoredStatePlaying);
            r->setGameResult(kStoredResultNone);
            ASSERT_TRUE(dm.saveGameState(r));
        }
        launch();
        backend_.runFor(2.5);  // the launch picture has gone
        AudioOutput::clearPlayedSounds();
    }
    std::string storedMoves() {
        DataManager dm((dir_ / "data").string());
        auto r = dm.loadGameState();
        return r ? r->moves().value_or("?") : "?";
    }
    std::vector<std::string> sounds() { return AudioOutput::playedSounds(); }
    int count(const std::string& sound) {
        auto s = sounds();
        return static_cast<int>(std::count(s.begin(), s.end(), sound + ".caf"));
    }
    size_t records() { return screen().judge()->History()->Count(); }
    std::string lastMove() { return screen().judge()->History()->LastMove()->ToString(); }
    static int index(const std::string& square) { return (square[0] - 'a') + 8 * ('8' - square[1]); }
    bool pieceShown(const std::string& square) { return !screen().checkersW()[index(square)]->isHidden(); }
    bool markerShown(const std::string& square) { return !screen().possibleMoves()[index(square)]->isHidden(); }
    std::vector<std::string> shownMarkers() {
        std::vector<std::string> out;
        for (int i = 0; i < 64; ++i)
            if (!screen().possibleMoves()[i]->isHidden())
                out.push_back({static_cast<char>('a' + i % 8), static_cast<char>('8' - i / 8)});
        return out;
    }
    int shownHighlights() {
        int n = 0;
        for (auto& h : screen().highlightedCells()) n += h->isHidden() ? 0 : 1;
        return n;
    }
    std::shared_ptr<ChessFigure> figureAt(const std::string& square) {
        auto cell = screen().judge()->data()->GetCellAtX(square[0] - 'a', '8' - square[1]);
        return cell ? std::dynamic_pointer_cast<ChessFigure>(cell->Checker()) : nullptr;
    }
    // A tap by test id, then one pass for the marker's delayed report.
    void tap(const std::string& id) {
        ASSERT_TRUE(backend_.tap(id)) << id;
        backend_.runFor(0.01);
    }
    // Waits for the computer's reply (it thinks on its own thread), then lets the animation end.
    void awaitRecords(size_t n) {
        auto judge = screen().judge();
        RunLoop::main().runUntil(
            [&] {
                backend_.runFor(0.1);
                return judge->History()->Count() >= n;
            },
            60.0);
        settle();
        backend_.runFor(1.0);
        ASSERT_EQ(judge->History()->Count(), n);
    }
    std::string dialogClass() {
        auto d = screen().activeDialog();
        return d ? d->className() : "";
    }
    std::string messageText() {
        auto box = std::dynamic_pointer_cast<MessageBox>(screen().activeDialog());
        return box && box->textLabel() ? box->textLabel()->text() : "";
    }
};

TEST_F(PlayTest, StartShowsTheMovablePiecesAndATapSelectsOneWithItsTargets) {
    launchWith(1, "");
    auto& s = screen();
    EXPECT_EQ(shownHighlights(), 10);  // eight pawns and two knights
    EXPECT_TRUE(shownMarkers().empty());
    EXPECT_TRUE(s.selectionView()->isHidden());

    tap("piece.e2");
    EXPECT_EQ(shownMarkers(), (std::vector<std::string>{"e4", "e3"}));
    EXPECT_FALSE(s.selectionView()->isHidden());
    EXPECT_EQ(s.selectionView()->frame(), s.highlightedCells()[index("e2")]->frame());
    EXPECT_EQ(shownHighlights(), 0);
    EXPECT_EQ(count("Select"), 1);

    tap("piece.g1");  // another piece takes the selection
    EXPECT_EQ(shownMarkers(), (std::vector<std::string>{"f3", "h3"}));
    EXPECT_EQ(s.selectionView()->associatedData()->Position(), MakeBoardPosition(6, 7));
}

TEST_F(PlayTest, TapsThatAreNotMovesOnlyClick) {
    launchWith(1, "");
    auto& s = screen();
    // A sound still playing is not started again, so the taps are a second apart.
    tap("piece.e2");
    backend_.runFor(1);
    tap("piece.e7");  // the computer's piece, not marked
    backend_.runFor(1);
    tap("piece.e1");  // own piece that cannot move
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(count("Select"), 3);
    // The selection stays where it was.
    EXPECT_EQ(shownMarkers(), (std::vector<std::string>{"e4", "e3"}));
    // A hidden marker cannot be tapped; asking the screen for it directly is refused by the judge.
    s.possibleMoveTapped(s.possibleMoves()[index("e5")].get());
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(count("Drop"), 0);
}

TEST_F(PlayTest, AMoveFliesIsSavedAndTheComputerAnswers) {
    launchWith(1, "", 1);
    auto& s = screen();
    // The computer's reply waits on the clock, which now moves only with the main loop.
    clock_->setAutoAdvance(false);
    tap("piece.e2");
    tap("move.e4");
    EXPECT_EQ(lastMove(), "W[e2>e4]");
    EXPECT_TRUE(s.animationInProgress());
    EXPECT_FALSE(s.movingCheckerView()->isHidden());
    EXPECT_FALSE(pieceShown("e2"));
    EXPECT_TRUE(s.selectionView()->isHidden());
    EXPECT_EQ(count("Drop"), 1);
    EXPECT_FALSE(s.activityGadget()->isHidden());  // the computer thinks
    EXPECT_EQ(storedMoves().substr(0, 8), "W[e2>e4]");  // saved as soon as the flight starts

    // While the computer is to move, taps only click.
    backend_.runFor(0.6);  // the reply comes no sooner than 0.7 s after the move
    ASSERT_EQ(records(), 1u);
    tap("piece.d2");
    EXPECT_TRUE(s.selectionView()->isHidden());
    EXPECT_EQ(count("Select"), 2);

    awaitRecords(2);
    EXPECT_FALSE(s.animationInProgress());
    EXPECT_TRUE(s.movingCheckerView()->isHidden());
    EXPECT_TRUE(pieceShown("e4"));
    auto reply = s.judge()->History()->LastMove();
    EXPECT_EQ(reply->CheckerType(), 1);
    EXPECT_TRUE(s.checkersW()[reply->FromPos().HorPos + 8 * reply->FromPos().VerPos]->isHidden());
    EXPECT_FALSE(s.checkersW()[reply->ToPos().HorPos + 8 * reply->ToPos().VerPos]->isHidden());
    EXPECT_EQ(count("Drop"), 2);
    EXPECT_TRUE(s.activityGadget()->isHidden() || s.activityGadget()->alpha() == 0);
    EXPECT_TRUE(s.isTurnOfPlayer(1));
    EXPECT_GT(shownHighlights(), 0);  // the local player's movable pieces are marked again
    EXPECT_EQ(storedMoves(), s.judge()->History()->ToString());
}

// Another program holds the store (a backup, sqlite3) while the computer replies, so the reply's
// own save is refused; then the program is asked to stop, and the holder lets go while the save at
// the end waits for it: the reply is stored.
TEST_F(PlayTest, AStopWhileAnotherProgramHoldsTheStoreStillStoresTheComputersReply) {
    launchWith(1, "", 1);
    auto holder = Database::open((dir_ / "data" / "Checkers.sqlite").string(), false);
    ASSERT_TRUE(holder && holder->execute("BEGIN EXCLUSIVE"));
    LogCapture log;
    tap("piece.e2");
    tap("move.e4");
    awaitRecords(2);
    EXPECT_TRUE(log.contains("each later save tries again"));
    const std::string game = screen().judge()->History()->ToString();

    struct ForgetStop {
        ~ForgetStop() { clearStopRequest(); }
    } forgetStop;
    requestStop(SIGTERM);
    auto clock = std::make_shared<ClockWithAlarm>(clock_->now());
    auto previous = Clock::install(clock);
    clock->setAlarm(0.5, [&] { EXPECT_TRUE(holder->execute("ROLLBACK")); });
    Application::shared().terminate();
    Clock::install(previous);
    holder.reset();
    EXPECT_EQ(storedMoves(), game);
    EXPECT_TRUE(log.contains("can be written again; the whole game is stored"));
}

TEST_F(PlayTest, ASecondTouchOnAMarkerNeverMovesForTheOtherSide) {
    // After Nh3 the bishop on c8 could take on h3.
    launchWith(1, "W[e2>e4] B[d7>d5]");
    clock_->setAutoAdvance(false);
    tap("piece.g1");
    ASSERT_TRUE(backend_.tap("move.h3"));
    ASSERT_TRUE(backend_.tap("move.h3"));  // both reports wait for the next pass
    backend_.runFor(0.01);
    EXPECT_EQ(records(), 3u);
    EXPECT_EQ(lastMove(), "W[g1>h3]");
    awaitRecords(4);  // the computer makes its own reply
}

TEST_F(PlayTest, UndoTakesBackTheReplyAndTheMoveAndIsIgnoredWhileBusy) {
    launchWith(1, "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]");
    auto& s = screen();
    tap("toolbar.undo");
    EXPECT_TRUE(s.undoInProgress());
    tap("toolbar.undo");  // a second tap while the first runs
    settle();
    backend_.runFor(2.0);
    EXPECT_FALSE(s.undoInProgress());
    EXPECT_EQ(records(), 2u);
    EXPECT_TRUE(pieceShown("g1"));
    EXPECT_TRUE(pieceShown("b8"));
    EXPECT_FALSE(pieceShown("f3"));
    EXPECT_FALSE(pieceShown("c6"));
    EXPECT_EQ(count("Drop"), 2);
    EXPECT_EQ(storedMoves(), "W[e2>e4] B[e7>e5]");
    EXPECT_TRUE(s.isTurnOfPlayer(1));
}

TEST_F(PlayTest, UndoOfACaptureFadesTheTakenPieceBackAndTwoPlayersUndoOneRecord) {
    launchWith(2, "W[e2>e4] B[d7>d5] W[e4xd5]");
    auto& s = screen();
    EXPECT_FALSE(pieceShown("e4"));
    clock_->setAutoAdvance(false);  // the undo thread's waits move with the main loop
    tap("toolbar.undo");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return s.animationInProgress(); }));
    backend_.runFor(0.45);  // the flight has ended, the fade has begun
    EXPECT_TRUE(pieceShown("e4"));
    EXPECT_TRUE(pieceShown("d5"));
    EXPECT_LT(s.checkersW()[index("d5")]->presentationAlpha(), 1.0);
    backend_.runFor(1.0);
    settle();
    EXPECT_DOUBLE_EQ(s.checkersW()[index("d5")]->alpha(), 1.0);
    EXPECT_EQ(records(), 2u);
    EXPECT_EQ(storedMoves(), "W[e2>e4] B[d7>d5]");
    // The piece that went back is selected for the player to move.
    EXPECT_FALSE(s.selectionView()->isHidden());
    EXPECT_EQ(s.selectionView()->associatedData()->Position(), MakeBoardPosition(4, 4));
}

// A new game confirmed while an undo still runs cuts the old judge loose, so that undo never
// reports its end; the new game's undo must still work.
TEST_F(PlayTest, ANewGameDuringAnUndoLeavesUndoWorking) {
    launchWith(2, "W[e2>e4] B[e7>e5]");
    auto& s = screen();
    clock_->setAutoAdvance(false);  // the undo thread waits on the main loop's clock
    tap("toolbar.undo");
    ASSERT_TRUE(s.undoInProgress());
    s.startGameWithComputer(false, true, "");  // what the new-game dialog's Start does
    backend_.runFor(3.0);
    settle();
    EXPECT_FALSE(s.undoInProgress());
    EXPECT_EQ(records(), 0u);
    tap("piece.e2");
    tap("move.e4");
    settle();
    backend_.runFor(1.0);
    ASSERT_EQ(records(), 1u);
    tap("toolbar.undo");
    settle();
    backend_.runFor(2.0);
    EXPECT_EQ(records(), 0u);
}

// While an undo runs the judge has already taken the records back: a piece the player could move
// again is not selected and its target takes no move until the undo has ended.
TEST_F(PlayTest, TapsDuringAnUndoOnlyClick) {
    launchWith(1, "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]");
    auto& s = screen();
    clock_->setAutoAdvance(false);  // the undo thread waits on the main loop's clock
    tap("toolbar.undo");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return s.animationInProgress(); }));
    ASSERT_LT(records(), 4u);
    AudioOutput::clearPlayedSounds();
    tap("piece.d2");
    EXPECT_EQ(count("Select"), 1);
    EXPECT_FALSE(markerShown("d4"));
    (void)backend_.tap("move.d4");  // would be the move if the tap had selected d2
    s.possibleMoveTapped(s.possibleMoves()[index("d4")].get());
    backend_.runFor(0.01);
    clock_->setAutoAdvance(true);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            backend_.runFor(0.1);
            return !s.undoInProgress();
        },
        60.0));
    settle();
    backend_.runFor(1.0);
    EXPECT_EQ(records(), 2u);
    EXPECT_EQ(storedMoves(), "W[e2>e4] B[e7>e5]");
    EXPECT_TRUE(pieceShown("d2"));
    tap("piece.d2");  // after the undo the board takes taps again
    EXPECT_TRUE(markerShown("d4"));
}

// The system refuses a thread now and then: the undo and the computer's move wait a moment and
// are asked for again, and the game goes on.
TEST_F(PlayTest, ARefusedThreadDelaysTheUndoAndTheComputersMoveWithoutEndingTheGame) {
    launchWith(1, "W[e2>e4] B[e7>e5]", 1);
    auto& s = screen();
    LogCapture logs;
    failNextThreadStarts(1);
    tap("toolbar.undo");
    EXPECT_TRUE(logs.contains("undo is tried again"));
    EXPECT_TRUE(s.undoInProgress());
    EXPECT_EQ(records(), 2u);
    tap("piece.d2");  // still an undo under way: a click only
    EXPECT_TRUE(s.selectionView()->isHidden());
    backend_.runFor(1.0);
    settle();
    backend_.runFor(2.0);
    EXPECT_FALSE(s.undoInProgress());
    EXPECT_EQ(records(), 0u);

    failNextThreadStarts(1);
    tap("piece.e2");
    tap("move.e4");
    EXPECT_TRUE(logs.contains("computer's move is tried again"));
    EXPECT_FALSE(s.activityGadget()->isHidden());  // the computer still counts as thinking
    awaitRecords(2);
    EXPECT_TRUE(s.isTurnOfPlayer(1));
    EXPECT_EQ(s.judge()->Status(), StatusPlaying);
}

// The computer's thread loaded the screen as its judge's delegate just before a new game cut the
// old judge loose; what that judge reports afterwards (a mate, the end of an undo) is not news
// for the new game.
TEST_F(PlayTest, AnOldGamesLateResultAndUndoEndAreDropped) {
    launchWith(2, "W[e2>e4] B[e7>e5] W[f1>c4] B[b8>c6] W[d1>h5] B[g8>f6]");
    auto& s = screen();
    auto old = s.judge();
    s.startGameWithComputer(false, true, "");
    backend_.runFor(1.0);
    tap("piece.e2");
    tap("move.e4");
    backend_.runFor(1.0);
    ASSERT_EQ(records(), 1u);
    failNextThreadStarts(1000);  // the new game's undo waits for a thread meanwhile
    tap("toolbar.undo");
    ASSERT_TRUE(s.undoInProgress());

    old->setAllDelegates(&s);
    auto lateReports = [&](std::function<void()> work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        RunLoop::main().runUntil([&] {
            backend_.runFor(0.1);
            return done.load();
        });
        worker.join();
        backend_.runFor(1.0);
    };
    lateReports([&] { EXPECT_TRUE(old->PerformMoveFrom(MakeBoardPosition(7, 3), MakeBoardPosition(5, 1))); });
    EXPECT_EQ(old->Status(), StatusOver);
    EXPECT_EQ(dialogClass(), "");
    EXPECT_FALSE(s.wasGameEnd());
    lateReports([&] { old->UndoLastRoutedMove(); });
    EXPECT_TRUE(s.undoInProgress());
    old->setAllDelegates(nullptr);

    failNextThreadStarts(0);
    backend_.runFor(1.0);
    settle();
    backend_.runFor(1.0);
    EXPECT_FALSE(s.undoInProgress());
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(storedMoves(), "");
}

// The player moves while the computer's reply is still being shown (its thread waits for the
// flight in front of it): only the player's move wakes the computer, so one search runs, and the
// board is never read while the computer's answer is applied to it. Run under ThreadSanitizer too.
TEST_F(PlayTest, AMoveWhileTheComputersReplyIsShownIsAnsweredOnce) {
    launchWith(1, "", 1);
    settle();
    auto& s = screen();
    auto computer = std::dynamic_pointer_cast<CheckersAutoPlayer>(s.judge()->SecondPlayer());
    ASSERT_TRUE(computer && computer->brain());
    auto brain = computer->brain();
    brain->setMinMakeMoveTime(0);
    clock_->setAutoAdvance(false);  // the flights end only when the test lets the clock move
    tap("piece.e2");
    tap("move.e4");
    ASSERT_TRUE(s.animationInProgress());
    // The reply is made and its thread waits for the player's flight to end.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return records() == 2; }, 60.0));
    ASSERT_TRUE(s.isTurnOfPlayer(1));
    brain->setMinMakeMoveTime(5000);  // the answer to the next move waits a while on the clock
    tap("piece.g1");
    tap("move.f3");
    ASSERT_EQ(records(), 3u);
    const double t0 = clock_->now();
    RunLoop::main().runUntil(
        [&] {
            backend_.runFor(0.05);
            return clock_->now() >= t0 + 2.0;
        },
        60.0);
    // The reply's thread has shown it and ended; the answer to g1-f3 is the only search.
    RunLoop::main().runUntil([] { return runningThreads() <= 1; }, 2.0);
    EXPECT_EQ(runningThreads(), 1);
    RunLoop::main().runUntil(
        [&] {
            backend_.runFor(0.1);
            return records() >= 4 && !s.animationInProgress() && runningThreads() == 0;
        },
        60.0);
    settle();
    EXPECT_EQ(records(), 4u);
    EXPECT_TRUE(s.isTurnOfPlayer(1));
    EXPECT_EQ(s.judge()->Status(), StatusPlaying);
    EXPECT_EQ(storedMoves(), s.judge()->History()->ToString());
}

TEST_F(PlayTest, UndoDoesNothingWithTooFewRecords) {
    launchWith(1, "");
    tap("toolbar.undo");
    settle();
    EXPECT_FALSE(screen().undoInProgress());
    EXPECT_EQ(records(), 0u);
}

// White to move with a pawn on b7: b8 is free and the rook on a8 can be taken.
const char* const kPromotionGame = "W[a2>a4] B[b7>b5] W[a4xb5] B[a7>a6] W[b5xa6] B[c8>b7] W[a6xb7] B[b8>c6]";

TEST_F(PlayTest, PromotionGoesThroughTheDialogAndLandsAsTheChosenPiece) {
    launchWith(2, kPromotionGame);
    auto& s = screen();
    tap("piece.b7");
    EXPECT_EQ(shownMarkers(), (std::vector<std::string>{"a8", "b8"}));
    tap("piece.a8");  // the marked rook: the capture asks for the new piece first
    EXPECT_EQ(dialogClass(), "ChooseFigureDialog");
    EXPECT_EQ(records(), 8u);
    backend_.runFor(0.6);
    tap("promotion.knight");
    tap("dialog.ok");
    EXPECT_EQ(records(), 8u);  // performed 0.1 s after OK
    backend_.runFor(0.1);
    EXPECT_EQ(records(), 9u);
    EXPECT_EQ(lastMove(), "W[b7na8]");
    EXPECT_EQ(count("Queen"), 1);
    backend_.runFor(1.0);
    ASSERT_TRUE(figureAt("a8"));
    EXPECT_EQ(figureAt("a8")->FigureType(), FigureKnight);
    EXPECT_EQ(s.checkersW()[index("a8")]->image(), s.getImageForChecker(figureAt("a8")));
    EXPECT_EQ(dialogClass(), "");  // the dialog has closed and left the slot
    EXPECT_EQ(storedMoves().substr(storedMoves().size() - 8), "W[b7na8]");

    // Undo flies a pawn back.
    tap("toolbar.undo");
    settle();
    backend_.runFor(1.0);
    ASSERT_TRUE(figureAt("b7"));
    EXPECT_EQ(figureAt("b7")->FigureType(), FigurePawn);
    EXPECT_EQ(s.checkersW()[index("b7")]->image(), s.getImageForChecker(figureAt("b7")));
    EXPECT_TRUE(pieceShown("a8"));  // the rook is back
}

TEST_F(PlayTest, TheSecondPlayersPromotionDialogFacesThem) {
    // Black to move with a pawn on g2 in a two-player game.
    launchWith(2, "W[h2>h4] B[g7>g5] W[h4xg5] B[h7>h5] W[g5>g6] B[h5>h4] W[g6>g7] B[h4>h3] W[a2>a3] B[h3xg2] W[a3>a4]");
    tap("piece.g2");
    tap("move.h1");
    ASSERT_EQ(dialogClass(), "ChooseFigureDialog");
    EXPECT_NEAR(screen().activeDialog()->transform().b, 0.0, 1e-3);
    EXPECT_NEAR(screen().activeDialog()->transform().a, -1.0, 1e-3);
}

TEST_F(PlayTest, CastlingFliesTheRookBesideTheKingAndUndoBringsItHome) {
    launchWith(2, "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6] W[f1>c4] B[g8>f6]");
    auto& s = screen();
    tap("piece.e1");
    tap("move.g1");
    EXPECT_FALSE(pieceShown("h1"));
    EXPECT_TRUE(pieceShown("f1"));  // f1's view flies the rook from h1's place
    EXPECT_TRUE(s.checkersW()[index("f1")]->hasRunningAnimations());
    backend_.runFor(1.0);
    EXPECT_TRUE(pieceShown("g1"));
    EXPECT_TRUE(pieceShown("f1"));
    EXPECT_FALSE(pieceShown("h1"));
    EXPECT_FALSE(pieceShown("e1"));
    EXPECT_EQ(s.checkersW()[index("f1")]->image(), s.getImageForChecker(figureAt("f1")));
    tap("toolbar.undo");
    settle();
    backend_.runFor(1.0);
    EXPECT_TRUE(pieceShown("e1"));
    EXPECT_TRUE(pieceShown("h1"));
    EXPECT_FALSE(pieceShown("g1"));
    EXPECT_FALSE(pieceShown("f1"));
}

TEST_F(PlayTest, ACheckingMoveShowsTheNoticeForAWhile) {
    launchWith(2, "W[e2>e4] B[f7>f6]");
    auto& s = screen();
    tap("piece.d1");
    tap("move.h5");
    auto* notice = dynamic_cast<Label*>(backend_.find("notice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), Bundle::localizedString("Check"));
    EXPECT_FALSE(notice->isUserInteractionEnabled());
    // Only g7-g6 answers the check: the one piece that can move is selected by itself.
    ASSERT_TRUE(s.selectionView()->associatedData());
    EXPECT_EQ(s.selectionView()->associatedData()->Position(), MakeBoardPosition(6, 1));
    EXPECT_EQ(shownMarkers(), (std::vector<std::string>{"g6"}));
    backend_.runFor(0.6);
    EXPECT_TRUE(backend_.find("notice"));
    backend_.runFor(1.0);
    EXPECT_FALSE(backend_.find("notice"));
    EXPECT_TRUE(s.isTurnOfPlayer(2));

    // Short texts get a narrower margin than long ones; the notice is centred.
    auto font = NonModalDialog::getDefaultFontForID(DialogFontTitle);
    const double scale = Settings::screenSize().width / 320.0;
    for (const std::string text : {"Hi", "A considerably longer notice text"}) {
        SCOPED_TRACE(text);
        s.presentNotification(text, 0.5f);
        auto* label = backend_.find("notice");
        ASSERT_TRUE(label);
        double tw = font->measure(text).width;
        EXPECT_NEAR(label->frame().width(), tw + (tw > 120 ? 50 : 34) * scale, 1e-3);
        EXPECT_NEAR(label->frame().height(), 60 * scale, 1e-3);
        EXPECT_NEAR(label->frame().midX(), s.view()->bounds().width() / 2, 1e-3);
        backend_.runFor(2.0);
    }
}

TEST_F(PlayTest, ANewGameWhileTheComputerThinksNeverShowsTheOldReply) {
    launchWith(1, "", 1);
    auto& s = screen();
    clock_->setAutoAdvance(false);
    tap("piece.e2");
    tap("move.e4");
    auto oldJudge = s.judge();
    tap("toolbar.new");
    backend_.runFor(1.0);
    tap("dialog.start");
    // The old search ends against the old judge; the new game is started meanwhile.
    RunLoop::main().runUntil(
        [&] {
            backend_.runFor(0.1);
            return s.judge() != oldJudge && oldJudge->History()->Count() == 2;
        },
        60.0);
    backend_.runFor(2.0);
    settle();
    ASSERT_NE(s.judge(), oldJudge);
    EXPECT_EQ(records(), 0u);
    EXPECT_FALSE(s.animationInProgress());
    for (int x = 0; x < 8; ++x) {
        EXPECT_TRUE(s.checkersW()[x + 8 * 1]->isHidden() == false) << x;  // black pawns at home
        EXPECT_TRUE(s.checkersW()[x + 8 * 6]->isHidden() == false) << x;  // white pawns at home
    }
    EXPECT_EQ(storedMoves(), "");
}

TEST_F(PlayTest, MatingTheComputerShowsTheResultCountsTheWinAndUndoReopens) {
    launchWith(1, "W[e2>e4] B[e7>e5] W[f1>c4] B[b8>c6] W[d1>h5] B[g8>f6]");
    auto& s = screen();
    tap("piece.h5");
    tap("piece.f7");  // the marked pawn
    backend_.runFor(0.01);
    EXPECT_EQ(s.judge()->Status(), StatusOver);
    EXPECT_EQ(dialogClass(), "MessageBox");
    EXPECT_EQ(s.activeDialog()->identifier(), "GameOver");
    EXPECT_EQ(messageText(), "You won!");
    EXPECT_EQ(count("Win"), 1);
    EXPECT_FALSE(backend_.find("notice"));  // mate gets no check notice
    EXPECT_TRUE(s.wasGameEnd());
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), 1);
    EXPECT_FALSE(s.needsRatingsDialog());
    {
        DataManager dm((dir_ / "data").string());
        auto v = dm.loadGameState()->values();
        EXPECT_EQ(v.gameState, 3);
        EXPECT_EQ(v.gameStartedAndEnded, true);
    }
    tap("piece.e2");  // the game is over: a click only
    EXPECT_TRUE(s.selectionView()->isHidden());

    backend_.runFor(1.0);
    tap("dialog.ok");
    backend_.runFor(1.0);
    EXPECT_EQ(dialogClass(), "");

    tap("toolbar.undo");  // the mating move is taken back and play goes on
    settle();
    backend_.runFor(1.0);
    EXPECT_EQ(records(), 6u);
    EXPECT_EQ(s.judge()->Status(), StatusPlaying);
    EXPECT_EQ(s.judge()->Result(), ResultNone);
    EXPECT_FALSE(s.wasGameEnd());
    EXPECT_EQ(storedMoves(), "W[e2>e4] B[e7>e5] W[f1>c4] B[b8>c6] W[d1>h5] B[g8>f6]");
    {
        // Stored as a game in play with no result, not as playing and won.
        DataManager dm((dir_ / "data").string());
        auto v = dm.loadGameState()->values();
        EXPECT_EQ(v.gameState, 2);
        EXPECT_EQ(v.gameResult, 1);
    }
}

TEST_F(PlayTest, TheComputerMatesAndTheResultIsAnnouncedFromItsThread) {
    launchWith(1, "W[f2>f3] B[e7>e5]", 2);
    auto& s = screen();
    tap("piece.g2");
    tap("move.g4");
    awaitRecords(4);
    EXPECT_EQ(lastMove(), "B[d8>h4]");
    EXPECT_EQ(s.judge()->Status(), StatusOver);
    EXPECT_EQ(messageText(), "Computer won!");
    EXPECT_EQ(count("Lost"), 1);
    {
        // Saved while the result was shown, before the judge marked the game over.
        DataManager dm((dir_ / "data").string());
        auto v = dm.loadGameState()->values();
        EXPECT_EQ(v.gameState, 3);
        EXPECT_EQ(v.gameResult, 4);
        EXPECT_EQ(v.gameStartedAndEnded, true);
    }
    EXPECT_TRUE(s.activityGadget()->isHidden() || s.activityGadget()->alpha() == 0);
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), 0);
    // Undo after the computer's mate takes back both moves.
    backend_.runFor(1.0);
    tap("dialog.ok");
    backend_.runFor(1.0);
    tap("toolbar.undo");
    settle();
    backend_.runFor(2.0);
    EXPECT_EQ(records(), 2u);
    EXPECT_EQ(s.judge()->Status(), StatusPlaying);
}

TEST_F(PlayTest, TwoPlayerResultFacesTheWinnerAtTheTop) {
    launchWith(2, "W[f2>f3] B[e7>e5] W[g2>g4]");
    tap("piece.d8");
    tap("move.h4");
    backend_.runFor(0.01);
    EXPECT_EQ(messageText(), "Player 2 won!");
    EXPECT_EQ(count("Win"), 1);
    EXPECT_NEAR(screen().activeDialog()->transform().a, -1.0, 1e-3);
}

TEST_F(PlayTest, TheDrawOfferPausesTheClocksAndEndsTheGameWhenAccepted) {
    launchWith(1, "W[e2>e4] B[e7>e5]");
    auto& s = screen();
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        AudioOutput::clearPlayedSounds();
        s.presentSuggestWithdraw();
        EXPECT_EQ(dialogClass(), "WithdrawDialog");
        EXPECT_TRUE(s.paused());
        EXPECT_EQ(count("Draw"), 1);
        double d1 = s.judge()->Duration1();
        backend_.runFor(2.0);
        EXPECT_DOUBLE_EQ(s.judge()->Duration1(), d1);
        tap(accept ? "dialog.accept" : "dialog.cancel");
        backend_.runFor(1.0);
        EXPECT_EQ(dialogClass(), "");
        EXPECT_FALSE(s.paused());
        EXPECT_EQ(count(accept ? "Draw" : "PaperShift"), accept ? 2 : 1);
    }
    EXPECT_EQ(s.judge()->Status(), StatusOver);
    EXPECT_EQ(s.judge()->Result(), ResultDraw);
    EXPECT_TRUE(s.wasGameEnd());
    EXPECT_EQ(storedMoves(), "W[e2>e4] B[e7>e5] B[a8=a8]");  // the side of the piece on a8
}

TEST(ResultTable, TextsAndSoundsByModeAndColour) {
    struct Case {
        int result, mode, colour;
        const char* text;
        const char* sound;
    };
    const Case cases[] = {
        {ResultWhiteWon, 1, 1, "You won!", "Win"},         {ResultBlackWon, 1, 1, "Computer won!", "Lost"},
        {ResultWhiteWon, 1, 2, "You won!", "Win"},         {ResultDraw, 1, 1, "Withdraw", "Draw"},
        {ResultNone, 2, 1, "Withdraw", "Draw"},            {ResultWhiteWon, 2, 1, "Player 1 won!", "Win"},
        {ResultBlackWon, 2, 1, "Player 2 won!", "Win"},    {ResultWhiteWon, 2, 2, "Player 2 won!", "Win"},
        {ResultBlackWon, 2, 2, "Player 1 won!", "Win"},    {ResultWhiteWon, 3, 1, "You won!", "Win"},
        {ResultBlackWon, 3, 1, "Opponent won", "Lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MainViewController::resultTextKey(c.result, c.mode, c.colour), c.text);
        EXPECT_EQ(MainViewController::resultSoundName(c.result, c.mode), c.sound);
    }
}

TEST_F(PlayTest, TheThirdCountedWinOpensTheRatingPromptAfterTheResultBox) {
    launchWith(1, "");
    auto& s = screen();
    for (int64_t before : {1, 2}) {
        SCOPED_TRACE(before);
        RatingsController::setCount(before, "Win");
        s.presentGameResult(ResultWhiteWon);
        EXPECT_EQ(RatingsController::getCountForEvent("Win"), before + 1);
        EXPECT_EQ(s.needsRatingsDialog(), before == 2);  // the third counted win
        backend_.runFor(1.0);
        tap("dialog.ok");
        backend_.runFor(0.45);
        EXPECT_EQ(dialogClass(), "");
        backend_.runFor(0.1);
        EXPECT_EQ(dialogClass(), before == 2 ? "RatingsDialog" : "");
    }
    EXPECT_FALSE(s.needsRatingsDialog());
    EXPECT_FALSE(s.paused());  // the prompt does not stop the clocks
}

TEST_F(PlayTest, NewGameAndSettingsDialogsPauseTheClocksAndLeaveTheSlotWhenClosed) {
    launchWith(1, "W[e2>e4] B[e7>e5]");
    auto& s = screen();
    tap("toolbar.new");
    EXPECT_EQ(dialogClass(), "NewGameDialog");
    EXPECT_TRUE(s.paused());
    double d1 = s.judge()->Duration1();
    backend_.runFor(2.0);
    EXPECT_DOUBLE_EQ(s.judge()->Duration1(), d1);
    EXPECT_FALSE(s.toolbarGadget()->isUserInteractionEnabled());
    tap("dialog.cancel");
    backend_.runFor(2.0);
    EXPECT_EQ(dialogClass(), "");
    EXPECT_FALSE(s.paused());
    EXPECT_TRUE(s.toolbarGadget()->isUserInteractionEnabled());
    EXPECT_GT(s.judge()->Duration1(), d1);

    tap("toolbar.settings");
    EXPECT_EQ(dialogClass(), "SettingsDialog");
    tap("toolbar.help");  // the toolbar takes no touches under a page-flip dialog
    EXPECT_EQ(dialogClass(), "SettingsDialog");
    backend_.runFor(1.0);
    tap("dialog.ok");
    backend_.runFor(2.0);
    EXPECT_EQ(dialogClass(), "");
    EXPECT_FALSE(s.paused());

    tap("toolbar.help");
    EXPECT_EQ(dialogClass(), "HelpDialog");
    EXPECT_EQ(s.activeDialog()->animation(), DialogAnimationTurnShrink);
    EXPECT_TRUE(s.paused());
    backend_.runFor(2.0);
    s.activeDialog()->dismissDialog();
    backend_.runFor(2.0);
    EXPECT_EQ(dialogClass(), "");
    EXPECT_FALSE(s.paused());

    tap("toolbar.new");
    backend_.runFor(1.0);
    tap("newgame.2players");
    tap("dialog.start");
    backend_.runFor(2.0);
    EXPECT_EQ(dialogClass(), "");
    EXPECT_EQ(s.gameMode(), 2);
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(storedMoves(), "");
}

}  // namespace
