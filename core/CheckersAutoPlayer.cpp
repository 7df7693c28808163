#include "core/CheckersAutoPlayer.h"

#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayerBrain.h"
#include "core/CheckersPlayerBrainController.h"
#include "platform/foundation/Thread.h"

std::shared_ptr<CheckersAutoPlayer> CheckersAutoPlayer::create(std::shared_ptr<CheckersPlayerBrain> brain,
                                                               std::shared_ptr<CheckersPlayerBrainController> controller) {
    auto player = std::make_shared<CheckersAutoPlayer>();
    if (controller) player->useBrainController(std::move(controller));
    player->setBrain(std::move(brain));
    return player;
}

void CheckersAutoPlayer::useBrainController(std::shared_ptr<CheckersPlayerBrainController> controller) {
    std::shared_ptr<CheckersPlayerBrainController> old;
    {
        std::lock_guard lock(autoMutex_);
        old = std::move(brainController_);
        brainController_ = controller;
    }
    if (old) old->setPlayer(nullptr);
    if (controller) controller->setPlayer(weak_from_this().lock());
}

void CheckersAutoPlayer::NotifyAboutYourTurn() {
    CheckersPlayer::NotifyAboutYourTurn();
    auto brain = this->brain();
    if (!brain) return;
    if (auto controller = brainController()) controller->Control();
    // The thread keeps the whole game alive until the brain is done with it.
    std::shared_ptr<CheckersPlayer> self = weak_from_this().lock();
    std::shared_ptr<CheckersGameJudge> judge = this->judge();
    platform::startThread(
        [brain = std::move(brain), self = std::move(self), judge = std::move(judge)] {
            (void)self, (void)judge;
            brain->MakeMove();
        },
        "computer move");
}

std::shared_ptr<CheckersPlayerBrain> CheckersAutoPlayer::brain() const {
    std::lock_guard lock(autoMutex_);
    return brain_;
}

void CheckersAutoPlayer::setBrain(std::shared_ptr<CheckersPlayerBrain> brain) {
    if (brain) brain->setPlayer(weak_from_this().lock());
    std::lock_guard lock(autoMutex_);
    brain_ = std::move(brain);
}

std::shared_ptr<CheckersPlayerBrainController> CheckersAutoPlayer::brainController() const {
    std::lock_guard lock(autoMutex_);
    return brainController_;
}

void CheckersAutoPlayer::setBrainController(std::shared_ptr<CheckersPlayerBrainController> controller) {
    std::lock_guard lock(autoMutex_);
    brainController_ = std::move(controller);
}
