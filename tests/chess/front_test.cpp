// The engine front: move words to records on normal and turned boards, legal moves and check.
#include <gtest/gtest.h>

#include "chess/UCIEngine.h"
#include "core/CheckersGameHistory.h"
#include "engine/EngineTypes.h"
#include "tests/chess/ChessTestSupport.h"

namespace {

using chesstest::sq;

std::shared_ptr<ChessBoardData> boardWith(const char* placement, bool swapped = false) {
    auto board = ChessBoardData::create();
    board->applyFen(placement);
    board->setSwapped(swapped);
    return board;
}

TEST(UCIEngine, MoveFromIntOnNormalAndTurnedBoards) {
    const int e2e4 = 12 | 28 << 6;
    auto normal = boardWith(kChessStartFen);
    auto turned = boardWith(kChessTurnedStartFen, true);

    auto move = UCIEngine::moveFromInt(normal, e2e4);
    EXPECT_EQ(move->FromPos(), MakeBoardPosition(4, 6));
    EXPECT_EQ(move->ToPos(), MakeBoardPosition(4, 4));
    EXPECT_EQ(move->Type(), MoveTypeMove);
    EXPECT_EQ(move->CheckerType(), 0);
    EXPECT_FALSE(move->WasUpgraded());
    EXPECT_EQ(move->Data(), normal);

    move = UCIEngine::moveFromInt(turned, e2e4);
    EXPECT_EQ(move->FromPos(), MakeBoardPosition(3, 1));
    EXPECT_EQ(move->ToPos(), MakeBoardPosition(3, 3));
    EXPECT_EQ(move->CheckerType(), 1);  // white is side 1 on the turned board
    EXPECT_EQ(move->ToString(), "B[d7>d5]");

    // The word 0 is a move from a1 to a1, never none.
    ASSERT_TRUE(UCIEngine::moveFromInt(normal, 0));
    EXPECT_EQ(UCIEngine::moveFromInt(normal, 0)->FromPos(), sq("a1"));
    EXPECT_EQ(UCIEngine::moveFromInt(turned, 0)->ToPos(), sq("h8"));

    // The kept board is used by the one-argument form.
    UCIEngine::setBoard(turned);
    EXPECT_EQ(UCIEngine::moveFromInt(e2e4)->FromPos(), MakeBoardPosition(3, 1));
    UCIEngine::setBoard(nullptr);
    EXPECT_FALSE(UCIEngine::moveFromInt(e2e4));
}

TEST(UCIEngine, PromotionBits) {
    auto board = boardWith("4k3/P7/8/8/8/8/8/4K3");
    const int a7a8 = 48 | 56 << 6;
    const struct {
        int bits, kind;
    } cases[] = {{MOVE_PROMOTE_QUEEN, FigureQueen},
                 {MOVE_PROMOTE_ROOK, FigureRook},
                 {MOVE_PROMOTE_BISHOP, FigureBishop},
                 {MOVE_PROMOTE_KNIGHT, FigureKnight}};
    for (const auto& c : cases) {
        auto move = UCIEngine::moveFromInt(board, a7a8 | c.bits | MOVE_CAPTURE);
        EXPECT_TRUE(move->WasUpgraded());
        EXPECT_EQ(move->UpgradeFigureType(), c.kind);
        EXPECT_EQ(move->Type(), MoveTypeMove);
    }
    // Without a promotion bit the record is no promotion, even for a pawn reaching the last row.
    auto plain = UCIEngine::moveFromInt(board, a7a8);
    EXPECT_FALSE(plain->WasUpgraded());
    EXPECT_EQ(plain->UpgradeFigureType(), 0);
}

TEST(UCIEngine, LegalMovesForEitherSideAndBoardForm) {
    auto normal = boardWith(kChessStartFen);
    auto turned = boardWith(kChessTurnedStartFen, true);
    const auto white = UCIEngine::getLegalMoves(normal, 0);
    const auto turnedWhite = UCIEngine::getLegalMoves(turned, 1);
    ASSERT_EQ(white.size(), 20u);
    ASSERT_EQ(turnedWhite.size(), 20u);
    for (size_t i = 0; i < white.size(); ++i) {
        // The same engine moves, each square turned by 180 degrees.
        EXPECT_EQ(turnedWhite[i]->FromPos(),
                  MakeBoardPosition(7 - white[i]->FromPos().HorPos, 7 - white[i]->FromPos().VerPos));
        EXPECT_EQ(turnedWhite[i]->ToPos(),
                  MakeBoardPosition(7 - white[i]->ToPos().HorPos, 7 - white[i]->ToPos().VerPos));
        EXPECT_EQ(turnedWhite[i]->CheckerType(), 1);
        EXPECT_EQ(white[i]->CheckerType(), 0);
    }
    // Side 0 on the turned board is black.
    for (const auto& m : UCIEngine::getLegalMoves(turned, 0)) EXPECT_EQ(m->CheckerType(), 0);

    UCIEngine::setBoard(normal);
    EXPECT_EQ(UCIEngine::board(), normal);
    EXPECT_EQ(UCIEngine::getLegalMoves(0).size(), 20u);
    UCIEngine::setBoard(nullptr);
    EXPECT_TRUE(UCIEngine::getLegalMoves(0).empty());
    EXPECT_FALSE(UCIEngine::isCheck());
}

TEST(UCIEngine, CheckOfEitherKing) {
    EXPECT_FALSE(UCIEngine::isCheck(boardWith(kChessStartFen)));
    // Black in check, white in check, and black in check on a turned board: either king counts,
    // whichever side the text names to move.
    EXPECT_TRUE(UCIEngine::isCheck(boardWith("4k3/8/8/8/8/8/8/4R1K1")));
    EXPECT_TRUE(UCIEngine::isCheck(boardWith("4k3/4r3/8/8/8/8/8/4K3")));
    EXPECT_TRUE(UCIEngine::isCheck(boardWith("3k4/3r4/8/8/8/8/8/3K4", true)));
    EXPECT_FALSE(UCIEngine::isCheck(boardWith("4k3/4r3/8/8/8/8/8/3K4", true)));
}

TEST(UCIEngine, CheckSideFollowsTheLastRecord) {
    auto board = boardWith(kChessStartFen);
    EXPECT_EQ(UCIEngine::checkSide(*board), 0);  // no history
    auto history = std::make_shared<CheckersGameHistory>();
    board->setHistory(history);
    EXPECT_EQ(UCIEngine::checkSide(*board), 0);  // no record yet
    history->AddMove(std::make_shared<ChessFigureMove>(board, sq("e2"), sq("e4"), MoveTypeMove));
    EXPECT_EQ(UCIEngine::checkSide(*board), 1);
    history->AddMove(std::make_shared<ChessFigureMove>(board, sq("e7"), sq("e5"), MoveTypeMove));
    EXPECT_EQ(UCIEngine::checkSide(*board), 0);
}

}  // namespace
