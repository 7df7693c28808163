#pragma once
// A piece. The same object stays the piece for the whole game: moving it takes this object off one
// cell and puts it on another, so records that keep it see later changes (crowning, promotion).
#include "core/BoardTypes.h"

class Checker {
public:
    Checker() = default;  // side 1, not crowned, orientation 0
    Checker(int type, int orientation) : CheckerType_(type), CheckerOrientation_(orientation) {}
    virtual ~Checker() = default;

    // 1 when the piece belongs to side 0, else 0.
    int OpponentCheckerType() const { return CheckerType_ == 0 ? 1 : 0; }

    bool IsQueen() const { return IsQueen_; }
    void setIsQueen(bool queen) { IsQueen_ = queen; }
    int CheckerType() const { return CheckerType_; }
    void setCheckerType(int type) { CheckerType_ = type; }
    // Row direction of travel: -1 towards row 0, +1 towards row 7, 0 until set.
    int CheckerOrientation() const { return CheckerOrientation_; }
    void setCheckerOrientation(int orientation) { CheckerOrientation_ = orientation; }

private:
    bool IsQueen_ = false;
    int CheckerType_ = 1;
    int CheckerOrientation_ = 0;
};
