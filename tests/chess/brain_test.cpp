// The chess computer's brain: the level table (through a fake engine front), the minimum thinking
// time on a virtual clock, the promotion kind handed to the judge, and whole games with the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/ChessBrain.h"
#include "chess/ChessGameJudge.h"
#include "core/CheckersGameHistory.h"
#include "engine/Engine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"
#include "tests/chess/ChessTestSupport.h"

using namespace chesstest;

namespace {

// Answers at once and notes what it was asked; the search can take virtual time.
class FakeFront : public ChessBrain::Front {
public:
    bool isCheck(const std::shared_ptr<ChessBoardData>&) override {
        calls.push_back("check");
        return inCheck;
    }
    UCIEngine::MoveList getLegalMoves(const std::shared_ptr<ChessBoardData>& board, int side) override {
        calls.push_back("legal");
        return UCIEngine::getLegalMoves(board, side);
    }
    std::shared_ptr<ChessFigureMove> getBestMove(const std::shared_ptr<ChessBoardData>& board, const std::string&,
                                                 int side, int depth) override {
        calls.push_back("search " + std::to_string(depth));
        if (thinkingSeconds > 0) platform::Clock::current()->sleep(thinkingSeconds);
        return UCIEngine::moveFromInt(board, answer, side);
    }

    bool inCheck = false;
    int answer = 12 | (28 << 6);  // e2-e4
    double thinkingSeconds = 0;
    std::vector<std::string> calls;
};

// Notes what reaches it instead of performing: the squares, the step's promotion kind and when.
class RecordingJudge : public ChessGameJudge {
public:
    using ChessGameJudge::ChessGameJudge;
    bool PerformMoveFrom(BoardPosition from, BoardPosition to) override {
        performed.push_back({from, to, 0, platform::Clock::current()->now()});
        return true;
    }
    bool PerformMove(const std::shared_ptr<CheckerMove>& move) override {
        if (!move) return PerformMoveFrom(MakeBoardPosition(0, 0), MakeBoardPosition(0, 0));
        const auto chess = std::dynamic_pointer_cast<ChessFigureMove>(move);
        performed.push_back({move->FromPos(), move->ToPos(), chess ? chess->UpgradeFigureType() : 0,
                             platform::Clock::current()->now()});
        return true;
    }
    struct Performed {
        BoardPosition from;
        BoardPosition to;
        int upgrade;
        double time;
    };
    std::vector<Performed> performed;
};

class BrainTest : public ::testing::Test {
protected:
    BrainTest()
        : board(ChessBoardData::create()),
          computer(std::make_shared<CheckersPlayer>()),
          judge(std::make_shared<RecordingJudge>(board, std::make_shared<CheckersPlayer>(), computer)),
          front(std::make_shared<FakeFront>()),
          brain(std::make_shared<ChessBrain>(3)) {
        judge->attachPlayers();
        computer->setMyCheckerType(0);
        brain->setPlayer(computer);
        brain->setFront(front);
        ChessBrain::resetLevelCounterForTests();
    }
    ~BrainTest() override { platform::Random::setHook(nullptr); }

