#include "core/ChessFigureMove.h"

ChessFigureMove::ChessFigureMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from,
                                 BoardPosition to, int type)
    : CheckerMove(data, from, to, type, type == MoveTypeCapture ? to : NoPosition) {}

char ChessFigureMove::PromotionLetter(int figureType) {
    switch (figureType) {
        case FigureQueen: return 'q';
        case FigureRook: return 'r';
        case FigureBishop: return 'b';
        case FigureKnight: return 'n';
        default: return 'p';
    }
}

std::string ChessFigureMove::ToString() const {
    std::string text = CheckerMove::ToString();
    if (WasUpgraded() && text.size() > 4) text[4] = PromotionLetter(UpgradeFigureType_);
    return text;
}
