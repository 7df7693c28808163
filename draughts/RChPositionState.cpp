/*
 * Counts both sides of one board once and values either side against the other; any side but black
 * is read as white.
 */
#include "draughts/RChPositionState.h"

#include "core/BoardTypes.h"

RChPositionState::RChPositionState(const CheckersBoardData& board, int mode)
    : WhitesState_(board, CheckerTypeWhite, mode), BlacksState_(board, CheckerTypeBlack, mode) {}

const RChPlayerState& RChPositionState::GetPlayerState(int side) const {
    return side == CheckerTypeBlack ? BlacksState_ : WhitesState_;
}

int RChPositionState::GetValue(int side) const {
    if (side == CheckerTypeBlack) return BlacksState_.GetValueForPlayerState(WhitesState_);
    return WhitesState_.GetValueForPlayerState(BlacksState_);
}
