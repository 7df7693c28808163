/*
 * Sets up the draughts judge with RChGameRules built over the same board object the judge holds,
 * and decides when a side may stop its capture chain.
 */
#include "draughts/RChGameJudge.h"

#include "core/CheckersGameHistory.h"

RChGameJudge::RChGameJudge(std::shared_ptr<ClassicCheckersBoardData> board,
                           std::shared_ptr<CheckersPlayer> firstPlayer, std::shared_ptr<CheckersPlayer> secondPlayer)
    : CheckersGameJudge(board, std::make_shared<RChGameRules>(board), std::move(firstPlayer),
                        std::move(secondPlayer)) {}

std::shared_ptr<RChGameJudge> RChGameJudge::create(std::shared_ptr<ClassicCheckersBoardData> board,
                                                   std::shared_ptr<CheckersPlayer> firstPlayer,
                                                   std::shared_ptr<CheckersPlayer> secondPlayer) {
    auto judge = std::make_shared<RChGameJudge>(std::move(board), std::move(firstPlayer), std::move(secondPlayer));
    // The players are attached after make_shared returns, once a shared pointer owns the judge.
    judge->attachPlayers();
    return judge;
}

bool RChGameJudge::CanSkipMove(int side) {
    std::lock_guard lock(stateMutex());
    const auto rules = Rules();
    // RChGameRules starts with forced capture on, so this returns false unless that flag has been
    // cleared.
    if (!rules || rules->forcedCapture()) return false;
    if (Status() != StatusPlaying || TurnCheckerType() != side) return false;
    const auto history = History();
    const auto last = history ? history->LastMove() : nullptr;
    // Only a side whose own last recorded move was a capture may skip.
    return last && last->Type() == MoveTypeCapture && last->CheckerType() == side;
}
