#include "core/ChessFigureMove.h"

#include "core/MoveRecord.h"

ChessFigureMove::ChessFigureMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from,
                                 BoardPosition to, int type)
    : CheckerMove(data, from, to, type, type == MoveTypeCapture ? to : NoPosition) {}

char ChessFigureMove::PromotionLetter(int figureType) { return MoveRecord::promotionLetter(figureType); }

std::string ChessFigureMove::ToString() const {
    MoveRecord record = Record();
    // A kind that is not a queen, rook, bishop or knight writes "p", as a pawn does.
    if (WasUpgraded()) record.promotion = UpgradeFigureType_ != 0 ? UpgradeFigureType_ : FigurePawn;
    return record.toString();
}
