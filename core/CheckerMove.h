#pragma once
// One record of play: a step (possibly capturing or crowning) or a special move (skip, surrender,
// agreed draw: Type 2, 3 or 4, both squares (0, 0), no piece moved). A record takes its side from
// the piece standing on its from square when it is built; a special move therefore takes the side
// of the piece on a8 (side 0 when a8 is empty).
#include <memory>
#include <string>

#include "core/BoardTypes.h"
#include "core/Checker.h"
#include "core/FigureMove.h"

class CheckersBoardData;
struct MoveRecord;

class CheckerMove : public FigureMove {
public:
    CheckerMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from, BoardPosition to, int type,
                BoardPosition beat);
    CheckerMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from, BoardPosition to, int type)
        : CheckerMove(data, from, to, type, NoPosition) {}

    // Signs of the step's column and row changes; (0, 0) for no record.
    static CheckerMoveOrientation MakeCheckerMoveOrientation(const CheckerMove* move);
    // Whether (hor, ver) points exactly against o; never for o = (0, 0).
    static bool IsInverseOrientation(CheckerMoveOrientation o, int16_t hor, int16_t ver);
    // Tag character of a record type: ">", "x", "-", ".", "=", and " " for any other value
    // (MoveRecord::tagFor).
    static char TagForType(int type);

    // The record's side, squares and kind as the history text holds them.
    MoveRecord Record() const;
    // The 8-character move string, e.g. "W[e2>e4]".
    virtual std::string ToString() const;

    bool WasUpgraded() const { return WasUpgraded_; }
    void setWasUpgraded(bool upgraded) { WasUpgraded_ = upgraded; }
    int CheckerType() const { return CheckerType_; }
    void setCheckerType(int type) { CheckerType_ = type; }
    int Type() const { return Type_; }
    void setType(int type) { Type_ = type; }
    BoardPosition BeatPos() const { return BeatPos_; }
    void setBeatPos(BoardPosition p) { BeatPos_ = p; }
    // The captured piece itself, kept so that undo can put it back.
    const std::shared_ptr<Checker>& BeatChecker() const { return BeatChecker_; }
    void setBeatChecker(std::shared_ptr<Checker> checker) { BeatChecker_ = std::move(checker); }
    // The board the record was built on (none once that board is gone).
    std::shared_ptr<CheckersBoardData> Data() const { return Data_.lock(); }
    void setData(const std::shared_ptr<CheckersBoardData>& data) { Data_ = data; }

private:
    bool WasUpgraded_ = false;
    int CheckerType_ = 0;
    int Type_ = MoveTypeMove;
    BoardPosition BeatPos_ = NoPosition;
    std::shared_ptr<Checker> BeatChecker_;
    std::weak_ptr<CheckersBoardData> Data_;
};
