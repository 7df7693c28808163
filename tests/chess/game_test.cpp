// Whole games through the chess judge, replayed from history strings on a normal board and, as the
// same chess game, on the turned board that the second player's start uses.
#include <gtest/gtest.h>

#include "core/ChessFigureMove.h"
#include "platform/foundation/Clock.h"
#include "tests/chess/ChessTestSupport.h"

namespace {

using chesstest::ChessGame;
using chesstest::split;
using chesstest::turnHistory;

// Scholar's mate: white mates.
const std::string kMate = "W[e2>e4] B[e7>e5] W[f1>c4] B[b8>c6] W[d1>h5] B[g8>f6] W[h5xf7]";
// The ten-move stalemate: black to move and no legal step.
const std::string kStalemate =
    "W[e2>e3] B[a7>a5] W[d1>h5] B[a8>a6] W[h5xa5] B[h7>h5] W[h2>h4] B[a6>h6] W[a5xc7] B[f7>f6] "
    "W[c7xd7] B[e8>f7] W[d7xb7] B[d8>d3] W[b7xb8] B[d3>h7] W[b8xc8] B[f7>g6] W[c8>e6]";
// En passant, a capturing promotion that takes a rook on its corner, castling on both wings and
// two capturing under-promotions by black (the second giving check).
const std::string kSpecial =
    "W[e2>e4] B[d7>d5] W[e4>e5] B[f7>f5] W[e5xf6] B[b8>c6] W[f6xg7] B[c8>e6] W[g7qh8] B[d8>d7] "
    "W[g1>f3] B[e8>c8] W[f1>e2] B[d5>d4] W[e1>g1] B[d4>d3] W[h8xg8] B[d3xc2] W[g8xf8] B[c2nb1] "
    "W[a1xb1] B[h7>h5] W[b2>b4] B[h5>h4] W[b4>b5] B[h4>h3] W[b5xc6] B[h3xg2] W[d1>b3] B[g2rf1] "
    "W[g1xf1]";

struct Expectation {
    const char* name;
    const std::string* moves;
    int result;  // on the normal board; the turned board names the other side
    const char* finalFen;
};

class ChessGames : public ::testing::TestWithParam<Expectation> {
protected:
    platform::ScopedVirtualClock clock;
};

TEST_P(ChessGames, ReplayOnNormalAndTurnedBoards) {
    const Expectation& e = GetParam();
    ChessGame normal(false);
    ChessGame turned(true);
    EXPECT_EQ(normal.fen(), kChessStartFen);
    EXPECT_EQ(turned.fen(), kChessStartFen);
    EXPECT_TRUE(turned.board->swapped());
    EXPECT_EQ(turned.judge->TurnCheckerType(), 1);
    EXPECT_EQ(chesstest::figureAt(*turned.board, "d1")->FigureType(), FigureKing);

    const auto moves = split(*e.moves);
    const auto turnedMoves = split(turnHistory(*e.moves));
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(moves[i]);
        ASSERT_TRUE(normal.play(moves[i]));
        ASSERT_TRUE(turned.play(turnedMoves[i]));
        // The engine sees the same chess position from both boards.
        ASSERT_EQ(normal.fen(), turned.fen());
    }
    EXPECT_EQ(normal.fen(), e.finalFen);
    EXPECT_EQ(normal.historyString(), *e.moves);
    EXPECT_EQ(turned.historyString(), turnHistory(*e.moves));

    const int turnedResult = e.result == ResultWhiteWon ? ResultBlackWon : e.result == ResultBlackWon ? ResultWhiteWon : e.result;
    EXPECT_EQ(normal.judge->Status(), e.result == ResultNone ? StatusPlaying : StatusOver);
    EXPECT_EQ(normal.judge->Result(), e.result);
    EXPECT_EQ(turned.judge->Result(), turnedResult);
    EXPECT_EQ(normal.recorder.performed, moves);
    EXPECT_EQ(turned.recorder.performed, turnedMoves);
    if (e.result == ResultNone) {
        EXPECT_TRUE(normal.recorder.results.empty());
    } else {
        EXPECT_EQ(normal.recorder.results, std::vector<int>{e.result});
        EXPECT_EQ(turned.recorder.results, std::vector<int>{turnedResult});
    }

    // Undoing turn by turn walks back through the same positions to the start.
    while (normal.judge->History()->Count() > 0) {
        normal.judge->UndoLastRoutedMove();
        turned.judge->UndoLastRoutedMove();
        ASSERT_EQ(normal.fen(), turned.fen());
    }
    EXPECT_EQ(normal.fen(), kChessStartFen);
    EXPECT_EQ(turned.fen(), kChessStartFen);
    EXPECT_EQ(normal.judge->Status(), StatusPlaying);

    // And the game replays the same way after the undo.
    EXPECT_EQ(normal.playAll(*e.moves), -1);
    EXPECT_EQ(normal.fen(), e.finalFen);
}

