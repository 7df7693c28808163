#pragma once
// The draughts search: minimax with the draughts position value as its evaluation.
#include "draughts/CheckersMiniMaxAB_AI.h"

class RCh_AI : public CheckersMiniMaxAB_AI {
public:
    explicit RCh_AI(CheckersPlayerBrain* brain) : CheckersMiniMaxAB_AI(brain) {}

    // The position value of the rules' board for the searching side.
    int GetStateValue() override;

protected:
    // Draughts rules over a copy of the judge's draughts board.
    std::shared_ptr<CheckersGameRules> rulesForSearch(const CheckersGameJudge& judge) override;
};
