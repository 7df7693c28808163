/*
 * Applies, takes back and scores chess steps on the model board, while legality and check are
 * asked of the engine front with the rules' own board. Legal steps come back as records, one per
 * promotion piece. FindMove and FindMoveByPositions choose one of them. MakeSingleMove plays it
 * and fills in what it took and what it promoted to, and UndoMove reads those same fields to
 * restore the board.
 */
#include "chess/ChessGameRules.h"

#include <cstdlib>

#include "chess/UCIEngine.h"
#include "core/ChessFigureMove.h"

namespace {

// Moves the piece of one square onto another, replacing whatever stands there.
void movePiece(CheckersBoardCell* from, CheckersBoardCell* to) {
    if (from == nullptr || to == nullptr) return;
    std::shared_ptr<Checker> piece = from->Checker();
    from->RemoveChecker();
    to->setChecker(std::move(piece));
}

bool isCastling(const ChessFigure& piece, BoardPosition from, BoardPosition to) {
    // Any king step of two or more columns counts, such as column 4 to 6 or 4 to 2.
    return piece.FigureType() == FigureKing && std::abs(to.HorPos - from.HorPos) > 1;
}

}  // namespace

ChessGameRules::ChessGameRules(std::shared_ptr<CheckersBoardData> board) : CheckersGameRules(std::move(board)) {}

std::shared_ptr<ChessBoardData> ChessGameRules::chessBoard() const {
    return std::dynamic_pointer_cast<ChessBoardData>(data());
}

bool ChessGameRules::IsPromotionKind(int type) {
    return type == FigureQueen || type == FigureRook || type == FigureBishop || type == FigureKnight;
}

std::shared_ptr<CheckerMove> ChessGameRules::findOfKind(const OptionalMoves& moves, BoardPosition from,
                                                        BoardPosition to, int kind) {
    if (!moves) return nullptr;
    std::shared_ptr<CheckerMove> first;
    for (const auto& move : *moves) {
        if (!move || move->FromPos() != from || move->ToPos() != to) continue;
        const auto chess = std::dynamic_pointer_cast<ChessFigureMove>(move);
        // A promotion record of the wanted kind wins at once; otherwise the first record of the
        // squares is kept, which for a plain step is its only record.
        if (chess && chess->WasUpgraded() && chess->UpgradeFigureType() == kind) return move;
        if (!first) first = move;
    }
    return first;
}

std::shared_ptr<CheckerMove> ChessGameRules::FindMoveByPositions(const OptionalMoves& moves, BoardPosition from,
                                                                 BoardPosition to) {
    const int kind = UpgradeFigureType();
    // A kept kind that is not a promotion piece, such as the king's 1, falls back to a queen.
    return findOfKind(moves, from, to, IsPromotionKind(kind) ? kind : FigureQueen);
}

std::shared_ptr<CheckerMove> ChessGameRules::FindMove(const OptionalMoves& moves, const CheckerMove& wanted) {
    const auto* chess = dynamic_cast<const ChessFigureMove*>(&wanted);
    // A non-chess record, or one whose kind is no promotion piece, is looked up by squares and so
    // takes the kept kind.
    if (!chess || !IsPromotionKind(chess->UpgradeFigureType()))
        return FindMoveByPositions(moves, wanted.FromPos(), wanted.ToPos());
    return findOfKind(moves, wanted.FromPos(), wanted.ToPos(), chess->UpgradeFigureType());
}

bool ChessGameRules::isCheck() {
    const auto board = chessBoard();
    UCIEngine::setBoard(board);
    return UCIEngine::isCheck(board);
}

CheckersGameRules::OptionalMoves ChessGameRules::GetPossibleMovesForCheckerType(
    int side, const std::shared_ptr<CheckersBoardCell>& cell, CheckerMoveOrientation orientation) {
    (void)cell, (void)orientation;
    const auto board = chessBoard();
    UCIEngine::setBoard(board);
    const UCIEngine::MoveList legal = UCIEngine::getLegalMoves(board, side);
    return MoveList(legal.begin(), legal.end());
}