INSTANTIATE_TEST_SUITE_P(
    , ChessGames,
    ::testing::Values(
        Expectation{"mate", &kMate, ResultWhiteWon,
                    "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 1"},
        Expectation{"stalemate", &kStalemate, ResultDraw, "5bnr/4p1pq/4Qpkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR b KQ - 0 1"},
        Expectation{"special", &kSpecial, ResultNone, "2kr1Q2/pppqp3/2P1b3/8/8/1Q3N2/P2PBP1P/1RB2K2 b - - 0 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChessGame, CheckAndTheEndOfAMate) {
    platform::ScopedVirtualClock clock;
    ChessGame game;
    EXPECT_FALSE(game.judge->isCheck());
    ASSERT_EQ(game.playAll("W[f2>f3] B[e7>e5] W[g2>g4]"), -1);
    EXPECT_FALSE(game.judge->isCheck());
    ASSERT_TRUE(game.play("B[d8>h4]"));
    EXPECT_TRUE(game.judge->isCheck());
    EXPECT_EQ(game.judge->Status(), StatusOver);
    EXPECT_EQ(game.judge->Result(), ResultBlackWon);
    EXPECT_EQ(game.recorder.results, std::vector<int>{ResultBlackWon});
    ASSERT_TRUE(game.judge->PossibleMoves());
    EXPECT_TRUE(game.judge->PossibleMoves()->empty());
    // No step is taken once the game is over.
    EXPECT_FALSE(game.play("W[a2>a3]"));
}

TEST(ChessGame, PromotionAfterAComputerStepStoresAGameThatReplays) {
    platform::ScopedVirtualClock clock;
    ChessGame game;
    ASSERT_EQ(game.playAll("W[e2>e4] B[d7>d5] W[e4>e5] B[f7>f5] W[e5xf6] B[b8>c6] W[f6xg7] B[c8>e6]"), -1);
    // Rules holding no kind still promote to a queen.
    game.judge->setUpgradeFigureType(0);
    ASSERT_TRUE(game.judge->PerformMoveFrom(chesstest::sq("g7"), chesstest::sq("h8")));
    EXPECT_EQ(chesstest::figureAt(*game.board, "h8")->FigureType(), FigureQueen);
    const std::string history = game.historyString();
    EXPECT_EQ(history.substr(history.size() - 8), "W[g7qh8]");

    ChessGame replay;
    EXPECT_EQ(replay.playAll(history), -1);
    EXPECT_EQ(replay.fen(), game.fen());
    EXPECT_EQ(replay.fen(), "r2qkbnQ/ppp1p2p/2n1b3/3p4/8/8/PPPP1PPP/RNBQKBNR b KQq - 0 1");
}

// A step handed over with its kind makes that kind, whatever kind an earlier promotion left in the
// rules; a step named by its squares only makes the rules' kind.
TEST(ChessGame, PromotionKindTravelsWithTheStep) {
    platform::ScopedVirtualClock clock;
    for (const bool withStep : {true, false}) {
        SCOPED_TRACE(withStep ? "with the step" : "by its squares");
        ChessGame game;
        ASSERT_EQ(game.playAll("W[e2>e4] B[d7>d5] W[e4>e5] B[f7>f5] W[e5xf6] B[b8>c6] W[f6xg7] B[c8>e6]"), -1);
        game.judge->setUpgradeFigureType(FigureRook);
        auto step = std::make_shared<ChessFigureMove>(game.board, chesstest::sq("g7"), chesstest::sq("h8"), MoveTypeMove);
        step->setUpgradeFigureType(FigureKnight);
        ASSERT_TRUE(withStep ? game.judge->PerformMove(step)
                             : game.judge->PerformMoveFrom(step->FromPos(), step->ToPos()));
        EXPECT_EQ(chesstest::figureAt(*game.board, "h8")->FigureType(), withStep ? FigureKnight : FigureRook);
        const std::string history = game.historyString();
        EXPECT_EQ(history.substr(history.size() - 8), withStep ? "W[g7nh8]" : "W[g7rh8]");
    }
}

TEST(ChessGame, RefusesStepsThatAreNotLegal) {
    platform::ScopedVirtualClock clock;
    ChessGame game;
    const std::string before = game.fen();
    EXPECT_FALSE(game.play("W[e2>e5]"));
    EXPECT_FALSE(game.play("W[e7>e5]"));  // the other side's pawn
    EXPECT_FALSE(game.play("W[e1>g1]"));  // castling through pieces
    EXPECT_EQ(game.fen(), before);
    EXPECT_EQ(game.judge->History()->Count(), 0u);
}

TEST(ChessGame, SurrenderRecordLeavesUndoAndQueriesSound) {
    platform::ScopedVirtualClock clock;
    ChessGame game;
    ASSERT_EQ(game.playAll("W[e2>e4] B[e7>e5]"), -1);
    game.judge->DeclareSurrender();  // side 0 is to move and gives up
    EXPECT_EQ(game.judge->Result(), ResultBlackWon);
    // The special record takes its side from the black rook on a8.
    EXPECT_EQ(game.historyString(), "W[e2>e4] B[e7>e5] B[a8.a8]");
    EXPECT_EQ(game.board->ToFenStringWithTurn(0), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    // Undoing black's turn takes the surrender and black's step back together.
    game.judge->UndoLastRoutedMove();
    EXPECT_EQ(game.historyString(), "W[e2>e4]");
    EXPECT_EQ(game.fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

}  // namespace
