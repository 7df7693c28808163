// The chess rules on their own: legal steps from the engine front, applying and undoing castling,
// captures, en passant and promotion on normal and turned boards, and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chess/ChessGameRules.h"
#include "core/CheckersGameHistory.h"
#include "core/ChessFigureMove.h"
#include "tests/chess/ChessTestSupport.h"

namespace {

using chesstest::figureAt;
using chesstest::sq;

// A board with a history, and rules over it; steps are looked up among the legal ones like the
// judge does and recorded in the history.
struct RulesBoard {
    // The placement is applied before the board is turned, so the turned cases pass placements
    // already in the turned layout, with the king on d1. The history is attached last, so steps
    // that apply records are stored in a history the board holds.
    explicit RulesBoard(const char* placement, bool swapped = false)
        : board(ChessBoardData::create()), history(std::make_shared<CheckersGameHistory>()), rules(board) {
        board->applyFen(placement);
        board->setSwapped(swapped);
        board->setHistory(history);
    }

    // Only a step the rules list as legal for `side` can be found. Squares that match none give a
    // null pointer rather than a made-up step, so callers can tell a refused step by the null
    // result.
    std::shared_ptr<ChessFigureMove> legal(int side, const std::string& from, const std::string& to) {
        auto move = rules.FindMoveByPositions(rules.GetPossibleMovesForCheckerType(side), sq(from), sq(to));
        return std::dynamic_pointer_cast<ChessFigureMove>(move);
    }
    // A chess step must finish in one go, so any continuation list from MakeSingleMove fails the
    // test. The step is added to the history after it is made, because undoLast and a later en
    // passant capture read it from there. A null result means the step was not legal and the board
    // is unchanged.
    std::shared_ptr<ChessFigureMove> apply(int side, const std::string& from, const std::string& to) {
        auto move = legal(side, from, to);
        if (!move) return nullptr;
        EXPECT_EQ(rules.MakeSingleMove(move), std::nullopt);
        history->AddMove(move);
        return move;
    }
    // The rules undo the step first and the record is removed afterwards; removing it first would
    // make GetLastRoutedMove hand back the step before it.
    void undoLast() {
        rules.UndoRoutedMove(history->GetLastRoutedMove());
        history->RemoveLastRoutedMove();
    }
    // `side` only fills the side-to-move field: 0 writes "w" and 1 writes "b".
    std::string fen(int side) const { return board->ToFenStringWithTurn(side); }

