/*
 * Gives the draughts minimax its evaluation and its own board. Each evaluation counts the rules'
 * board afresh, and a search starts from rules built over a copy of the judge's board.
 */
#include "draughts/RCh_AI.h"

#include "core/CheckersBoardData.h"
#include "core/CheckersGameJudge.h"
#include "draughts/ClassicCheckersBoardData.h"
#include "draughts/RChGameRules.h"
#include "draughts/RChPositionState.h"

int RCh_AI::GetStateValue() {
    const auto& board = rules() ? rules()->data() : nullptr;
    if (!board) return 0;
    return RChPositionState(*board).GetValue(searchingSide());
}

// The copy is taken under the judge's lock; no live board, or one that is not a
// ClassicCheckersBoardData, gives no rules.
std::shared_ptr<CheckersGameRules> RCh_AI::rulesForSearch(const CheckersGameJudge& judge) {
    const auto board = judge.withBoard([](const std::shared_ptr<CheckersBoardData>& live) {
        const auto classic = std::dynamic_pointer_cast<ClassicCheckersBoardData>(live);
        return classic ? classic->copy() : nullptr;
    });
    return board ? RChGameRules::create(board) : nullptr;
}
