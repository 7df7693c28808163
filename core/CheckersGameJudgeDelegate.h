#pragma once
// What the judge reports to the game screen. Every callback runs on the thread that called the
// judge, with no judge lock held; the defaults do nothing (a delegate may leave MoveUndoEnded out).
#include <memory>

class CheckersBoardData;
class CheckerMove;
class CheckersGameHistory;
class CheckersPlayer;

class CheckersGameJudgeDelegate {
public:
    virtual ~CheckersGameJudgeDelegate() = default;

    // A game began, before the first player is told to move.
    virtual void BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>& board) { (void)board; }
    // After every performed step; the history already holds it; player is the one who made it.
    virtual void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move,
                                       const std::shared_ptr<CheckersGameHistory>& history,
                                       const std::shared_ptr<CheckersPlayer>& player) {
        (void)move, (void)history, (void)player;
    }
    // Once per undone record, newest first; the history no longer holds it.
    virtual void MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move,
                                    const std::shared_ptr<CheckersGameHistory>& history,
                                    const std::shared_ptr<CheckersPlayer>& player) {
        (void)move, (void)history, (void)player;
    }
    // After the last MoveUndoneDelegate of one undo.
    virtual void MoveUndoEnded() {}
    // A skip has passed the turn.
    virtual void MoveSkippedDelegate() {}
    // The rules found a result (a JudgeResult); the judge's Status is still playing.
    virtual void BoardGameEndDelegate(int result) { (void)result; }
};
