/*
 * A plain pair of from and to squares that the move types build on; a default-made step has both
 * squares value-initialized.
 */
#pragma once
// A step between two squares.
#include "core/BoardTypes.h"

class FigureMove {
public:
    FigureMove() = default;
    FigureMove(BoardPosition from, BoardPosition to) : FromPos_(from), ToPos_(to) {}
    virtual ~FigureMove() = default;

    BoardPosition FromPos() const { return FromPos_; }
    void setFromPos(BoardPosition p) { FromPos_ = p; }
    BoardPosition ToPos() const { return ToPos_; }
    void setToPos(BoardPosition p) { ToPos_ = p; }

private:
    BoardPosition FromPos_{};
    BoardPosition ToPos_{};
};
