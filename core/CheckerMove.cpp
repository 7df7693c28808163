/*
 * Builds a step record from a board, reading the mover's side, its travel direction and any beaten
 * piece from the board's cells, and gives the step's direction and its text form.
 */
#include "core/CheckerMove.h"

#include "core/CheckersBoardData.h"
#include "core/MoveRecord.h"

CheckerMove::CheckerMove(const std::shared_ptr<CheckersBoardData>& data, BoardPosition from, BoardPosition to,
                         int type, BoardPosition beat)
    : FigureMove(from, to), Type_(type), BeatPos_(beat), Data_(data) {
    // Without a board, or without a piece on the from square, the side is not set and the
    // direction stays 0, so the step never counts as crowning.
    const CheckersBoardCell* fromCell = data ? data->CellAt(from) : nullptr;
    const std::shared_ptr<Checker> piece = fromCell ? fromCell->Checker() : nullptr;
    int direction = 0;
    if (piece) {
        CheckerType_ = piece->CheckerType();
        direction = data->GetCheckerOrientation(CheckerType_);
    }
    if (!(beat == NoPosition) && data) {
        if (const CheckersBoardCell* beatCell = data->CellAt(beat)) BeatChecker_ = beatCell->Checker();
    }
    // Worked: a piece moving with direction -1 to row 0 is marked as crowning, unless it is
    // already crowned.
    WasUpgraded_ = piece && !piece->IsQueen() && ((to.VerPos == 7 && direction == 1) || (to.VerPos == 0 && direction == -1));
}

namespace {
int16_t sign(int value) { return static_cast<int16_t>((value > 0) - (value < 0)); }
}  // namespace

CheckerMoveOrientation CheckerMove::MakeCheckerMoveOrientation(const CheckerMove* move) {
    if (!move) return {};
    return {sign(move->ToPos().HorPos - move->FromPos().HorPos), sign(move->ToPos().VerPos - move->FromPos().VerPos)};
}

bool CheckerMove::IsInverseOrientation(CheckerMoveOrientation o, int16_t hor, int16_t ver) {
    if (o == CheckerMoveOrientation{}) return false;
    // Worked: o = (1,-1) with hor -3 and ver 2 is inverse, while the direction (0,0) never is.
    return sign(hor) == -o.HorOrientation && sign(ver) == -o.VerOrientation;
}

char CheckerMove::TagForType(int type) { return MoveRecord::tagFor(type); }

MoveRecord CheckerMove::Record() const { return MoveRecord{CheckerType_, FromPos(), ToPos(), Type_, 0}; }

std::string CheckerMove::ToString() const { return Record().toString(); }
