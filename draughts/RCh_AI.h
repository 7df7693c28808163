#pragma once
// The draughts search: minimax with the draughts position value as its evaluation.
#include "draughts/CheckersMiniMaxAB_AI.h"

class RCh_AI : public CheckersMiniMaxAB_AI {
public:
    explicit RCh_AI(CheckersPlayerBrain* brain) : CheckersMiniMaxAB_AI(brain) {}

    // The position value of the rules' board for the searching side.
    int GetStateValue() override;
};
