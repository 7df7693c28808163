// The draughts brain over several calls (a lone step, a planned chain, an undo in the middle, refused
// steps) and the depth-adapting controller.
#include <gtest/gtest.h>

#include "core/CheckersAutoPlayer.h"
#include "core/CheckersGameHistory.h"
#include "draughts/RChPlayerBrainController.h"
#include "platform/foundation/Log.h"
#include "tests/draughts/DraughtsTestSupport.h"

using namespace draughtstest;

namespace {

// Answers the searches from a script (then none) and counts them.
class ScriptedBrain : public RChAutoPlayerBrain {
public:
    ScriptedBrain() : RChAutoPlayerBrain(3) {}
    // Each call counts as one search and hands out the front answer; once the script is used up it
    // answers nullptr, which the tests below use to force the brain's fallback to the first legal
    // step. The depth argument is ignored.
    std::shared_ptr<CheckerRoutedMove> GetBestRoutedMove(int) override {
        ++searches;
        if (answers.empty()) return nullptr;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Consumed front first, one answer per search.
    std::vector<std::shared_ptr<CheckerRoutedMove>> answers;
    int searches = 0;
};

// Refuses every step.
class RefusingJudge : public RChGameJudge {
public:
    using RChGameJudge::RChGameJudge;
    // Every step is refused, so the brain's fallback to a legal step fails too.
    bool PerformMoveFrom(BoardPosition, BoardPosition) override { return false; }
};

// Inherits the virtual clock and a random hook that answers 0 for every draw.
class BrainTest : public DraughtsTest {
protected:
    // Runs one call and returns the virtual seconds it took.
    double call(RChAutoPlayerBrain& brain) {
        // The clock is virtual, so the difference is the simulated time the call spends, 0.7 s in
        // the tests below whether or not it searches.
        const double before = clock->now();
        brain.MakeMove();
        return clock->now() - before;
    }
};

// Side 0's only man stands on a3, and its only step is a3 to b4, so nothing needs choosing.
TEST_F(BrainTest, LoneStepIsPlayedWithoutSearch) {
    BrainGame game(boardFrom({".......b", "........", "........", "........", "........", "w.......", "........",
                              "........"}),
                   0);
    EXPECT_NEAR(call(*game.brain), 0.7, 1e-9);
    EXPECT_EQ(game.judge->History()->ToString(), "W[a3>b4]");
    // No search was recorded for a position with a single legal step.
    EXPECT_TRUE(game.brain->spans().empty());
    // A simple step ends the turn, so side 1 moves next.
    EXPECT_EQ(game.judge->TurnCheckerType(), 1);
}

// The search chooses the three-capture chain over the single capture a5xc7, but each call plays
// only one step of it.
TEST_F(BrainTest, ChainIsPlayedFromThePlan) {
    BrainGame game(chainOrSingle(), 0);
    EXPECT_NEAR(call(*game.brain), 0.7, 1e-9);
    EXPECT_EQ(game.judge->History()->ToString(), "W[b2xd4]");
    EXPECT_EQ(game.brain->spans().size(), 1u);
    // The two captures still to come stay in the plan.
    EXPECT_EQ(game.brain->lastRoutedMove().size(), 2u);
    // The chain is unfinished, so side 0 keeps the turn.
    EXPECT_EQ(game.judge->TurnCheckerType(), 0);

    // The next two calls play from the plan; spans stays at one, so neither call searches.
    EXPECT_NEAR(call(*game.brain), 0.7, 1e-9);
    EXPECT_NEAR(call(*game.brain), 0.7, 1e-9);
    EXPECT_EQ(game.judge->History()->ToString(), "W[b2xd4] W[d4xf6] W[f6xd8]");
    EXPECT_EQ(game.brain->spans().size(), 1u);
    EXPECT_TRUE(game.brain->lastRoutedMove().empty());
    EXPECT_EQ(game.judge->TurnCheckerType(), 1);
}

// Undoing the first capture makes the kept plan stale; the next call must search again, which the
// second span records.
TEST_F(BrainTest, UndoInTheMiddleDropsThePlan) {
    BrainGame game(chainOrSingle(), 0);
    game.brain->MakeMove();
    game.judge->UndoLastRoutedMove();
    EXPECT_EQ(game.judge->History()->Count(), 0u);

    game.brain->MakeMove();  // decides afresh
    EXPECT_EQ(game.brain->spans().size(), 2u);
    EXPECT_EQ(game.judge->History()->ToString(), "W[b2xd4]");
    EXPECT_EQ(game.brain->lastRoutedMove().size(), 2u);
}

// The scripted route begins with the legal opening c3>d4; the a1>b2 added after it is left over
// once the simple step ends the turn.
TEST_F(BrainTest, RefusedPlannedStepSearchesAgainThenPlaysALegalStep) {
    // A plan left over into the next turn: its step is refused, the brain searches again, the
    // search answers nothing, and the first legal step is played.
    auto brain = std::make_shared<ScriptedBrain>();
    BrainGame game(ClassicCheckersBoardData::create(), 0, brain);
    const auto opening = game.judge->Rules()->FindMoveByPositions(game.judge->PossibleMoves(), square("c3"), square("d4"));
    ASSERT_TRUE(opening);
    auto route = std::make_shared<CheckerRoutedMove>(opening);
    route->list().push_back(std::make_shared<CheckerMove>(game.board, square("a1"), square("b2"), MoveTypeMove));
    brain->answers = {route};

    platform::LogCapture log;
    brain->MakeMove();
    EXPECT_EQ(game.judge->History()->ToString(), "W[c3>d4]");
    // Side 1 replies through the judge directly, playing its first legal step.
    const auto reply = game.judge->PossibleMoves()->front();
    ASSERT_TRUE(game.judge->PerformMoveFrom(reply->FromPos(), reply->ToPos()));
    // Taken before the brain moves, this is side 0's first legal step in the position it will
    // face.
    const auto expected = stepText(game.judge->PossibleMoves()->front());
    brain->MakeMove();
    EXPECT_TRUE(log.contains("Planned move refused"));
    // The first search supplied the route; the second ran after the leftover step was refused and,
    // with the script used up, answered nothing.
    EXPECT_EQ(brain->searches, 2);
    ASSERT_EQ(game.judge->History()->Count(), 3u);
    EXPECT_EQ(stepText(game.judge->History()->LastMove()), expected);
    EXPECT_TRUE(brain->lastRoutedMove().empty());
}

// d4 to h8 is no legal capture from this position, so the second step of the scripted plan is
// refused.
TEST_F(BrainTest, RefusedPlannedStepInAChainPlaysTheContinuation) {
    auto brain = std::make_shared<ScriptedBrain>();
    BrainGame game(chainOrSingle(), 0, brain);
    const auto first = game.judge->Rules()->FindMoveByPositions(game.judge->PossibleMoves(), square("b2"), square("d4"));
    ASSERT_TRUE(first);
    auto route = std::make_shared<CheckerRoutedMove>(first);
    route->list().push_back(std::make_shared<CheckerMove>(game.board, square("d4"), square("h8"), MoveTypeCapture));
    brain->answers = {route};

    brain->MakeMove();
    // After b2xd4 the only capture left is d4xf6, which is played without a second search.
    brain->MakeMove();  // d4-h8 is refused; the lone continuation needs no search
    EXPECT_EQ(brain->searches, 1);
    EXPECT_EQ(game.judge->History()->ToString(), "W[b2xd4] W[d4xf6]");
    // The third call captures f6xd8, ending the chain, and the turn passes to side 1.
    brain->MakeMove();
    EXPECT_EQ(game.judge->TurnCheckerType(), 1);
}

// a3 to c5 jumps two squares with nothing captured, so the judge refuses it and the brain falls
// back.
TEST_F(BrainTest, RefusedSearchedStepFallsBackToTheFirstLegalStep) {
    auto brain = std::make_shared<ScriptedBrain>();
    BrainGame game(ClassicCheckersBoardData::create(), 0, brain);
    brain->answers = {std::make_shared<CheckerRoutedMove>(
        std::make_shared<CheckerMove>(game.board, square("a3"), square("c5"), MoveTypeMove))};
    const auto expected = stepText(game.judge->PossibleMoves()->front());

    platform::LogCapture log;
    brain->MakeMove();
    EXPECT_TRUE(log.contains("Calculated best move found incorrect. Making any legal move"));
    // The fallback step succeeded, so the second message never appears.
    EXPECT_FALSE(log.contains("No correct moves found"));
    ASSERT_EQ(game.judge->History()->Count(), 1u);
    EXPECT_EQ(stepText(game.judge->History()->LastMove()), expected);

    // A search with no answer plays the first legal step too.
    BrainGame quiet(ClassicCheckersBoardData::create(), 1, std::make_shared<ScriptedBrain>());
    const auto firstOfSide1 = stepText(quiet.judge->PossibleMoves()->front());
    quiet.brain->MakeMove();
    ASSERT_EQ(quiet.judge->History()->Count(), 1u);
    EXPECT_EQ(stepText(quiet.judge->History()->LastMove()), firstOfSide1);
}

// The judge is built directly, so the players are attached by hand before the game begins.
TEST_F(BrainTest, JudgeRefusingEverythingIsLogged) {
    const auto board = ClassicCheckersBoardData::create();
    auto first = std::make_shared<CheckersPlayer>();
    auto judge = std::make_shared<RefusingJudge>(board, first, std::make_shared<CheckersPlayer>());
    judge->attachPlayers();
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    RChAutoPlayerBrain brain(1);
    brain.setPlayer(first);
    platform::LogCapture log;
    brain.MakeMove();
    EXPECT_TRUE(log.contains("Calculated best move found incorrect. Making any legal move"));
    EXPECT_TRUE(log.contains("No correct moves found"));
    // Both the searched step and the fallback were refused, so no step was recorded.
    EXPECT_EQ(judge->History()->Count(), 0u);
}

// --- The depth-adapting controller ---

// The controller serves the computer, side 1; side 0 is to move, so the computer never starts.
struct ControlledGame {
    // The brain is shared between the computer player and the controller's checks; side 0 moves
    // first, so the computer never starts.
    explicit ControlledGame(std::shared_ptr<ClassicCheckersBoardData> board, int depth = 3) {
        controller = std::make_shared<RChPlayerBrainController>(depth);
        computer = CheckersAutoPlayer::create(brain, controller);
        judge = RChGameJudge::create(std::move(board), std::make_shared<CheckersPlayer>(), computer);
        judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    }
    // Each plain Control(false) call records the depth it picked, which must also be the depth now
    // set on the brain.
    std::vector<int> control(int calls) {
        std::vector<int> depths;
        for (int i = 0; i < calls; ++i) {
            controller->Control(false);
            depths.push_back(controller->lastDepth());
            EXPECT_EQ(brain->Depth(), controller->lastDepth());
        }
        return depths;
    }
    std::shared_ptr<RChAutoPlayerBrain> brain = std::make_shared<RChAutoPlayerBrain>(3);
    std::shared_ptr<RChPlayerBrainController> controller;
    std::shared_ptr<CheckersAutoPlayer> computer;
    std::shared_ptr<RChGameJudge> judge;
};

// Rows 1 and 6 always hold four men per side, and rows 0 and 7 do by default, giving eight each;
// the named rows add pieces or replace a back row.
std::shared_ptr<ClassicCheckersBoardData> eightEach(const char* row2 = "........", const char* row4 = "........",
                                                   const char* row5 = "........", const char* row0 = ".b.b.b.b",
                                                   const char* row7 = "w.w.w.w.") {
    return boardFrom({row0, "b.b.b.b.", row2, "........", row4, row5, ".w.w.w.w", row7});
}

// A single argument gives the range 2 to 7 around the start depth; a second argument sets the
// maximum.
TEST_F(BrainTest, ControllerDefaultsAndCapture) {
    const RChPlayerBrainController controller(4);
    EXPECT_EQ(controller.lastDepth(), 4);
    EXPECT_EQ(controller.maxDepth(), 7);
    EXPECT_EQ(controller.minDepth(), 2);
    EXPECT_FALSE(controller.IsPossibleBeat());
    EXPECT_EQ(RChPlayerBrainController(4, 5).maxDepth(), 5);

    EXPECT_FALSE(ControlledGame(ClassicCheckersBoardData::create()).controller->IsPossibleBeat());
    // No Control call is made; chainOrSingle, where side 0 to move can capture, is enough to set
    // the flag.
    EXPECT_TRUE(ControlledGame(chainOrSingle()).controller->IsPossibleBeat());
}

TEST_F(BrainTest, AdaptingRule) {
    using Depths = std::vector<int>;
    {
        // In the 12-against-12 opening the depth holds at 3 for 16 calls, then rises one per call
        // and stays at the maximum 7.
        ControlledGame even(ClassicCheckersBoardData::create());
        Depths expected(16, 3);
        expected.insert(expected.end(), {4, 5, 6, 7, 7});
        EXPECT_EQ(even.control(21), expected);
        EXPECT_EQ(even.controller->history(), expected);
    }
    // At eight each the depth rises from the first call, 4, 5, 6.
    EXPECT_EQ(ControlledGame(eightEach()).control(3), (Depths{4, 5, 6}));
    // With one extra man for side 1 (the computer) the depth stays at 3; with two it drops to the
    // minimum 2 and stays there.
    EXPECT_EQ(ControlledGame(eightEach(".b......")).control(3), (Depths{3, 3, 3}));
    EXPECT_EQ(ControlledGame(eightEach(".b.b....")).control(3), (Depths{2, 2, 2}));
    // An extra man for side 0 on a3 also makes the depth rise, 4, 5.
    EXPECT_EQ(ControlledGame(eightEach("........", "........", "w.......")).control(2), (Depths{4, 5}));
    // Behind, but side 0 to move has a capture to make.
    EXPECT_EQ(ControlledGame(eightEach("........", ".b......", "w.w.....")).control(2), (Depths{3, 3}));
    // A side 0 king on a1 in place of a man sends the depth straight to 7.
    EXPECT_EQ(ControlledGame(eightEach("........", "........", "........", ".b.b.b.b", "W.w.w.w.")).control(1),
              (Depths{7}));
    // A side 1 king on b8 in place of a man keeps the depth at 3.
    EXPECT_EQ(ControlledGame(eightEach("........", "........", "........", ".B.b.b.b")).control(2), (Depths{3, 3}));
}

// Control() without an argument changes no depth: the brain keeps 5, lastDepth stays at the
// constructor's 3, and nothing is recorded.
TEST_F(BrainTest, PlainControlLeavesTheDepthAlone) {
    ControlledGame game(eightEach());
    game.brain->setDepth(5);
    game.controller->Control();
    EXPECT_EQ(game.controller->lastDepth(), 3);
    EXPECT_EQ(game.brain->Depth(), 5);
    EXPECT_TRUE(game.controller->history().empty());
}

}  // namespace
