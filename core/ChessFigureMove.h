#pragma once
// A chess step: a record that also names the kind a promoted pawn becomes and keeps the piece that
// made the step (set by the rules when the step is performed).
#include <memory>
#include <string>

#include "core/CheckerMove.h"
#include "core/ChessFigure.h"

class ChessFigureMove : public CheckerMove {
public:
    // A capture (type 1) takes on its to square; any other type captures nothing.
    ChessFigureMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from, BoardPosition to, int type);

    // The move string; a promotion writes the new kind's lower-case letter in place of the tag
    // ("p" for a kind that is not a queen, rook, bishop or knight).
    std::string ToString() const override;

    // Lower-case promotion letter of a kind: q, r, b, n, and p for anything else (written by
    // MoveRecord, core/MoveRecord.h, with every other part of the text).
    static char PromotionLetter(int figureType);

    int UpgradeFigureType() const { return UpgradeFigureType_; }
    void setUpgradeFigureType(int type) { UpgradeFigureType_ = type; }
    const std::shared_ptr<ChessFigure>& checker() const { return checker_; }
    void setChecker(std::shared_ptr<ChessFigure> figure) { checker_ = std::move(figure); }

private:
    int UpgradeFigureType_ = 0;
    std::shared_ptr<ChessFigure> checker_;
};
