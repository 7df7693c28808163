#pragma once
// An optional object attached to a computer player, told before every computer move; it may set
// the brain's depth. The draughts variant derives its depth-adapting controller from it.
#include <memory>
#include <mutex>
#include <vector>

class CheckersPlayer;

class CheckersPlayerBrainController {
public:
    CheckersPlayerBrainController();
    virtual ~CheckersPlayerBrainController() = default;

    // Seeds the process-wide generator with the time in whole seconds, draws one number and calls
    // ControlWithShouldWin with true for an even draw.
    virtual void Control();
    virtual void ControlWithShouldWin(bool shouldWin) { (void)shouldWin; }

    // The player it serves (non-owning); set when attached, cleared when detached.
    std::shared_ptr<CheckersPlayer> Player() const;
    void setPlayer(const std::shared_ptr<CheckersPlayer>& player);
    // Depths chosen so far, oldest first.
    std::vector<int>& history() { return history_; }
    const std::vector<int>& history() const { return history_; }
    void setHistory(std::vector<int> history) { history_ = std::move(history); }
    int maxDepth() const { return maxDepth_; }
    void setMaxDepth(int depth) { maxDepth_ = depth; }
    int lastDepth() const { return lastDepth_; }
    void setLastDepth(int depth) { lastDepth_ = depth; }
    int minDepth() const { return minDepth_; }
    void setMinDepth(int depth) { minDepth_ = depth; }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<CheckersPlayer> Player_;
    std::vector<int> history_;
    int maxDepth_ = 7;
    int lastDepth_ = 3;
    int minDepth_ = 2;
};
