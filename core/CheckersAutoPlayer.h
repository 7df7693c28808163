#pragma once
// The computer player: each turn it lets its controller (if any) adjust the brain, then runs the
// brain's MakeMove on a new background thread. That thread holds the judge, the player and the
// brain until MakeMove returns, so a game replaced meanwhile stays alive for its search and is
// freed after it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/CheckersPlayer.h"

class CheckersPlayerBrain;
class CheckersPlayerBrainController;

class CheckersAutoPlayer : public CheckersPlayer {
public:
    // Use create(): the brain and the controller need this player as a shared_ptr.
    CheckersAutoPlayer() = default;

    static std::shared_ptr<CheckersAutoPlayer> create(std::shared_ptr<CheckersPlayerBrain> brain,
                                                      std::shared_ptr<CheckersPlayerBrainController> controller = nullptr);

    // Detaches the current controller (its Player becomes none), then attaches the given one.
    void useBrainController(std::shared_ptr<CheckersPlayerBrainController> controller);

    // Sets IsMyTurn; with a brain, tells the controller and starts MakeMove on a new thread.
    // Without a brain (taken away during a replay) it starts nothing. When no thread can be had,
    // the main run loop tries again a little later while the turn is still this player's.
    void NotifyAboutYourTurn() override;

    std::shared_ptr<CheckersPlayerBrain> brain() const;
    // Also makes this player the brain's Player.
    void setBrain(std::shared_ptr<CheckersPlayerBrain> brain);
    std::shared_ptr<CheckersPlayerBrainController> brainController() const;
    void setBrainController(std::shared_ptr<CheckersPlayerBrainController> controller);

private:
    void startMove(uint64_t turn);

    // Counts the turns this player was told of, so a delayed start belongs to one turn only.
    std::atomic<uint64_t> turns_{0};
    mutable std::mutex autoMutex_;
    std::shared_ptr<CheckersPlayerBrain> brain_;
    std::shared_ptr<CheckersPlayerBrainController> brainController_;
};
