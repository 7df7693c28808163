#pragma once
// The factory of every game the application makes: a chess board, a chess judge and, against the
// computer, a computer player with a chess brain. Difficulty levels run from 1 to 8.
#include <memory>

#include "core/BoardGameFactory.h"

class ChessGameFactory : public BoardGameFactory {
public:
    std::shared_ptr<CheckersBoardData> createBoardData() override;
    std::shared_ptr<CheckersGameJudge> createGameJudgeForBoard(const std::shared_ptr<CheckersBoardData>& board,
                                                               const std::shared_ptr<CheckersPlayer>& firstPlayer,
                                                               const std::shared_ptr<CheckersPlayer>& secondPlayer) override;
    std::shared_ptr<CheckersAutoPlayer> createAutoPlayer() override;
    std::shared_ptr<CheckersPlayerBrainController> createBrainController() override { return nullptr; }
    int minBrainLevel() const override { return 1; }
    int maxBrainLevel() const override { return 8; }
    int startBrainLevel() const override { return 3; }
};
