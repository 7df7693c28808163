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
    // Applies the step; every chess step ends the turn, so the answer is always none.
    OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move) override;
    // Takes a performed step back; special moves change nothing.
    void UndoMove(const std::shared_ptr<CheckerMove>& move) override;
    // Undecided while the side to move has a step; else mate (the side to move lost) or stalemate.
    int CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                         const std::shared_ptr<CheckersGameHistory>& history) override;

    // The kind the next promotion makes; a queen when made.
    int UpgradeFigureType() const { return UpgradeFigureType_.load(); }
    void setUpgradeFigureType(int type) { UpgradeFigureType_.store(type); }

    // Queen, rook, bishop or knight.
    static bool IsPromotionKind(int type);

private:
    std::shared_ptr<ChessBoardData> chessBoard() const;
    // The kind a promotion of this record makes: the rules' kind, else the record's own, else a queen.
    int promotionKindFor(int recordKind) const;

    std::atomic<int> UpgradeFigureType_{FigureQueen};
};
