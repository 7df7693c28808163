// Chess pieces, chess steps and the chess board's FEN set-up and writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CheckersGameHistory.h"
#include "core/ChessBoardData.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "platform/foundation/Log.h"

namespace {

// Turns a square name into a board position: the file letter gives x from 'a' as 0, and the rank
// gives y counted from the top, so "e2" becomes x 4, y 6 and "a8" becomes 0, 0. The name must have
// at least two characters, and nothing checks the range.
BoardPosition sq(const char* name) {
    return MakeBoardPosition(name[0] - 'a', '8' - name[1]);
}

// Gives an empty pointer when the cell holds nothing or holds a piece that is not a ChessFigure,
// because dynamic_pointer_cast yields null in both cases.
std::shared_ptr<ChessFigure> figureAt(const ChessBoardData& board, const char* name) {
    return std::dynamic_pointer_cast<ChessFigure>(board.CellAt(sq(name))->Checker());
}

// Plays plain steps and captures on a board the way the rules record them: the record keeps the
// moving piece and the captured one, and lands in the board's history.
class Game {
public:
    // The board reads only the placement part of the string. Once a history is attached, the
    // writer works out castling rights and the en-passant square from the recorded steps. The Game
    // keeps its own pointer to that same history so a case can add records or take them back
    // directly.
    explicit Game(const char* placement = kChessStartFen, bool swapped = false)
        : board(ChessBoardData::create()), history(std::make_shared<CheckersGameHistory>()) {
        board->applyFen(placement);
        board->setSwapped(swapped);
        board->setHistory(history);
    }

    // Applies the step without any rules check, so a case can make any step, legal or not. The
    // record is built before the board changes because the capture test has to read the target
    // square before the mover is put there.
    std::shared_ptr<ChessFigureMove> step(BoardPosition from, BoardPosition to) {
        auto move = std::make_shared<ChessFigureMove>(board, from, to, MoveTypeMove);
        auto piece = std::dynamic_pointer_cast<ChessFigure>(board->CellAt(from)->Checker());
        move->setChecker(piece);
        // A capture is recognised only by an occupied target square. The beaten position and piece
        // are therefore always the target's, and no en-passant capture is ever recorded.
        if (auto taken = board->CellAt(to)->Checker()) {
            move->setType(MoveTypeCapture);
            move->setBeatPos(to);
            move->setBeatChecker(taken);
        }
        // The mover is held in the local `piece`, so clearing the source square afterwards does
        // not lose it.
        board->CellAt(to)->setChecker(piece);
        board->CellAt(from)->RemoveChecker();
        history->AddMove(move);
        return move;
    }
    std::shared_ptr<ChessFigureMove> step(const char* from, const char* to) { return step(sq(from), sq(to)); }

