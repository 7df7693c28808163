#pragma once
// The chess judge: owns chess rules, sets the board up when a game begins (turned when the second
// player begins, so the local player stays at the bottom playing black) and passes a promotion
// piece chosen ahead of a step named by its squares on to the rules.
#include <memory>

#include "chess/ChessGameRules.h"
#include "core/CheckersGameJudge.h"

class ChessGameJudge : public CheckersGameJudge {
public:
    using CheckersGameJudge::BeginGameWithFirstPlayerCheckerType;

    // Use create(): the players are attached after construction.
    ChessGameJudge(std::shared_ptr<CheckersBoardData> board, std::shared_ptr<CheckersPlayer> firstPlayer,
                   std::shared_ptr<CheckersPlayer> secondPlayer);

    static std::shared_ptr<ChessGameJudge> create(std::shared_ptr<CheckersBoardData> board,
                                                  std::shared_ptr<CheckersPlayer> firstPlayer,
                                                  std::shared_ptr<CheckersPlayer> secondPlayer);

    // Sets the board to the standard start, or the turned start when the second player begins.
    void BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer, double initialDuration,
                                             double initialDuration1, double initialDuration2) override;

    // The kind a promotion named by its squares alone (PerformMoveFrom) makes from now on. A caller
    // that knows the kind passes it with the step (PerformMove) instead.
    void setUpgradeFigureType(int type);
    bool isCheck();

    std::shared_ptr<ChessGameRules> chessRules() const;
};
