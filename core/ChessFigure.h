#pragma once
// A chess piece: a board piece with a kind. A promotion changes the kind of the same object, and
// undoing it changes the kind back, so records that keep the piece stay valid.
#include <memory>
#include <optional>
#include <string>

#include "core/Checker.h"

class ChessFigure : public Checker {
public:
    ChessFigure() = default;  // side 1, orientation 0, kind 0
    ChessFigure(int side, int figureType, int orientation)
        : Checker(side, orientation), FigureType_(figureType) {}

    // The piece's letter (upper case for side 0); none, and a log line, for a kind outside 1..6.
    std::optional<std::string> ToString() const;

    // B K N P Q R give side 0, b k n p q r side 1; anything else none. Orientation stays 0.
    static std::shared_ptr<ChessFigure> Parse(char c);

    int FigureType() const { return FigureType_; }
    void setFigureType(int type) { FigureType_ = type; }

private:
    int FigureType_ = 0;
};