    // `board` must stay declared before `rules`, because members are built in declaration order
    // and `rules(board)` in the constructor reads it; swapping them would hand the rules an empty
    // pointer.
    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersGameHistory> history;
    ChessGameRules rules;
};

TEST(ChessGameRules, LegalStepsComeFromTheEngine) {
    RulesBoard b(kChessStartFen);
    // The opening has 16 pawn steps and 4 knight steps, so each side gets 20 plain steps with no
    // promotion.
    const auto moves = b.rules.GetPossibleMovesForCheckerType(0);
    ASSERT_TRUE(moves);
    EXPECT_EQ(moves->size(), 20u);
    for (const auto& m : *moves) {
        ASSERT_TRUE(std::dynamic_pointer_cast<ChessFigureMove>(m));
        EXPECT_EQ(m->Type(), MoveTypeMove);
        EXPECT_FALSE(m->WasUpgraded());
        EXPECT_EQ(m->CheckerType(), 0);
    }
    EXPECT_EQ(b.rules.GetPossibleMovesForCheckerType(1)->size(), 20u);

    // No legal step gives an empty list, never none.
    RulesBoard mate("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR");
    // This is a mate position with side 0 to move. The rules return an empty list here rather than
    // no list, and the result check further down relies on that.
    const auto none = mate.rules.GetPossibleMovesForCheckerType(0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // One record per promotion piece, all on the same two squares.
    RulesBoard promo("4k3/P7/8/8/8/8/8/4K3");
    std::vector<int> kinds;
    const auto promoMoves = promo.rules.GetPossibleMovesForCheckerType(0);
    // Only the pawn's records are kept, because the two kings also have legal steps.
    for (const auto& m : *promoMoves) {
        auto c = std::dynamic_pointer_cast<ChessFigureMove>(m);
        if (c->FromPos() == sq("a7")) {
            EXPECT_TRUE(c->WasUpgraded());
            EXPECT_EQ(c->ToPos(), sq("a8"));
            kinds.push_back(c->UpgradeFigureType());
        }
    }
    // The list is sorted so the engine's listing order does not matter. The expected vector is
    // therefore in ascending value order, so it only matches if FigureQueen < FigureRook <
    // FigureBishop < FigureKnight.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{FigureQueen, FigureRook, FigureBishop, FigureKnight}));
}

// On the turned board the files are mirrored. The king castles from d1 to b1 with the rook going
// a1 to c1, or from d1 to f1 with the rook going h1 to e1. The record text names the squares as
// they are stored.
TEST(ChessGameRules, CastlingBothWaysOnNormalAndTurnedBoards) {
    const struct {
        const char* placement;
        bool swapped;
        int side;
        const char *king, *to, *rookFrom, *rookTo, *text;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R", false, 0, "e1", "g1", "h1", "f1", "W[e1>g1]"},
        {"r3k2r/8/8/8/8/8/8/R3K2R", false, 0, "e1", "c1", "a1", "d1", "W[e1>c1]"},
        {"r3k2r/8/8/8/8/8/8/R3K2R", false, 1, "e8", "g8", "h8", "f8", "B[e8>g8]"},
        {"r3k2r/8/8/8/8/8/8/R3K2R", false, 1, "e8", "c8", "a8", "d8", "B[e8>c8]"},
        {"r2k3r/8/8/8/8/8/8/R2K3R", true, 0, "d1", "b1", "a1", "c1", "W[d1>b1]"},
        {"r2k3r/8/8/8/8/8/8/R2K3R", true, 0, "d1", "f1", "h1", "e1", "W[d1>f1]"},
        {"r2k3r/8/8/8/8/8/8/R2K3R", true, 1, "d8", "b8", "a8", "c8", "B[d8>b8]"},
        {"r2k3r/8/8/8/8/8/8/R2K3R", true, 1, "d8", "f8", "h8", "e8", "B[d8>f8]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RulesBoard b(c.placement, c.swapped);
        // The position before the step is read with the same side field as after the undo, so the
        // two FEN strings compare whole.
        const std::string before = b.fen(c.side);
        const auto king = figureAt(*b.board, c.king);
        const auto rook = figureAt(*b.board, c.rookFrom);
        auto move = b.apply(c.side, c.king, c.to);
        ASSERT_TRUE(move);
        // Pointer equality shows that the same figure objects move, not copies; undo must put
        // these very objects back.
        EXPECT_EQ(figureAt(*b.board, c.to), king);
        EXPECT_EQ(figureAt(*b.board, c.rookTo), rook);
        EXPECT_FALSE(b.board->CellAt(sq(c.king))->Checker());
        EXPECT_FALSE(b.board->CellAt(sq(c.rookFrom))->Checker());
        // The king is the moving piece, never the captured one.
        EXPECT_EQ(move->Type(), MoveTypeMove);
        EXPECT_FALSE(move->BeatChecker());
        EXPECT_EQ(move->checker(), king);
        EXPECT_EQ(move->ToString(), c.text);

        b.undoLast();
        EXPECT_EQ(b.fen(c.side), before);
        EXPECT_EQ(figureAt(*b.board, c.king), king);
        EXPECT_EQ(figureAt(*b.board, c.rookFrom), rook);
    }
}

TEST(ChessGameRules, CaptureAndEnPassantRoundTrips) {
    {
        RulesBoard b("4k3/8/8/3p4/4P3/8/8/4K3");
        const std::string before = b.fen(0);
        const auto pawn = figureAt(*b.board, "e4");
        const auto victim = figureAt(*b.board, "d5");
        // In a plain capture BeatPos is the landing square (d5). In the en passant case below it
        // is a different square.
        auto move = b.apply(0, "e4", "d5");
        ASSERT_TRUE(move);
        EXPECT_EQ(move->Type(), MoveTypeCapture);
        EXPECT_EQ(move->BeatPos(), sq("d5"));
        EXPECT_EQ(move->BeatChecker(), victim);
        EXPECT_EQ(move->ToString(), "W[e4xd5]");
        EXPECT_EQ(figureAt(*b.board, "d5"), pawn);
        b.undoLast();
        EXPECT_EQ(b.fen(0), before);
        EXPECT_EQ(figureAt(*b.board, "d5"), victim);
        EXPECT_EQ(figureAt(*b.board, "e4"), pawn);
    }
    // In the turned layout the files are mirrored (d and e swap), so the same chess en passant is
    // played from mirrored squares.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "turned" : "normal");
        // Side 1 double-steps beside side 0's pawn, which takes en passant.
        RulesBoard b(swapped ? "3k4/4p3/8/3P4/8/8/8/3K4" : "4k3/3p4/8/4P3/8/8/8/4K3", swapped);
        const char* push = swapped ? "e7" : "d7";
        const char* passed = swapped ? "e5" : "d5";
        const char* target = swapped ? "e6" : "d6";
        const char* taker = swapped ? "d5" : "e5";
        // The double step goes through apply, so it is in the history before side 0 looks for its
        // capture.
        ASSERT_TRUE(b.apply(1, push, passed));
        // The position is taken after the double step, so the undo must restore that position, not
        // the starting one.
        const std::string before = b.fen(0);
        const auto pawn = figureAt(*b.board, taker);
        const auto victim = figureAt(*b.board, passed);
        auto move = b.apply(0, taker, target);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->Type(), MoveTypeCapture);
        // For en passant the beaten pawn stands on the square it passed to (d5, or e5 when
        // turned), not on the square the taker lands on.
        EXPECT_EQ(move->BeatPos(), sq(passed));
        EXPECT_EQ(move->BeatChecker(), victim);
        EXPECT_FALSE(b.board->CellAt(sq(passed))->Checker());
        EXPECT_EQ(figureAt(*b.board, target), pawn);
        EXPECT_EQ(move->ToString(), std::string("W[") + taker + "x" + target + "]");
        b.undoLast();
        EXPECT_EQ(b.fen(0), before);
        EXPECT_EQ(figureAt(*b.board, passed), victim);
        EXPECT_EQ(figureAt(*b.board, taker), pawn);
        // After the undo the landing square must be empty again, not only the taker put back on
        // its own square.
        EXPECT_FALSE(b.board->CellAt(sq(target))->Checker());
    }
}

// Each of the four kinds is played twice, once as a push to a8 and once as a capture of the knight
// on b8. That makes eight runs, each on a fresh board.
TEST(ChessGameRules, PromotionToEachKindAndBack) {
    const struct {
        int kind;
        const char *push, *capture;
    } cases[] = {{FigureQueen, "W[a7qa8]", "W[a7qb8]"},
                 {FigureRook, "W[a7ra8]", "W[a7rb8]"},
                 {FigureBishop, "W[a7ba8]", "W[a7bb8]"},
                 {FigureKnight, "W[a7na8]", "W[a7nb8]"}};
    for (const auto& c : cases) {
        for (const char* to : {"a8", "b8"}) {
            SCOPED_TRACE(std::string(c.push) + to);
            RulesBoard b("1n2k3/P7/8/8/8/8/8/4K3");
            const std::string before = b.fen(0);
            const auto pawn = figureAt(*b.board, "a7");
            // The kind is set on the rules before the step is made, and the step comes out with
            // this kind in its record.
            b.rules.setUpgradeFigureType(c.kind);
            auto move = b.apply(0, "a7", to);
            ASSERT_TRUE(move);
            EXPECT_TRUE(move->WasUpgraded());
            EXPECT_EQ(move->UpgradeFigureType(), c.kind);
            EXPECT_EQ(figureAt(*b.board, to), pawn);
            // The pawn object itself changes kind and stays on the board; the undo turns the same
            // object back into a pawn.
            EXPECT_EQ(pawn->FigureType(), c.kind);
            EXPECT_EQ(move->ToString(), std::string(to) == "a8" ? c.push : c.capture);
            b.undoLast();
            EXPECT_EQ(figureAt(*b.board, "a7"), pawn);
            EXPECT_EQ(pawn->FigureType(), FigurePawn);
            EXPECT_EQ(b.fen(0), before);
        }
    }
}

TEST(ChessGameRules, PromotionWithoutAChosenKindNeverMakesKindZero) {
    // After a computer step that was no promotion the rules hold kind 0.
    {
        RulesBoard b("4k3/P7/8/8/8/8/8/4K3");
        b.rules.setUpgradeFigureType(0);
        std::shared_ptr<ChessFigureMove> knight;
        const auto moves = b.rules.GetPossibleMovesForCheckerType(0);
        for (const auto& m : *moves) {
            auto c = std::dynamic_pointer_cast<ChessFigureMove>(m);
            if (c->WasUpgraded() && c->UpgradeFigureType() == FigureKnight) knight = c;
        }
        ASSERT_TRUE(knight);
        b.rules.MakeSingleMove(knight);
        EXPECT_EQ(figureAt(*b.board, "a8")->FigureType(), FigureKnight);
        EXPECT_EQ(knight->ToString(), "W[a7na8]");
        EXPECT_EQ(b.fen(1), "N3k3/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    }
    // A record naming no piece either becomes a queen, whatever kind the rules hold for a step
    // named by its squares alone.
    for (const int held : {0, FigureRook}) {
        SCOPED_TRACE("rules holding kind " + std::to_string(held));
        // A record built by hand and marked as not upgraded is completed as a queen.
        // MakeSingleMove sets both its flag and its kind, whether the rules hold 0 or a rook.
        RulesBoard b("4k3/P7/8/8/8/8/8/4K3");
        b.rules.setUpgradeFigureType(held);
        auto move = std::make_shared<ChessFigureMove>(b.board, sq("a7"), sq("a8"), MoveTypeMove);
        move->setWasUpgraded(false);
        b.rules.MakeSingleMove(move);
        EXPECT_TRUE(move->WasUpgraded());
        EXPECT_EQ(move->UpgradeFigureType(), FigureQueen);
        EXPECT_EQ(move->ToString(), "W[a7qa8]");
        EXPECT_EQ(b.fen(1), "Q3k3/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    }
}

// The surrender record is a plain CheckerMove and the draw record a ChessFigureMove, both on a8 to
// a8. UndoMove has to take both kinds of record and leave the position as it was.
TEST(ChessGameRules, UndoOfASpecialRecordChangesNothing) {
    RulesBoard b(kChessStartFen);
    const std::string before = b.fen(0);
    auto surrender = std::make_shared<CheckerMove>(b.board, MakeBoardPosition(0, 0), MakeBoardPosition(0, 0),
                                                   MoveTypeSurrender);
    b.rules.UndoMove(surrender);
    auto draw = std::make_shared<ChessFigureMove>(b.board, MakeBoardPosition(0, 0), MakeBoardPosition(0, 0),
                                                  MoveTypeDraw);
    b.rules.UndoMove(draw);
    EXPECT_EQ(b.fen(0), before);
}

// `side` is the side to move. Its legal list is computed first and then handed to the result
// check: mate of the side to move gives the other side the win, no steps without check gives a
// draw, and the start gives no result.
TEST(ChessGameRules, Result) {
    const struct {
        const char* placement;
        int side;
        int result;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR", 0, ResultBlackWon},  // side 0 mated
        {"k7/1Q6/1K6/8/8/8/8/8", 1, ResultWhiteWon},                             // side 1 mated
        {"k7/8/1Q6/8/8/8/8/7K", 1, ResultDraw},                                  // stalemate
        {kChessStartFen, 0, ResultNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        RulesBoard b(c.placement);
        const auto moves = b.rules.GetPossibleMovesForCheckerType(c.side);
        EXPECT_EQ(b.rules.CheckGameResultWithPossibleMoves(moves, c.side, b.history), c.result);
    }
}

}  // namespace