CheckersGameRules::OptionalMoves ChessGameRules::MakeSingleMove(const std::shared_ptr<CheckerMove>& move) {
    const auto record = std::dynamic_pointer_cast<ChessFigureMove>(move);
    const auto board = data();
    if (!record || !board) return std::nullopt;
    const BoardPosition f = record->FromPos();
    const BoardPosition t = record->ToPos();
    CheckersBoardCell* fromCell = board->CellAt(f);
    CheckersBoardCell* toCell = board->CellAt(t);
    // A step onto its own square is refused, as is one from an empty square or one whose piece is
    // not a chess piece.
    if (fromCell == nullptr || toCell == nullptr || f == t) return std::nullopt;
    const auto piece = std::dynamic_pointer_cast<ChessFigure>(fromCell->Checker());
    if (!piece) return std::nullopt;
    // Both are read before castling moves anything, so a castling king never counts as captured.
    const std::shared_ptr<Checker> taken = toCell->Checker();
    // The record keeps this very piece object, so UndoMove finds it even after a promotion has
    // changed its kind.
    record->setChecker(piece);

    if (isCastling(*piece, f, t)) {
        // Worked: king (4,7) to (6,7) gives d = 1, so the rook goes from (7,7) to (5,7) and the
        // king to (6,7); king to (2,7) gives d = -1, so the rook goes from (0,7) to (3,7).
        const int d = t.HorPos > f.HorPos ? 1 : -1;
        movePiece(board->CellAt(MakeBoardPosition(d > 0 ? 7 : 0, t.VerPos)),
                  board->CellAt(MakeBoardPosition(f.HorPos + d, t.VerPos)));
        movePiece(fromCell, board->CellAt(MakeBoardPosition(f.HorPos + 2 * d, t.VerPos)));
    }

    // Repeats the king's move after castling, which then changes nothing.
    auto place = [&] {
        toCell->setChecker(piece);
        fromCell->RemoveChecker();
    };
    // The square and piece taken are recorded so that UndoMove can put the piece back.
    if (taken) {
        record->setBeatPos(t);
        record->setBeatChecker(taken);
        record->setType(MoveTypeCapture);
        // When the target holds a piece of the mover's own side, both pieces stay where they are.
        if (taken->CheckerType() != piece->CheckerType()) place();
    } else if (piece->FigureType() == FigurePawn && t.HorPos != f.HorPos) {
        // En passant: the pawn taken stands beside the from square.
        const BoardPosition beat = MakeBoardPosition(t.HorPos, f.VerPos);
        // Worked: a pawn moving from (4,3) to (3,2) onto an empty square takes the pawn on (3,3);
        // a missing beat square is recorded as taking nothing.
        CheckersBoardCell* beatCell = board->CellAt(beat);
        record->setBeatPos(beat);
        record->setBeatChecker(beatCell != nullptr ? beatCell->Checker() : nullptr);
        record->setType(MoveTypeCapture);
        if (beatCell != nullptr) beatCell->RemoveChecker();
        place();
    } else {
        place();
    }

    // A pawn reaching row 0 or 7 is marked as promoting even when its record did not say so.
    if (!record->WasUpgraded() && piece->FigureType() == FigurePawn && (t.VerPos == 0 || t.VerPos == 7))
        record->setWasUpgraded(true);
    if (record->WasUpgraded()) {
        // The judge's records, taken from the legal list, always name their kind; one that names
        // none (made by hand) becomes a queen, since a piece of kind 0 could not be written or
        // replayed.
        const int kind = IsPromotionKind(record->UpgradeFigureType()) ? record->UpgradeFigureType() : FigureQueen;
        record->setUpgradeFigureType(kind);
        piece->setFigureType(kind);
    }
    return std::nullopt;
}

void ChessGameRules::UndoMove(const std::shared_ptr<CheckerMove>& move) {
    const auto record = std::dynamic_pointer_cast<ChessFigureMove>(move);
    const auto board = data();
    if (!record || !board) return;
    // Only plain steps and captures are taken back; skip, surrender and draw records leave the
    // board alone.
    if (record->Type() != MoveTypeMove && record->Type() != MoveTypeCapture) return;
    const std::shared_ptr<ChessFigure>& piece = record->checker();
    if (!piece) return;  // never performed
    const BoardPosition f = record->FromPos();
    const BoardPosition t = record->ToPos();
    CheckersBoardCell* fromCell = board->CellAt(f);
    CheckersBoardCell* toCell = board->CellAt(t);
    if (fromCell == nullptr || toCell == nullptr) return;
    const std::shared_ptr<Checker>& taken = record->BeatChecker();

    // The rook first returns from beside the king's from square to its corner column; the king
    // then comes back like any plain step.
    if (isCastling(*piece, f, t)) {
        const int d = t.HorPos > f.HorPos ? 1 : -1;
        movePiece(board->CellAt(MakeBoardPosition(f.HorPos + d, t.VerPos)),
                  board->CellAt(MakeBoardPosition(d > 0 ? 7 : 0, t.VerPos)));
    }

    // This mirrors MakeSingleMove: when the target held a piece of the mover's side nothing moved,
    // so nothing is moved back.
    if (!taken || taken->CheckerType() != piece->CheckerType()) {
        toCell->RemoveChecker();
        fromCell->setChecker(piece);
        if (taken) {
            // The taken piece returns to its recorded square: the target for a capture, or the
            // square beside it for en passant.
            if (CheckersBoardCell* beatCell = board->CellAt(record->BeatPos())) beatCell->AddChecker(taken);
        }
    }
    // The same object is turned back into a pawn.
    if (record->WasUpgraded()) piece->setFigureType(FigurePawn);
}

int ChessGameRules::CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                                     const std::shared_ptr<CheckersGameHistory>& history) {
    (void)history;
    // Any legal step means the game is undecided, and the history plays no part in this result.
    if (moves && !moves->empty()) return ResultNone;
    // No step while in check is mate and the other side wins, so side 0 mated gives ResultBlackWon
    // (1); no step without check is stalemate, a draw.
    if (isCheck()) return side == 0 ? ResultBlackWon : ResultWhiteWon;
    return ResultDraw;
}
