// The engine front's search methods: the kept depth and board, the board form, and the answer for a
// position without a legal move.
#include <gtest/gtest.h>

#include <algorithm>

#include "chess/UCIEngine.h"
#include "engine/Engine.h"
#include "tests/chess/ChessTestSupport.h"

using namespace chesstest;

namespace {

bool sameSquares(const std::shared_ptr<ChessFigureMove>& a, const std::shared_ptr<ChessFigureMove>& b) {
    return a->FromPos() == b->FromPos() && a->ToPos() == b->ToPos();
}

TEST(UCIEngineSearch, BestMoveIsALegalMoveOfTheBoardAskedAbout) {
    engine_reset_for_tests();
    UCIEngine::initialize();
    for (const bool turned : {false, true}) {
        auto board = ChessBoardData::create();
        if (turned) board->applyFen(kChessTurnedStartFen);
        board->setSwapped(turned);
        const int white = turned ? 1 : 0;
        const auto best = UCIEngine::getBestMove(board, white, 3);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->Data(), board);
        const auto legal = UCIEngine::getLegalMoves(board, white);
        EXPECT_TRUE(std::any_of(legal.begin(), legal.end(), [&](const auto& m) { return sameSquares(m, best); }));
    }
}

TEST(UCIEngineSearch, KeptDepthAndBoard) {
    engine_reset_for_tests();
    UCIEngine::setBoard(nullptr);
    EXPECT_FALSE(UCIEngine::getBestMove(0));
    auto board = ChessBoardData::create();
    board->applyFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    UCIEngine::setBoard(board);
    UCIEngine::setDepth(2);
    const auto mate = UCIEngine::getBestMove(0);
    UCIEngine::setBoard(nullptr);
    ASSERT_TRUE(mate);
    EXPECT_EQ(mate->FromPos(), sq("a1"));
    EXPECT_EQ(mate->ToPos(), sq("a8"));
    EXPECT_EQ(engine_result_text(), " 1: (    +M1) 1. Ra8# ");
}

TEST(UCIEngineSearch, NoLegalMoveGivesTheEmptyMoveWord) {
    // Black is mated: the answer is the move word 0, a1 to a1, never an earlier search's move.
    auto board = ChessBoardData::create();
    board->applyFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    const auto none = UCIEngine::getBestMove(board, 1, 4);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->FromPos(), sq("a1"));
    EXPECT_EQ(none->ToPos(), sq("a1"));
    EXPECT_FALSE(none->WasUpgraded());
}

}  // namespace
