// The chess factory: the one place that decides what a game is made of.
#include <gtest/gtest.h>

#include "chess/ChessBrain.h"
#include "chess/ChessGameFactory.h"
#include "chess/ChessGameJudge.h"
#include "core/CheckersAutoPlayer.h"
#include "core/CheckersPlayerBrain.h"
#include "platform/foundation/Clock.h"
#include "tests/chess/ChessTestSupport.h"

namespace {

TEST(ChessGameFactory, MakesChessGames) {
    const auto factory = BoardGameFactory::current();
    ASSERT_TRUE(factory);
    // Repeated calls return the same instance.
    EXPECT_EQ(BoardGameFactory::current(), factory);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChessGameFactory>(factory));
    EXPECT_EQ(factory->minBrainLevel(), 1);
    EXPECT_EQ(factory->maxBrainLevel(), 8);
    EXPECT_EQ(factory->startBrainLevel(), 3);
    // Chess has no brain controller, and the auto player made below has none either.
    EXPECT_FALSE(factory->createBrainController());

    const auto board = std::dynamic_pointer_cast<ChessBoardData>(factory->createBoardData());
    ASSERT_TRUE(board);
    // A fresh board, with side 0 to move, gives the standard start position.
    EXPECT_EQ(board->ToFenStringWithTurn(0), kChessStartFen);

    const auto computer = factory->createAutoPlayer();
    ASSERT_TRUE(computer);
    ASSERT_TRUE(computer->brain());
    EXPECT_TRUE(std::dynamic_pointer_cast<ChessBrain>(computer->brain()));
    EXPECT_EQ(computer->brain()->Depth(), 3);
    // The brain points back at the player that owns it, so the two are linked both ways.
    EXPECT_EQ(computer->brain()->Player(), computer);
    EXPECT_FALSE(computer->brainController());

    const auto local = std::make_shared<CheckersPlayer>();
    const auto second = std::make_shared<CheckersPlayer>();
    // The factory returns the base judge type; the cast checks that it is the chess judge.
    const auto judge = std::dynamic_pointer_cast<ChessGameJudge>(factory->createGameJudgeForBoard(board, local, second));
    ASSERT_TRUE(judge);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChessGameRules>(judge->Rules()));
    EXPECT_EQ(judge->chessRules()->UpgradeFigureType(), FigureQueen);
    // No attachPlayers call is made here, yet both players already know the judge and the board.
    EXPECT_EQ(local->judge(), judge);
    EXPECT_EQ(second->data(), board);
}

TEST(ChessGameFactory, SecondPlayerStartTurnsTheBoard) {
    platform::ScopedVirtualClock clock;
    const auto factory = BoardGameFactory::current();
    const auto board = std::dynamic_pointer_cast<ChessBoardData>(factory->createBoardData());
    const auto judge = factory->createGameJudgeForBoard(board, std::make_shared<CheckersPlayer>(),
                                                        std::make_shared<CheckersPlayer>());
    // Passing false means the first player does not begin, so side 1 moves first.
    judge->BeginGameWithFirstPlayerCheckerType(0, false, 0.0);
    EXPECT_TRUE(board->swapped());
    EXPECT_EQ(chesstest::figureAt(*board, "d1")->FigureType(), FigureKing);
    // Side 0's king stands on d1 instead of e1, which is the turned layout.
    EXPECT_EQ(chesstest::figureAt(*board, "d1")->CheckerType(), 0);
    EXPECT_EQ(judge->TurnCheckerType(), 1);
    // The engine is asked for white's moves of the standard start.
    EXPECT_EQ(board->ToFenStringWithTurn(judge->TurnCheckerType()), kChessStartFen);
    const auto moves = judge->PossibleMoves();
    ASSERT_TRUE(moves);
    // 20 is white's number of legal moves at the start, so side 1 is playing white here.
    EXPECT_EQ(moves->size(), 20u);
    for (const auto& m : *moves) EXPECT_EQ(m->CheckerType(), 1);

    // A later game on the same board begun by the first player turns it back.
    const auto again = factory->createGameJudgeForBoard(board, std::make_shared<CheckersPlayer>(),
                                                        std::make_shared<CheckersPlayer>());
    // The same board is reused; a game begun by the first player must undo the earlier turn.
    again->BeginGameWithFirstPlayerCheckerType(0, true, 0.0);
    EXPECT_FALSE(board->swapped());
    EXPECT_EQ(chesstest::figureAt(*board, "e1")->FigureType(), FigureKing);
}

}  // namespace
