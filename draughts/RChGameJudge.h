#pragma once
// The draughts referee: the framework's judge with Russian draughts rules on the same board. A
// capture chain may be abandoned only when captures are not compulsory.
#include <memory>

#include "core/CheckersGameJudge.h"
#include "draughts/ClassicCheckersBoardData.h"
#include "draughts/RChGameRules.h"

class RChGameJudge : public CheckersGameJudge {
public:
    // Use create(): the players are attached after construction.
    RChGameJudge(std::shared_ptr<ClassicCheckersBoardData> board, std::shared_ptr<CheckersPlayer> firstPlayer,
                 std::shared_ptr<CheckersPlayer> secondPlayer);

    static std::shared_ptr<RChGameJudge> create(std::shared_ptr<ClassicCheckersBoardData> board,
                                                std::shared_ptr<CheckersPlayer> firstPlayer,
                                                std::shared_ptr<CheckersPlayer> secondPlayer);

    // Whether `side` may stop in the middle of its capture chain: only with captures not compulsory,
    // while playing, on its own turn, right after one of its captures.
    bool CanSkipMove(int side) override;
};
