#pragma once
// Thinks of a computer player's moves. MakeMove runs on the thread the player starts for each turn
// and ends with the judge's PerformMoveFrom. The base only waits out the minimum thinking time.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class CheckersPlayer;

class CheckersPlayerBrain {
public:
    CheckersPlayerBrain() = default;
    virtual ~CheckersPlayerBrain() = default;
    CheckersPlayerBrain(const CheckersPlayerBrain&) = delete;
    CheckersPlayerBrain& operator=(const CheckersPlayerBrain&) = delete;

    virtual void MakeMove();
    // Sleeps (through the platform clock) until minMakeMoveTime has passed since beginMoveTime, or
    // for the whole minMakeMoveTime when beginMoveTime is not set.
    void AutoSleep();

    // The computer player the brain works for (non-owning).
    std::shared_ptr<CheckersPlayer> Player() const;
    void setPlayer(const std::shared_ptr<CheckersPlayer>& player);
    int Depth() const { return Depth_.load(); }
    void setDepth(int depth) { Depth_.store(depth); }
    // When the current move's thinking began (platform clock seconds).
    std::optional<double> beginMoveTime() const;
    void setBeginMoveTime(std::optional<double> t);
    // Milliseconds.
    int minMakeMoveTime() const { return minMakeMoveTime_.load(); }
    void setMinMakeMoveTime(int ms) { minMakeMoveTime_.store(ms); }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<CheckersPlayer> Player_;
    std::atomic<int> Depth_{4};
    std::optional<double> beginMoveTime_;
    std::atomic<int> minMakeMoveTime_{700};
};
