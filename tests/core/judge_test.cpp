/*
 * Drives CheckersGameJudge on a TestBoard with scripted rules, logging players and a recording
 * delegate that all write to one EventLog, under a virtual clock that moves only when told to. The
 * fixture fills both sides and creates the judge, which hands the board and itself to both
 * players. Each case then begins a game and steps through PerformMoveFrom or PerformMove, reading
 * the events with take(), which returns the lines collected so far and empties the log. The cases
 * cover per-side clocks, refused steps, results, surrender, draws and ends, undo and skips, and
 * calls made from inside a step's own callback. The last two cases check the neutral defaults of
 * the base rules class and the order in which it undoes a route.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "platform/foundation/Clock.h"
#include "tests/core/ScriptedGame.h"

namespace {

// Same mapping as in the chess tests: "a2" is x 0, y 6 and "a8" is 0, 0.
BoardPosition sq(const char* text) { return MakeBoardPosition(text[0] - 'a', '8' - text[1]); }

using Events = std::vector<std::string>;

class JudgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Side 0 on a2-d2 travelling up, side 1 on e7-h7 travelling down.
        for (int x = 0; x < 4; ++x) board->put(x, 6, 0);
        for (int x = 4; x < 8; ++x) board->put(x, 1, 1);
        // The judge is created only after both sides are on the board.
        judge = CheckersGameJudge::create(board, rules, first, second);
        delegate.setJudge(judge.get());
        judge->setAllDelegates(&delegate);
    }

    bool move(const char* from, const char* to) { return judge->PerformMoveFrom(sq(from), sq(to)); }

    // Members are built in declaration order. The log therefore exists before the delegate that
    // holds a reference to it, and the board exists before the rules built from it. The virtual
    // clock makes every duration below an exact count of advanced seconds.
    platform::ScopedVirtualClock clock;
    EventLog log;
    RecordingDelegate delegate{log};
    std::shared_ptr<TestBoard> board = TestBoard::create();
    std::shared_ptr<ScriptedRules> rules = std::make_shared<ScriptedRules>(board);
    std::shared_ptr<LoggingPlayer> first = std::make_shared<LoggingPlayer>(log);
    std::shared_ptr<LoggingPlayer> second = std::make_shared<LoggingPlayer>(log);
    std::shared_ptr<CheckersGameJudge> judge;
};

// Before BeginGame... is called, the judge already refuses steps, and each player already holds
// the judge and the board and reports a corrupted sequence.
TEST_F(JudgeTest, MadeJudgeGivesPlayersBoardAndItself) {
    EXPECT_EQ(judge->Status(), StatusNotStarted);
    EXPECT_EQ(judge->Result(), ResultNone);
    EXPECT_EQ(first->judge(), judge);
    EXPECT_EQ(second->judge(), judge);
    EXPECT_EQ(first->data(), board);
    EXPECT_TRUE(first->IsSequanceCorrupted());
    EXPECT_FALSE(judge->PerformMoveFrom(sq("a2"), sq("a3")));
}

// With the flag off, the second player begins. That player gets the side other than the one given
// for the first player, so side 1 moves first and only its start time is set. All four possible
// moves belong to side 1's pawns, and the history the judge creates is the board's history as
// well.
TEST_F(JudgeTest, SecondPlayerBeginsWhenTheFlagIsOff) {
    judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
    EXPECT_EQ(judge->Status(), StatusPlaying);
    EXPECT_EQ(judge->Result(), ResultNone);
    EXPECT_EQ(first->MyCheckerType(), 0);
    EXPECT_EQ(second->MyCheckerType(), 1);
    EXPECT_EQ(judge->TurnCheckerType(), 1);
    EXPECT_EQ(judge->CurrentPlayer(), second);
    EXPECT_TRUE(judge->startTime2());
    EXPECT_FALSE(judge->startTime1());
    EXPECT_EQ(log.take(), (Events{"start", "turn 1"}));
    EXPECT_FALSE(first->IsMyTurn());
    EXPECT_TRUE(second->IsMyTurn());

    ASSERT_TRUE(judge->History());
    EXPECT_EQ(judge->History()->Count(), 0u);
    EXPECT_EQ(board->history(), judge->History());
    auto moves = judge->PossibleMoves();
    ASSERT_TRUE(moves);
    ASSERT_EQ(moves->size(), 4u);
    for (const auto& m : *moves) EXPECT_EQ(m->CheckerType(), 1);
}

// The third argument seeds the game duration, and the per-side durations start at 0. The first
// player begins, so only Duration1 grows: 42.5 + 2 = 44.5.
TEST_F(JudgeTest, ThreeArgumentBeginKeepsTheGivenGameDuration) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 42.5);
    EXPECT_DOUBLE_EQ(judge->Duration(), 42.5);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 0);
    clock->advance(2);
    EXPECT_DOUBLE_EQ(judge->Duration(), 44.5);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 2);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 0);
}

// Pausing a game that has not begun sets no start time. After the step the running clock switches
// to side 1: Duration2 goes 20 + 2 = 22 while Duration1 stays at 13. A pause hides the 100 seconds
// completely, and resuming adds only the 1 second that follows.
TEST_F(JudgeTest, ClocksFollowTheTurnAndStopWhilePaused) {
    judge->pauseGame();  // not playing yet: nothing
    EXPECT_FALSE(judge->startTime());
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 10, 20);
    clock->advance(3);
    EXPECT_DOUBLE_EQ(judge->Duration(), 3);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 13);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 20);

    ASSERT_TRUE(move("a2", "a3"));
    clock->advance(2);
    EXPECT_DOUBLE_EQ(judge->Duration(), 5);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 13);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 22);

    judge->pauseGame();
    clock->advance(100);
    const JudgeSnapshot paused = judge->Snapshot();
    EXPECT_DOUBLE_EQ(paused.Duration, 5);
    EXPECT_DOUBLE_EQ(paused.Duration1, 13);
    EXPECT_DOUBLE_EQ(paused.Duration2, 22);
    EXPECT_EQ(paused.History, "W[a2>a3]");
    EXPECT_EQ(paused.Status, StatusPlaying);
    EXPECT_EQ(paused.TurnCheckerType, 1);

    judge->resumeGame();
    clock->advance(1);
    EXPECT_DOUBLE_EQ(judge->Duration(), 6);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 13);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 23);
}

// Each refused attempt comes a second after the last and must change nothing: board picture,
// history, turn, current player, all three start times, the possible-move list and the event log.
// The attempts are squares the rules do not offer, the waiting side's piece, no squares, a null
// record, and a record for h7-h8 that the rules do not list.
TEST_F(JudgeTest, RefusedStepsChangeNothing) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    ASSERT_TRUE(move("a2", "a3"));
    log.take();
    const std::string picture = board->picture();
    const JudgeSnapshot before = judge->Snapshot();
    const auto startTimes = std::tuple{judge->startTime(), judge->startTime1(), judge->startTime2()};
    const auto possible = judge->PossibleMoves();

    struct Attempt {
        const char* name;
        std::function<bool()> perform;
    };
    const Attempt attempts[] = {
        {"square pair not legal", [&] { return move("e7", "e5"); }},
        {"other side's step", [&] { return move("b2", "b3"); }},
        {"no squares", [&] { return judge->PerformMoveFrom(NoPosition, NoPosition); }},
        {"no record", [&] { return judge->PerformMove(nullptr); }},
        {"record of an illegal step",
         [&] { return judge->PerformMove(std::make_shared<CheckerMove>(board, sq("h7"), sq("h8"), MoveTypeMove)); }},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        clock->advance(1);
        EXPECT_FALSE(attempt.perform());
        EXPECT_EQ(board->picture(), picture);
        EXPECT_EQ(judge->History()->ToString(), before.History);
        EXPECT_EQ(judge->TurnCheckerType(), before.TurnCheckerType);
        EXPECT_EQ(judge->CurrentPlayer(), second);
        EXPECT_EQ((std::tuple{judge->startTime(), judge->startTime1(), judge->startTime2()}), startTimes);
        EXPECT_EQ(judge->PossibleMoves(), possible);
        EXPECT_TRUE(log.take().empty());
    }
}

// The judge matches the given record by its squares and stores the rules' own record instead. The
// capture type of `named` therefore does not survive, and the stored step prints with ">".
TEST_F(JudgeTest, JudgeRecordsTheRulesOwnRecord) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    auto named = std::make_shared<CheckerMove>(board, sq("c2"), sq("c3"), MoveTypeCapture);
    ASSERT_TRUE(judge->PerformMove(named));
    auto recorded = judge->History()->LastMove();
    EXPECT_NE(recorded, named);
    EXPECT_EQ(recorded->ToString(), "W[c2>c3]");
}

// A step onto a square in stuckSquares leaves the same side to move with an empty move list. The
// judge never asks the rules for a result, and the only events after the step are the performed
// step and "turn 0".
TEST_F(JudgeTest, ContinuingSideKeepsTheTurnWithoutAResultCheck) {
    rules->stuckSquares = {"a3"};
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    log.take();
    ASSERT_TRUE(move("a2", "a3"));
    EXPECT_EQ(judge->TurnCheckerType(), 0);
    EXPECT_EQ(judge->CurrentPlayer(), first);
    auto moves = judge->PossibleMoves();
    ASSERT_TRUE(moves);
    EXPECT_TRUE(moves->empty());
    EXPECT_EQ(rules->resultQueries, 0);
    EXPECT_EQ(log.take(), (Events{"performed W[a2>a3] by 0", "turn 0"}));
}

// A result reported after the step ends the game before the opponent is woken: the "end" event
// replaces "turn 1". The clocks stop at the step, 4 seconds all on side 0. Later steps are
// refused, and resumeGame does nothing once the game is over.
TEST_F(JudgeTest, ResultEndsTheGameAfterTheEndCallbackAndFreezesTheClocks) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    log.take();
    clock->advance(4);
    rules->result = ResultWhiteWon;
    ASSERT_TRUE(move("a2", "a3"));
    EXPECT_EQ(log.take(), (Events{"performed W[a2>a3] by 0", "end 0 status 1"}));
    EXPECT_EQ(judge->Status(), StatusOver);
    EXPECT_EQ(judge->Result(), ResultWhiteWon);
    EXPECT_FALSE(second->IsMyTurn());
    clock->advance(50);
    EXPECT_DOUBLE_EQ(judge->Duration(), 4);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 4);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 0);
    rules->result = ResultNone;
    EXPECT_FALSE(move("e7", "e6"));
    judge->resumeGame();  // only while playing
    clock->advance(1);
    EXPECT_DOUBLE_EQ(judge->Duration(), 4);
}

// The record sits on a8 twice, with '.' for a surrender and '=' for a draw. Its side letter
// follows the piece on a8, "W" when the square is empty, not the side that gave up. The side to
// move loses on surrender: side 0 begins in the first case, so black wins.
TEST_F(JudgeTest, SurrenderAndAgreedDrawRecordASpecialMoveWithoutCallbacks) {
    struct Case {
        const char* name;
        bool firstBegins;
        int a8Side;  // -1: empty
        bool surrender;
        int result;
        const char* record;
    };
    const Case cases[] = {
        {"side 0 gives up", true, -1, true, ResultBlackWon, "W[a8.a8]"},
        {"side 1 gives up", false, -1, true, ResultWhiteWon, "W[a8.a8]"},
        {"side 1 on a8 names the record", true, 1, true, ResultBlackWon, "B[a8.a8]"},
        {"agreed draw", false, 1, false, ResultDraw, "B[a8=a8]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = TestBoard::create();
        // Each case gets a new board and judge but shares the fixture's players and delegate. An
        // a8Side of 0 or more places a piece of that side at (0, 0).
        if (c.a8Side >= 0) game->put(0, 0, c.a8Side);
        auto j = CheckersGameJudge::create(game, std::make_shared<ScriptedRules>(game), first, second);
        j->setAllDelegates(&delegate);
        j->BeginGameWithFirstPlayerCheckerType(0, c.firstBegins, 0, 0, 0);
        log.take();
        clock->advance(2);
        c.surrender ? j->DeclareSurrender() : j->DeclareWithdraw();
        EXPECT_EQ(j->Status(), StatusOver);
        EXPECT_EQ(j->Result(), c.result);
        EXPECT_EQ(j->History()->ToString(), c.record);
        EXPECT_TRUE(log.take().empty());
        clock->advance(5);
        EXPECT_DOUBLE_EQ(j->Duration(), 2);
        // Nothing more once the game is over.
        j->DeclareSurrender();
        j->DeclareWithdraw();
        EXPECT_EQ(j->History()->Count(), 1u);
        EXPECT_EQ(j->Result(), c.result);
    }
}

// Undo reports the step and the end of the undo but does not notify the players. It restores the
// board, the turn and the playing status, and it clears the result. Both players' sequences are
// marked corrupted again; the case cleared them first so this shows. The 50 seconds spent over are
// never counted: after undo the total runs on from 4 to 7, on side 0's clock.
TEST_F(JudgeTest, UndoReopensAFinishedGameAndNotifiesNobody) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    const std::string start = board->picture();
    clock->advance(4);
    rules->result = ResultWhiteWon;
    ASSERT_TRUE(move("a2", "a3"));
    rules->result = ResultNone;
    clock->advance(50);
    first->setIsSequanceCorrupted(false);
    second->setIsSequanceCorrupted(false);
    log.take();

    judge->UndoLastRoutedMove();
    EXPECT_EQ(log.take(), (Events{"undone W[a2>a3]", "undo ended"}));
    EXPECT_EQ(judge->Status(), StatusPlaying);
    EXPECT_EQ(judge->Result(), ResultNone);  // the reopened game has no result to be saved with it
    EXPECT_EQ(judge->Snapshot().Result, ResultNone);
    EXPECT_EQ(judge->TurnCheckerType(), 0);
    EXPECT_EQ(judge->CurrentPlayer(), first);
    EXPECT_EQ(board->picture(), start);
    EXPECT_EQ(judge->History()->Count(), 0u);
    EXPECT_TRUE(first->IsSequanceCorrupted());
    EXPECT_TRUE(second->IsSequanceCorrupted());
    ASSERT_TRUE(judge->PossibleMoves());
    EXPECT_EQ(judge->PossibleMoves()->front()->CheckerType(), 0);

    clock->advance(3);
    EXPECT_DOUBLE_EQ(judge->Duration(), 7);
    EXPECT_DOUBLE_EQ(judge->Duration1(), 7);
    EXPECT_DOUBLE_EQ(judge->Duration2(), 0);

    judge->UndoLastRoutedMove();  // empty history: nothing
    EXPECT_TRUE(log.take().empty());
}

// A game whose delegate runs `duringStep` from inside the next step's callback, as a tap on the
// game screen or the link's thread can while a step is still being shown.
struct GameWithAStepShown {
    // Runs the pending action once, after recording the step. std::exchange clears it before the
    // call, so the nested step's own callback does not run it a second time.
    struct Delegate : RecordingDelegate {
        using RecordingDelegate::RecordingDelegate;
        void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move,
                                   const std::shared_ptr<CheckersGameHistory>& history,
                                   const std::shared_ptr<CheckersPlayer>& player) override {
            RecordingDelegate::MovePerformedDelegate(move, history, player);
            if (auto step = std::exchange(duringStep, nullptr)) step();
        }
        std::function<void()> duringStep;
    };
    // The body runs after every member is built, so the judge and delegate already exist. Side 1
    // begins because the flag is off.
    GameWithAStepShown() {
        for (int x = 0; x < 4; ++x) board->put(x, 6, 0);
        for (int x = 4; x < 8; ++x) board->put(x, 1, 1);
        judge->setAllDelegates(&delegate);
        judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
        log.take();
    }
    platform::ScopedVirtualClock clock;
    EventLog log;
    std::shared_ptr<TestBoard> board = TestBoard::create();
    std::shared_ptr<ScriptedRules> rules = std::make_shared<ScriptedRules>(board);
    std::shared_ptr<CheckersGameJudge> judge = CheckersGameJudge::create(
        board, rules, std::make_shared<LoggingPlayer>(log), std::make_shared<LoggingPlayer>(log));
    // The delegate is declared last because it takes the judge's raw pointer.
    Delegate delegate{log, judge.get()};
};

// The other side steps while this step is still being shown. Each step tells the next player
// once, and only the newest step asks for the result.
TEST(JudgeSteps, AStepMadeWhileTheLastIsShownWakesTheNextPlayerOnce) {
    for (const int answerResult : {ResultNone, ResultWhiteWon}) {
        SCOPED_TRACE(answerResult);
        GameWithAStepShown game;
        auto& judge = game.judge;
        // Side 0's step happens inside the callback for side 1's step. The expected events show
        // that only the newest step goes on to wake a player or end the game.
        game.delegate.duringStep = [&] {
            game.rules->result = answerResult;
            EXPECT_TRUE(judge->PerformMoveFrom(sq("b2"), sq("b3")));
        };
        ASSERT_TRUE(judge->PerformMoveFrom(sq("e7"), sq("e6")));  // the computer's step
        const Events expected = answerResult == ResultNone
                                    ? Events{"performed B[e7>e6] by 1", "performed W[b2>b3] by 0", "turn 1"}
                                    : Events{"performed B[e7>e6] by 1", "performed W[b2>b3] by 0", "end 0 status 1"};
        EXPECT_EQ(game.log.take(), expected);
        EXPECT_EQ(judge->Result(), answerResult);
        EXPECT_EQ(judge->History()->Count(), 2u);
    }
}

// A surrender that comes in while a step is still being shown (the remote side's, read by the
// link's thread) ends the game; the step's own result check must not overwrite it.
TEST(JudgeSteps, ASurrenderWhileAStepIsShownKeepsItsResult) {
    GameWithAStepShown game;
    // Black surrenders explicitly while e7-e6 is still being reported. White's win must then
    // survive the outer step's result check.
    game.delegate.duringStep = [&] { game.judge->DeclareSurrender(CheckerTypeBlack); };
    ASSERT_TRUE(game.judge->PerformMoveFrom(sq("e7"), sq("e6")));
    EXPECT_EQ(game.judge->Status(), StatusOver);
    EXPECT_EQ(game.judge->Result(), ResultWhiteWon);
}

// The screen's own end of a game (the opponent gone, a two-device game over) stops the clocks
// where they stand and keeps the result and the history as they are.
TEST_F(JudgeTest, EndingTheGameBanksTheClocksWhereTheyStand) {
    // First begins from 100, 10 and 20. After 5 seconds, EndGame banks 105, 15 and 20, and the 50
    // seconds that follow add nothing.
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 100, 10, 20);
    clock->advance(5);
    log.take();
    judge->EndGame();
    EXPECT_EQ(judge->Status(), StatusOver);
    EXPECT_EQ(judge->Result(), ResultNone);
    EXPECT_EQ(judge->History()->Count(), 0u);
    EXPECT_TRUE(log.take().empty());
    clock->advance(50);
    const JudgeSnapshot ended = judge->Snapshot();
    EXPECT_DOUBLE_EQ(ended.Duration, 105);
    EXPECT_DOUBLE_EQ(ended.Duration1, 15);
    EXPECT_DOUBLE_EQ(ended.Duration2, 20);
    judge->EndGame();  // once over, nothing more
    EXPECT_DOUBLE_EQ(judge->Duration(), 105);
}

// An end that comes while a step is still being shown is a change of the game's course: the
// step neither asks for a result over it nor wakes the next player.
TEST(JudgeSteps, AnEndWhileAStepIsShownIsNotOverwritten) {
    GameWithAStepShown game;
    game.rules->result = ResultWhiteWon;
    // The rules would report a white win, but the end inside the callback stops the step before
    // any result check or turn event. The result stays none.
    game.delegate.duringStep = [&] { game.judge->EndGame(); };
    ASSERT_TRUE(game.judge->PerformMoveFrom(sq("e7"), sq("e6")));
    EXPECT_EQ(game.log.take(), (Events{"performed B[e7>e6] by 1"}));
    EXPECT_EQ(game.judge->Status(), StatusOver);
    EXPECT_EQ(game.judge->Result(), ResultNone);
}

// Undoing two with a single record does nothing. With two records both are undone newest first,
// and side 0, which made the older step, moves again.
TEST_F(JudgeTest, UndoTwoTakesBackBothTurnsAndKeepsTheSideToMove) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    const std::string start = board->picture();
    ASSERT_TRUE(move("a2", "a3"));
    log.take();
    judge->UndoTwoLastRoutedMoves();  // one record: nothing
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(judge->History()->Count(), 1u);

    ASSERT_TRUE(move("e7", "e6"));
    log.take();
    judge->UndoTwoLastRoutedMoves();
    EXPECT_EQ(log.take(), (Events{"undone B[e7>e6]", "undone W[a2>a3]", "undo ended"}));
    EXPECT_EQ(judge->TurnCheckerType(), 0);
    EXPECT_EQ(judge->CurrentPlayer(), first);
    EXPECT_EQ(board->picture(), start);
    EXPECT_EQ(judge->History()->Count(), 0u);
}

TEST_F(JudgeTest, UndoTwoOfOneSidesRouteGivesThatSideTheTurn) {
    // A step onto a square in chainSquares leaves the same side one continuation. a2-a3 and a3-a4
    // then form a single route, and the two undone records are both side 0's. The rules undo them
    // newest first, and the turn goes back to side 0 with all four starting steps.
    rules->chainSquares = {"a3"};
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    const std::string start = board->picture();
    ASSERT_TRUE(move("a2", "a3"));
    ASSERT_EQ(judge->PossibleMoves()->size(), 1u);
    ASSERT_TRUE(move("a3", "a4"));
    ASSERT_EQ(judge->TurnCheckerType(), 1);
    log.take();

    judge->UndoTwoLastRoutedMoves();
    EXPECT_EQ(log.take(), (Events{"undone W[a3>a4]", "undone W[a2>a3]", "undo ended"}));
    EXPECT_EQ(rules->undone, (Events{"W[a3>a4]", "W[a2>a3]"}));
    EXPECT_EQ(board->picture(), start);
    EXPECT_EQ(judge->TurnCheckerType(), 0);
    EXPECT_EQ(judge->CurrentPlayer(), first);
    ASSERT_TRUE(judge->PossibleMoves());
    EXPECT_EQ(judge->PossibleMoves()->size(), 4u);
    EXPECT_EQ(judge->PossibleMoves()->front()->CheckerType(), 0);
}

// The opponent is the other of the two players the judge was created with, and null for any other
// player.
TEST_F(JudgeTest, OpponentIsNoneForAStrangerToMove) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    EXPECT_EQ(judge->OpponentOfCurrentPlayer(), second);
    judge->setCurrentPlayer(second);
    EXPECT_EQ(judge->OpponentOfCurrentPlayer(), first);
    judge->setCurrentPlayer(std::make_shared<CheckersPlayer>());
    EXPECT_EQ(judge->OpponentOfCurrentPlayer(), nullptr);
}

// Allows a skip only for the side whose turn it is. Because it is built with make_shared rather
// than create, the case calls attachPlayers itself before setting delegates and beginning.
class SkippingJudge : public CheckersGameJudge {
public:
    using CheckersGameJudge::CheckersGameJudge;
    bool CanSkipMove(int side) override { return side == TurnCheckerType(); }
};

// The base judge refuses the skip and records nothing. The subclass refuses side 1 while side 0 is
// to move. It records side 0's skip as an a8 record with '-', passes the turn, and asks the rules
// for a result exactly once.
TEST_F(JudgeTest, SkipIsRecordedOnlyWhenAllowed) {
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    log.take();
    EXPECT_FALSE(judge->SkipMove(0));
    EXPECT_EQ(judge->History()->Count(), 0u);
    EXPECT_TRUE(log.take().empty());

    auto skipping = std::make_shared<SkippingJudge>(board, rules, first, second);
    skipping->attachPlayers();
    skipping->setAllDelegates(&delegate);
    skipping->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    log.take();
    EXPECT_FALSE(skipping->SkipMove(1));
    EXPECT_TRUE(skipping->SkipMove(0));
    EXPECT_EQ(skipping->History()->ToString(), "W[a8-a8]");
    EXPECT_EQ(skipping->TurnCheckerType(), 1);
    EXPECT_EQ(log.take(), (Events{"skipped", "turn 1"}));
    EXPECT_EQ(rules->resultQueries, 1);
}

// The base rules offer no moves and force no capture. They report a draw for any result check and
// refuse every single move. FindMoveByPositions returns the first entry whose squares match, so m
// wins over `other`, which has the same squares. It returns null for reversed squares and for no
// list.
TEST(RulesBase, NeutralDefaults) {
    auto board = TestBoard::create();
    CheckersGameRules rules(board);
    EXPECT_FALSE(rules.forcedCapture());
    EXPECT_FALSE(rules.GetPossibleMovesForCheckerType(0));
    EXPECT_EQ(rules.CheckGameResultWithPossibleMoves(std::nullopt, 0, nullptr), ResultDraw);
    EXPECT_FALSE(rules.CheckSuggestWithdrawWithPossibleMoves(std::nullopt, 0, nullptr));
    EXPECT_EQ(rules.GetPredictedGameResult(), ResultNone);
    EXPECT_FALSE(rules.GetPossibleRoutedMoves(0));
    auto m = std::make_shared<CheckerMove>(board, sq("a2"), sq("a3"), MoveTypeMove);
    EXPECT_FALSE(rules.MakeSingleMove(m));
    EXPECT_FALSE(rules.MakeSingleMove(m, true));

    auto other = std::make_shared<CheckerMove>(board, sq("a2"), sq("a3"), MoveTypeCapture);
    const CheckersGameRules::MoveList list{std::make_shared<CheckerMove>(board, sq("b2"), sq("b3"), 0), m, other};
    EXPECT_EQ(rules.FindMoveByPositions(list, sq("a2"), sq("a3")), m);
    EXPECT_EQ(rules.FindMoveByPositions(list, sq("a3"), sq("a2")), nullptr);
    EXPECT_EQ(rules.FindMoveByPositions(std::nullopt, sq("a2"), sq("a3")), nullptr);
}

// The route is undone newest first, b then a, which puts the piece back on a6 at (0, 2). A null
// route and an empty route add nothing to `undone`.
TEST(RulesBase, UndoRoutedMoveGoesNewestFirst) {
    auto board = TestBoard::create();
    board->put(0, 2, 0);
    ScriptedRules rules(board);
    auto a = std::make_shared<CheckerMove>(board, sq("a6"), sq("a5"), MoveTypeMove);
    rules.MakeSingleMove(a);
    auto b = std::make_shared<CheckerMove>(board, sq("a5"), sq("a4"), MoveTypeMove);
    rules.MakeSingleMove(b);
    auto route = std::make_shared<CheckerRoutedMove>(a);
    route->list().push_back(b);
    rules.UndoRoutedMove(route);
    EXPECT_EQ(rules.undone, (Events{"W[a5>a4]", "W[a6>a5]"}));
    EXPECT_TRUE(board->GetCellAtX(0, 2)->Checker());
    rules.UndoRoutedMove(nullptr);
    rules.UndoRoutedMove(std::make_shared<CheckerRoutedMove>());
    EXPECT_EQ(rules.undone.size(), 2u);
}

}  // namespace