    platform::ScopedVirtualClock clock;
    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersPlayer> computer;
    std::shared_ptr<RecordingJudge> judge;
    std::shared_ptr<FakeFront> front;
    std::shared_ptr<ChessBrain> brain;
};

TEST_F(BrainTest, LevelsTwoToEightSearchAtTheirLevelAndOthersAreClamped) {
    const std::pair<int, std::string> table[] = {
        {2, "search 2"}, {3, "search 3"}, {5, "search 5"}, {8, "search 8"}, {9, "search 8"}, {40, "search 8"},
    };
    for (const auto& [level, call] : table) {
        front->calls.clear();
        brain->setDepth(level);
        brain->MakeMoveInternal();
        EXPECT_EQ(front->calls, std::vector<std::string>{call}) << "level " << level;
    }
    ASSERT_EQ(judge->performed.size(), std::size(table));
    EXPECT_EQ(judge->performed[0].from, sq("e2"));
    EXPECT_EQ(judge->performed[0].to, sq("e4"));
}

TEST_F(BrainTest, LevelOneSearchesEveryFourthMoveAndOtherwisePlaysRandomly) {
    brain->setDepth(0);  // clamped to level 1
    int draws = 0;
    platform::Random::setHook([&draws] { return draws++; });
    std::vector<std::string> searched;
    for (int move = 1; move <= 12; ++move) {
        front->calls.clear();
        brain->MakeMoveInternal();
        if (front->calls == std::vector<std::string>{"search 2"})
            searched.push_back(std::to_string(move));
        else
            EXPECT_EQ(front->calls, (std::vector<std::string>{"check", "legal"})) << "move " << move;
    }
    EXPECT_EQ(searched, (std::vector<std::string>{"3", "7", "11"}));
    // The random moves are the drawn entries of the legal list (generation order: a3, a4, b3...).
    EXPECT_EQ(judge->performed[0].to, sq("a3"));
    EXPECT_EQ(judge->performed[1].to, sq("a4"));
    EXPECT_EQ(judge->performed[3].to, sq("b3"));
}

TEST_F(BrainTest, LevelOneInCheckNeverPlaysRandomly) {
    brain->setDepth(1);
    front->inCheck = true;
    for (int move = 1; move <= 8; ++move) {
        front->calls.clear();
        brain->MakeMoveInternal();
        const std::vector<std::string> expected =
            move % 4 == 3 ? std::vector<std::string>{"search 2"} : std::vector<std::string>{"check", "search 2"};
        EXPECT_EQ(front->calls, expected) << "move " << move;
    }
}

TEST_F(BrainTest, PromotionKindReachesTheJudgeWithTheMove) {
    // A white pawn on b7 promotes to a knight on b8.
    board->applyFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    front->answer = 49 | (57 << 6) | 0x100000;
    brain->MakeMoveInternal();
    ASSERT_EQ(judge->performed.size(), 1u);
    EXPECT_EQ(judge->performed[0].upgrade, FigureKnight);
    EXPECT_EQ(judge->performed[0].to, sq("b8"));
    front->answer = 49 | (57 << 6) | 0x40000;
    brain->MakeMoveInternal();
    EXPECT_EQ(judge->performed[1].upgrade, FigureRook);
}

TEST_F(BrainTest, MoveIsPerformedNoSoonerThanTheMinimumThinkingTime) {
    const double start = clock->now();
    brain->MakeMoveInternal();
    ASSERT_EQ(judge->performed.size(), 1u);
    EXPECT_NEAR(judge->performed[0].time - start, 0.7, 1e-9);

    // A search that took longer than the minimum is not held back further.
    front->thinkingSeconds = 1.5;
    const double second = clock->now();
    brain->MakeMoveInternal();
    EXPECT_NEAR(judge->performed[1].time - second, 1.5, 1e-9);
}

TEST_F(BrainTest, NoLegalMoveHandsTheJudgeNoMove) {
    // Black to move is stalemated; level 1's random choice finds nothing.
    board->applyFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    computer->setMyCheckerType(1);
    brain->setDepth(1);
    brain->MakeMoveInternal();
    ASSERT_EQ(judge->performed.size(), 1u);
    EXPECT_EQ(judge->performed[0].from, MakeBoardPosition(0, 0));
    EXPECT_EQ(judge->performed[0].to, MakeBoardPosition(0, 0));
    EXPECT_EQ(judge->performed[0].upgrade, 0);
}

// Two brains play each other through the real judge and engine.
TEST(ChessBrainGame, ComputerAgainstComputerPlaysOnlyLegalMovesToTheEnd) {
    platform::ScopedVirtualClock clock;
    platform::Random::seed(7);
    engine_reset_for_tests();
    ChessBrain::resetLevelCounterForTests();
    ChessGame game;
    ChessBrain white(1);
    ChessBrain black(3);
    white.setPlayer(game.first);
    black.setPlayer(game.second);
    size_t plies = 0;
    while (game.judge->Status() == StatusPlaying && plies < 300) {
        ChessBrain& toMove = game.judge->TurnCheckerType() == 0 ? white : black;
        toMove.MakeMoveInternal();
        ++plies;
        ASSERT_EQ(game.recorder.performed.size(), plies) << "refused after " << game.historyString();
    }
    // The stronger side mates the mostly random one.
    EXPECT_EQ(game.judge->Status(), StatusOver) << game.historyString();
    EXPECT_EQ(game.judge->Result(), ResultBlackWon) << game.historyString();
}

TEST(ChessBrainGame, TurnedBoardComputerMoveIsLegal) {
    // The second player begins: the board is turned and the computer (side 1) plays white.
    platform::ScopedVirtualClock clock;
    engine_reset_for_tests();
    ChessGame game(true);
    ChessBrain brain(2);
    brain.setPlayer(game.second);
    brain.MakeMoveInternal();
    ASSERT_EQ(game.recorder.performed.size(), 1u);
    EXPECT_EQ(game.recorder.performed[0][0], 'B');
}

}  // namespace
