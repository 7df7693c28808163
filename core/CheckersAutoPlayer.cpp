/*
 * Runs the computer player's turns. create wires the brain and the controller to the player.
 * NotifyAboutYourTurn counts the turn and lets the controller act, then startMove hands the
 * brain's MakeMove to a new background thread. When the platform refuses a thread, startMove posts
 * a retry on the main run loop after kThreadRetryDelay seconds. The retry goes ahead only while
 * the same turn number is current, the judge is playing and this player is the judge's current
 * player. The brain and controller pointers are read and written under autoMutex_, but calls into
 * those objects are made outside it.
 */
#include "core/CheckersAutoPlayer.h"

#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayerBrain.h"
#include "core/CheckersPlayerBrainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace {
// How long a computer's turn waits before asking again for a thread the system refused.
constexpr double kThreadRetryDelay = 0.5;
}  // namespace

std::shared_ptr<CheckersAutoPlayer> CheckersAutoPlayer::create(std::shared_ptr<CheckersPlayerBrain> brain,
                                                               std::shared_ptr<CheckersPlayerBrainController> controller) {
    // The player must be owned by a shared_ptr first, because useBrainController and setBrain hand
    // weak_from_this().lock() to the controller and the brain, and that is empty for an object no
    // shared_ptr owns.
    auto player = std::make_shared<CheckersAutoPlayer>();
    // The controller is attached before the brain; a null controller leaves the player with none.
    if (controller) player->useBrainController(std::move(controller));
    player->setBrain(std::move(brain));
    return player;
}

void CheckersAutoPlayer::useBrainController(std::shared_ptr<CheckersPlayerBrainController> controller) {
    // The pointer swap happens under the lock, but setPlayer on the old and new controllers runs
    // after the lock is released, so autoMutex_ is not held while the controllers are called.
    std::shared_ptr<CheckersPlayerBrainController> old;
    {
        std::lock_guard lock(autoMutex_);
        old = std::move(brainController_);
        brainController_ = controller;
    }
    // The old controller loses its player before the new one gets this player; passing the current
    // controller again clears its player and then restores it.
    if (old) old->setPlayer(nullptr);
    if (controller) controller->setPlayer(weak_from_this().lock());
}

void CheckersAutoPlayer::NotifyAboutYourTurn() {
    CheckersPlayer::NotifyAboutYourTurn();
    // The counter rises before the brain test, so even a turn with no brain cancels a retry still
    // pending from an earlier turn.
    const uint64_t turn = ++turns_;
    if (!brain()) return;
    // Control runs on the caller's thread before the search thread starts, so its changes to the
    // brain come first.
    if (auto controller = brainController()) controller->Control();
    startMove(turn);
}

void CheckersAutoPlayer::startMove(uint64_t turn) {
    auto brain = this->brain();
    if (!brain) return;
    // The thread keeps the whole game alive until the brain is done with it.
    std::shared_ptr<CheckersAutoPlayer> self =
        std::static_pointer_cast<CheckersAutoPlayer>(weak_from_this().lock());
    // The judge is captured as well, so the search thread holds it until MakeMove returns; the
    // lambda names self and judge only to keep them alive.
    std::shared_ptr<CheckersGameJudge> judge = this->judge();
    if (platform::startThread(
            [brain = std::move(brain), self, judge] {
                (void)self, (void)judge;
                brain->MakeMove();
            },
            "computer move"))
        return;
    // The system refused a thread (thread or process limits). The game waits and asks again from
    // the main loop, for as long as this turn is still the computer's.
    platform::Log("The computer's move is tried again shortly");
    // The retry holds only a weak reference, so a pending retry does not keep the player alive.
    std::weak_ptr<CheckersAutoPlayer> weak = self;
    platform::RunLoop::main().post(
        [weak, turn] {
            auto me = weak.lock();
            auto judge = me ? me->judge() : nullptr;
            // The retry is dropped if the player is gone, it has no judge, a later turn has begun
            // (turns_ differs), the game is not playing, or another player is to move.
            if (!judge || me->turns_.load() != turn || judge->Status() != StatusPlaying ||
                judge->CurrentPlayer() != me)
                return;
            // The retry reuses the same turn number, so repeated refusals keep re-posting at the
            // same delay until a thread starts or the turn passes.
            me->startMove(turn);
        },
        kThreadRetryDelay);
}

std::shared_ptr<CheckersPlayerBrain> CheckersAutoPlayer::brain() const {
    std::lock_guard lock(autoMutex_);
    return brain_;
}

void CheckersAutoPlayer::setBrain(std::shared_ptr<CheckersPlayerBrain> brain) {
    // The brain is told of its player before the lock is taken; it gets an empty pointer when this
    // player is not yet owned by a shared_ptr.
    if (brain) brain->setPlayer(weak_from_this().lock());
    std::lock_guard lock(autoMutex_);
    brain_ = std::move(brain);
}

std::shared_ptr<CheckersPlayerBrainController> CheckersAutoPlayer::brainController() const {
    std::lock_guard lock(autoMutex_);
    return brainController_;
}

// Unlike useBrainController, this only replaces the pointer; neither controller's player is
// touched.
void CheckersAutoPlayer::setBrainController(std::shared_ptr<CheckersPlayerBrainController> controller) {
    std::lock_guard lock(autoMutex_);
    brainController_ = std::move(controller);
}