    // Records a plain CheckerMove with both squares on a8 (0, 0). The FEN and castling cases below
    // show that such records give no en-passant square and close no right.
    void special(int type) {
        history->AddMove(std::make_shared<CheckerMove>(board, MakeBoardPosition(0, 0), MakeBoardPosition(0, 0), type));
    }

    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersGameHistory> history;
};

// Side 0 prints in upper case and any other side in lower case. Kind codes 0 and 7 lie just
// outside the six the parse table accepts, so they give no letter and log the failure.
TEST(ChessFigure, LettersAndParsing) {
    EXPECT_EQ(ChessFigure(0, FigureKing, -1).ToString(), "K");
    EXPECT_EQ(ChessFigure(1, FigureKnight, 1).ToString(), "n");
    EXPECT_EQ(ChessFigure(2, FigurePawn, 1).ToString(), "p");  // any side but 0 is lower case

    // The capture gathers log lines only while it lives, so only the two bad kinds below are
    // checked against it.
    platform::LogCapture log;
    EXPECT_EQ(ChessFigure(0, 0, -1).ToString(), std::nullopt);
    EXPECT_EQ(ChessFigure(0, 7, -1).ToString(), std::nullopt);
    EXPECT_TRUE(log.contains("Invalid figure"));

    const struct {
        char c;
        int side, kind;
    } cases[] = {{'K', 0, 1}, {'Q', 0, 2}, {'P', 0, 3}, {'R', 0, 4}, {'B', 0, 5}, {'N', 0, 6},
                 {'k', 1, 1}, {'q', 1, 2}, {'p', 1, 3}, {'r', 1, 4}, {'b', 1, 5}, {'n', 1, 6}};
    for (const auto& c : cases) {
        auto figure = ChessFigure::Parse(c.c);
        ASSERT_TRUE(figure) << c.c;
        EXPECT_EQ(figure->CheckerType(), c.side) << c.c;
        EXPECT_EQ(figure->FigureType(), c.kind) << c.c;
        // Parsing sets no orientation. The board supplies it when it places the piece, as the
        // applyFen case shows with 1 and -1.
        EXPECT_EQ(figure->CheckerOrientation(), 0) << c.c;
    }
    // The explicit length of 9 keeps the trailing NUL in the string, so '\0' is tried along with
    // the other non-letters. Printing int(c) keeps the failing character readable.
    for (char c : std::string("x0918/ -\0", 9)) EXPECT_FALSE(ChessFigure::Parse(c)) << int(c);
}

// A record prints as the mover's side letter, then the source square, a separator and the target
// square in brackets. The separator is the promotion letter when the step was upgraded, and 'x'
// for an unpromoted capture. Here the white pawn on d7 gives "W".
TEST(ChessFigureMove, MoveStrings) {
    Game game("4k3/3P4/8/8/8/8/8/4K3");
    auto push = std::make_shared<ChessFigureMove>(game.board, sq("d7"), sq("d8"), MoveTypeMove);
    // A plain step carries no beaten square until one is set.
    EXPECT_EQ(push->BeatPos(), NoPosition);
    push->setWasUpgraded(true);
    push->setUpgradeFigureType(FigureKnight);
    EXPECT_EQ(push->ToString(), "W[d7nd8]");

    // A capture record built from squares takes its beaten square from the target and its beaten
    // piece from whatever already stands there when it is built, here the black king on e8.
    auto capture = std::make_shared<ChessFigureMove>(game.board, sq("d7"), sq("e8"), MoveTypeCapture);
    EXPECT_EQ(capture->BeatPos(), sq("e8"));
    EXPECT_EQ(capture->BeatChecker(), game.board->CellAt(sq("e8"))->Checker());
    capture->setWasUpgraded(false);
    EXPECT_EQ(capture->ToString(), "W[d7xe8]");
    capture->setWasUpgraded(true);
    const struct {
        int kind;
        const char* text;
    } letters[] = {{FigureQueen, "W[d7qe8]"}, {FigureRook, "W[d7re8]"}, {FigureBishop, "W[d7be8]"},
                   {FigureKnight, "W[d7ne8]"}, {0, "W[d7pe8]"},        {FigureKing, "W[d7pe8]"}};
    for (const auto& l : letters) {
        capture->setUpgradeFigureType(l.kind);
        EXPECT_EQ(capture->ToString(), l.text);
    }
}

// The cells are listed row by row from a8, so index i is x i % 8, y i / 8. For example index 12 is
// (4, 1), which is e7. Side 1 gets orientation 1 and every other side tried, 0 and 5, gets -1.
TEST(ChessBoardData, StartsWithTheStandardPositionAndAnOrderedCellList) {
    auto board = ChessBoardData::create();
    EXPECT_FALSE(board->swapped());
    ASSERT_EQ(board->CellList().size(), 64u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(board->CellList()[i]->Position(), MakeBoardPosition(i % 8, i / 8));
    EXPECT_EQ(board->ToFenStringWithTurn(0), kChessStartFen);
    EXPECT_EQ(board->GetCheckerOrientation(1), 1);
    EXPECT_EQ(board->GetCheckerOrientation(0), -1);
    EXPECT_EQ(board->GetCheckerOrientation(5), -1);
}

// Only the placement is read. The trailing "w KQkq e3 0 1 RRRR" changes nothing, because the
// writer works those fields out from the history. Each call clears the board first, and both
// "8/8/..." and an empty string leave it empty. Upper-case pieces become side 0 with orientation
// -1, and lower-case pieces become side 1 with orientation 1.
TEST(ChessBoardData, ApplyFenPlacesPiecesAndReadsOnlyThePlacement) {
    auto board = ChessBoardData::create();
    board->applyFen("4k3/8/8/8/8/8/8/4K3 w KQkq e3 0 1 RRRR");
    int pieces = 0;
    for (const auto& cell : board->CellList()) pieces += cell->Checker() ? 1 : 0;
    EXPECT_EQ(pieces, 2);
    auto black = figureAt(*board, "e8");
    auto white = figureAt(*board, "e1");
    ASSERT_TRUE(black && white);
    EXPECT_EQ(black->CheckerType(), 1);
    EXPECT_EQ(black->CheckerOrientation(), 1);
    EXPECT_EQ(black->FigureType(), FigureKing);
    EXPECT_EQ(white->CheckerType(), 0);
    EXPECT_EQ(white->CheckerOrientation(), -1);

    board->applyFen("8/8/8/8/8/8/8/8");
    for (const auto& cell : board->CellList()) EXPECT_FALSE(cell->Checker());
    board->applyFen("");
    for (const auto& cell : board->CellList()) EXPECT_FALSE(cell->Checker());
}

// The first block shows that 'x' is logged and skipped without using up a square, so 'k' still
// lands on a8. The second shows that "RQ" past the eighth file and everything after the eighth
// rank are dropped. Only the black back rank survives.
TEST(ChessBoardData, ApplyFenLogsWhatItCannotPlace) {
    auto board = ChessBoardData::create();
    {
        // An unknown letter does not advance the column.
        platform::LogCapture log;
        board->applyFen("xk6/8/8/8/8/8/8/7K");
        EXPECT_TRUE(log.contains("Invalid figure"));
        ASSERT_TRUE(figureAt(*board, "a8"));
        EXPECT_EQ(figureAt(*board, "a8")->FigureType(), FigureKing);
    }
    {
        // Squares beyond eight files or ranks are ignored, never written outside the board.
        platform::LogCapture log;
        board->applyFen("rnbqkbnrRQ/8/8/8/8/8/8/8/PPPP/8r");
        EXPECT_FALSE(log.lines().empty());
        EXPECT_EQ(board->ToFenStringWithTurn(0), "rnbqkbnr/8/8/8/8/8/8/8 w KQkq - 0 1");
    }
}

// The turn argument picks "w" or "b". A pawn's two-square step names the square it jumped (e2-e4
// gives e3), while a knight step gives "-". The last two fields are "0 1" in every case shown.
TEST(ChessBoardData, FenWriterTable) {
    {
        Game g;
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    }
    {
        Game g;
        g.step("e2", "e4");
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        g.step("e7", "e5");
        EXPECT_EQ(g.board->ToFenStringWithTurn(0), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1");
        g.step("g1", "f3");
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1");
    }
    {
        // A special record last gives no en-passant square and closes no right.
        Game g;
        g.step("e2", "e4");
        g.special(MoveTypeSurrender);
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    }
    {
        Game g(kChessTurnedStartFen, true);
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), kChessStartFen);
        EXPECT_EQ(g.board->ToFenStringWithTurn(0), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
        // Side 0 plays black here: its d-pawn is the real e-pawn.
        g.step("d2", "d4");
        // On a turned board side 1 is white, so turn 1 writes "w". The model's d2-d4 mirrors to
        // the real e7-e5: each coordinate becomes 7 minus itself, so (3, 6) becomes (4, 1). That
        // is why e6 is the en-passant square.
        EXPECT_EQ(g.board->ToFenStringWithTurn(1), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
        g.step("e7", "e5");  // the computer's real d2-d4
        EXPECT_EQ(g.board->ToFenStringWithTurn(0), "rnbqkbnr/pppp1ppp/8/4p3/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    }
}

// Castling rights come from the history alone. A king step drops both of its side's letters. A
// rook leaving a corner, or any capture landing on a corner, drops that corner's letter. Nothing
// brings a letter back.
TEST(ChessBoardData, CastlingRightsFromTheHistory) {
    const char* corners = "r3k2r/8/8/8/8/8/8/R3K2R";
    auto castling = [](const Game& g) {
        const std::string fen = g.board->ToFenStringWithTurn(0);
        // The first find ends the placement and the second ends the side letter, so the substring
        // is the third field. For "... w KQkq - 0 1" that is "KQkq".
        size_t at = fen.find(' ', fen.find(' ') + 1);
        return fen.substr(at + 1, fen.find(' ', at + 1) - at - 1);
    };
    {
        Game g(corners);
        EXPECT_EQ(castling(g), "KQkq");
        g.step("e1", "e2");
        EXPECT_EQ(castling(g), "kq");
        g.step("e8", "e7");
        EXPECT_EQ(castling(g), "-");
        g.step("e2", "e1");
        g.step("e7", "e8");
        EXPECT_EQ(castling(g), "-");  // kings back home keep their rights lost
    }
    {
        Game g(corners);
        g.step("h1", "h2");
        EXPECT_EQ(castling(g), "Qkq");
        g.step("a8", "a7");
        EXPECT_EQ(castling(g), "Qk");
    }
    {
        // A rook taking the rook on its corner closes both corners.
        Game g(corners);
        // The rook leaves h1, which drops K, and captures on h8, which drops k, so "Qq" is left.
        g.step("h1", "h8");
        EXPECT_EQ(castling(g), "Qq");
    }
    {
        // A knight taking the rook on a8 closes only that corner.
        Game g("r3k2r/8/1N6/8/8/8/8/R3K2R");
        g.step("b6", "a8");
        EXPECT_EQ(castling(g), "KQk");
    }
    {
        // Turned board: the model's corners name the opposite letters.
        Game g("r2k3r/8/8/8/8/8/8/R2K3R", true);
        EXPECT_EQ(castling(g), "KQkq");
        g.step("a1", "a2");  // real h8: black's king-side rook
        EXPECT_EQ(castling(g), "KQq");
        g.step("d8", "d7");  // side 1 (white when turned) king
        EXPECT_EQ(castling(g), "q");
    }
    {
        // Special records are passed over.
        Game g(corners);
        g.special(MoveTypeDraw);
        g.special(MoveTypeSurrender);
        EXPECT_EQ(castling(g), "KQkq");
    }
    {
        // The rights follow a history that is taken back, replaced or swapped for another, even
        // where each reading goes on from the one before.
        Game g(corners);
        // A pawn step closes nothing.
        g.step("a2", "a3");
        EXPECT_EQ(castling(g), "KQkq");
        g.step("e1", "e2");
        EXPECT_EQ(castling(g), "kq");
        g.history->RemoveLastRoutedMove();
        EXPECT_EQ(castling(g), "KQkq");
        // This record is only added to the history: no piece moves on the board and no mover is
        // set on it. It closes nothing either.
        g.history->AddMove(std::make_shared<ChessFigureMove>(g.board, sq("h2"), sq("h3"), MoveTypeMove));
        EXPECT_EQ(castling(g), "KQkq");
        g.step("h1", "h2");
        EXPECT_EQ(castling(g), "Qkq");
        // A fresh empty history restores every right, because the rights are read again from the
        // history now attached.
        g.board->setHistory(std::make_shared<CheckersGameHistory>());
        EXPECT_EQ(castling(g), "KQkq");
        g.board->setSwapped(true);
        g.board->setHistory(g.history);
        // The model's h1 (7, 7) mirrors to (0, 0), which is a8, so the same rook step now drops q.
        EXPECT_EQ(castling(g), "KQk");  // the same rook step names another corner on a turned board
    }
}

}  // namespace
