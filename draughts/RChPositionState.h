#pragma once
// A draughts position as counted for both sides, and the value of either side against the other.
#include "draughts/RChPlayerState.h"

class CheckersBoardData;

class RChPositionState {
public:
    explicit RChPositionState(const CheckersBoardData& board, int mode = 0);

    // The counts of side 1 for side 1, else those of side 0.
    const RChPlayerState& GetPlayerState(int side) const;
    // The value of `side` (1, or side 0 for any other value) against the other side.
    int GetValue(int side) const;

    const RChPlayerState& WhitesState() const { return WhitesState_; }
    const RChPlayerState& BlacksState() const { return BlacksState_; }

private:
    RChPlayerState WhitesState_;
    RChPlayerState BlacksState_;
};
