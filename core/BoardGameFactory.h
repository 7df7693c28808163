#pragma once
// Decides which concrete board, judge, computer player and brain controller a game uses and which
// difficulty levels exist. The base makes nothing; the application's factory is the chess one.
#include <memory>

class CheckersAutoPlayer;
class CheckersBoardData;
class CheckersGameJudge;
class CheckersPlayer;
class CheckersPlayerBrainController;

class BoardGameFactory {
public:
    virtual ~BoardGameFactory() = default;

    // The process-wide factory, made on first use (defined with the chess factory).
    static std::shared_ptr<BoardGameFactory> current();

    virtual std::shared_ptr<CheckersBoardData> createBoardData() { return nullptr; }
    virtual std::shared_ptr<CheckersGameJudge> createGameJudgeForBoard(const std::shared_ptr<CheckersBoardData>& board,
                                                                       const std::shared_ptr<CheckersPlayer>& firstPlayer,
                                                                       const std::shared_ptr<CheckersPlayer>& secondPlayer) {
        (void)board, (void)firstPlayer, (void)secondPlayer;
        return nullptr;
    }
    virtual std::shared_ptr<CheckersAutoPlayer> createAutoPlayer() { return nullptr; }
    virtual std::shared_ptr<CheckersPlayerBrainController> createBrainController() { return nullptr; }
    virtual int minBrainLevel() const { return 0; }
    virtual int maxBrainLevel() const { return 0; }
    virtual int startBrainLevel() const { return 0; }
};
