#include "draughts/RCh_AI.h"

#include "core/CheckersBoardData.h"
#include "draughts/RChPositionState.h"

int RCh_AI::GetStateValue() {
    const auto& board = rules() ? rules()->data() : nullptr;
    if (!board) return 0;
    return RChPositionState(*board).GetValue(searchingSide());
}
