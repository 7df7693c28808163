#pragma once
// The chess rules on the board-game framework. Legality and check come entirely from the engine
// front; the rules apply a step to the model board (castling, captures, en passant, promotion),
// take it back, and name the result. Chess has no draw offer, no predicted result and no skip.
#include <atomic>
#include <memory>

#include "core/CheckersGameRules.h"
#include "core/ChessBoardData.h"

class ChessGameRules : public CheckersGameRules {
public:
    using CheckersGameRules::GetPossibleMovesForCheckerType;
    using CheckersGameRules::MakeSingleMove;

    explicit ChessGameRules(std::shared_ptr<CheckersBoardData> board);

    // Whether either king of the board stands in check.
    bool isCheck();

    // Every legal step of the side as a ChessFigureMove (one record per promotion piece); never none.
    OptionalMoves GetPossibleMovesForCheckerType(int side, const std::shared_ptr<CheckersBoardCell>& cell,
                                                 CheckerMoveOrientation orientation) override;
    // Among the records of the squares (one per kind for a promotion), the one of the kind the rules
    // hold, else the first. This lookup by squares alone is the only reader of that kind.
    std::shared_ptr<CheckerMove> FindMoveByPositions(const OptionalMoves& moves, BoardPosition from,
                                                     BoardPosition to) override;
    // The record of the squares and, for a promotion that names its kind, of that kind; a record
    // that names none is looked up by its squares alone.
    std::shared_ptr<CheckerMove> FindMove(const OptionalMoves& moves, const CheckerMove& wanted) override;
    // Applies the step; every chess step ends the turn, so the answer is always none. A promotion
    // makes the kind its record names (a queen when it names none).
    OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move) override;
    // Takes a performed step back; special moves change nothing.
    void UndoMove(const std::shared_ptr<CheckerMove>& move) override;
    // Undecided while the side to move has a step; else mate (the side to move lost) or stalemate.
    int CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                         const std::shared_ptr<CheckersGameHistory>& history) override;

    // The kind a promotion looked up by its squares alone makes (the judge's PerformMoveFrom, after
    // its setUpgradeFigureType); a queen when made. Callers that know the kind hand it over with
    // the step instead (the computer, the promotion dialog, a record's letter): a value kept for
    // the next step would reach whichever step came next from any thread.
    int UpgradeFigureType() const { return UpgradeFigureType_.load(); }
    void setUpgradeFigureType(int type) { UpgradeFigureType_.store(type); }

    // Queen, rook, bishop or knight.
    static bool IsPromotionKind(int type);

private:
    std::shared_ptr<ChessBoardData> chessBoard() const;
    // The record among `moves` of the squares whose promotion kind is `kind`; else the first of
    // the squares.
    static std::shared_ptr<CheckerMove> findOfKind(const OptionalMoves& moves, BoardPosition from, BoardPosition to,
                                                   int kind);

    std::atomic<int> UpgradeFigureType_{FigureQueen};
};
