#pragma once
// One side of a game. The local player is a plain CheckersPlayer whose steps the game screen makes;
// the computer and remote players are subclasses. A player holds its judge weakly: the judge owns
// its players, and a running computer move keeps both alive itself.
#include <atomic>
#include <memory>
#include <mutex>

class CheckersBoardData;
class CheckersGameJudge;

class CheckersPlayer : public std::enable_shared_from_this<CheckersPlayer> {
public:
    CheckersPlayer() = default;
    virtual ~CheckersPlayer() = default;
    CheckersPlayer(const CheckersPlayer&) = delete;
    CheckersPlayer& operator=(const CheckersPlayer&) = delete;

    // The judge tells the player it is to move; the base only sets IsMyTurn.
    virtual void NotifyAboutYourTurn();
    // Nothing in the base (the judge never calls it; the remote player uses it).
    virtual void NotifyAboutGameEnd() {}

    bool IsMyTurn() const { return IsMyTurn_.load(); }
    void setIsMyTurn(bool v) { IsMyTurn_.store(v); }
    // The history was taken back since the player last looked: set when made and after every undo.
    bool IsSequanceCorrupted() const { return IsSequanceCorrupted_.load(); }
    void setIsSequanceCorrupted(bool v) { IsSequanceCorrupted_.store(v); }
    std::shared_ptr<CheckersBoardData> data() const;
    void setData(std::shared_ptr<CheckersBoardData> board);
    // The judge of the game, or none once it is gone.
    std::shared_ptr<CheckersGameJudge> judge() const;
    void setJudge(const std::shared_ptr<CheckersGameJudge>& judge);
    int MyCheckerType() const { return MyCheckerType_.load(); }
    void setMyCheckerType(int side) { MyCheckerType_.store(side); }

private:
    std::atomic<bool> IsMyTurn_{false};
    std::atomic<bool> IsSequanceCorrupted_{true};
    mutable std::mutex mutex_;  // guards the two references
    std::shared_ptr<CheckersBoardData> data_;
    std::weak_ptr<CheckersGameJudge> judge_;
    std::atomic<int> MyCheckerType_{0};
};
