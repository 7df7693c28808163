/*
 * Plays one judge step per MakeMove call for the computer player. A step planned by an earlier
 * search is tried first. Otherwise chooseStep takes the only legal step, or runs RCh_AI, plays the
 * chosen turn's first step and stores the rest as the plan for the calls that follow. The plan and
 * the search times are shared under planMutex_.
 */
#include "draughts/RChAutoPlayerBrain.h"

#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "draughts/RCh_AI.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace {
std::shared_ptr<CheckerMove> firstLegalStep(const std::shared_ptr<CheckersGameJudge>& judge) {
    const auto moves = judge->PossibleMoves();
    // Null when the judge offers no step.
    return moves && !moves->empty() ? moves->front() : nullptr;
}
}  // namespace

RChAutoPlayerBrain::RChAutoPlayerBrain(int depth) { setDepth(depth); }

std::shared_ptr<CheckerRoutedMove> RChAutoPlayerBrain::GetBestRoutedMove(int depth) {
    return RCh_AI(this).GetBestMove(depth);
}

void RChAutoPlayerBrain::MakeMove() { MakeMoveInternal(); }

void RChAutoPlayerBrain::MakeMoveInternal() {
    setBeginMoveTime(platform::Clock::current()->now());
    const auto player = Player();
    const auto judge = player ? player->judge() : nullptr;
    if (!judge) return;
    // A corrupted sequence makes the plan stale, so the plan is cleared and the flag reset before
    // anything is played.
    if (player->IsSequanceCorrupted()) {
        player->setIsSequanceCorrupted(false);
        setPlan({});
    }
    // Only one planned step is tried per call; later calls of the judge ask for the rest.
    if (const auto planned = takePlannedStep()) {
        AutoSleep();
        if (judge->PerformMoveFrom(planned->FromPos(), planned->ToPos())) return;
        // The position is not the one planned for: think again.
        platform::Log("Planned move refused. Searching again");
        setPlan({});
    }
    const auto step = chooseStep(judge);
    if (!step) return;
    perform(judge, step);
}

std::shared_ptr<CheckerMove> RChAutoPlayerBrain::chooseStep(const std::shared_ptr<CheckersGameJudge>& judge) {
    const auto moves = judge->PossibleMoves();
    if (!moves || moves->empty()) return nullptr;
    // A lone legal step is played without a search and leaves no plan.
    if (moves->size() == 1) return moves->front();
    const auto clock = platform::Clock::current();
    const double began = clock->now();
    const auto route = GetBestRoutedMove(Depth());
    {
        std::lock_guard lock(planMutex_);
        // Seconds spent on this search, recorded under the lock that spans() reads under.
        spans_.push_back(clock->now() - began);
    }
    // With no route, or with a route lacking a first step, the judge's first legal step is played
    // instead.
    if (!route || route->list().empty() || !route->list().front()) return moves->front();
    const auto& steps = route->list();
    // The plan is in place before the first step is played: the judge hands the next step of the
    // chain to a new call at once.
    setPlan({steps.begin() + 1, steps.end()});
    return steps.front();
}

void RChAutoPlayerBrain::perform(const std::shared_ptr<CheckersGameJudge>& judge,
                                 const std::shared_ptr<CheckerMove>& step) {
    // Taken before the step: once it is made the judge's list belongs to the next step.
    const auto fallback = firstLegalStep(judge);
    AutoSleep();
    if (judge->PerformMoveFrom(step->FromPos(), step->ToPos())) return;
    platform::Log("Calculated best move found incorrect. Making any legal move");
    setPlan({});
    // The fallback was taken before the step was tried, so it comes from the same list the refused
    // step was checked against.
    if (fallback && judge->PerformMoveFrom(fallback->FromPos(), fallback->ToPos())) return;
    platform::Log("No correct moves found");
}

std::shared_ptr<CheckerMove> RChAutoPlayerBrain::takePlannedStep() {
    std::lock_guard lock(planMutex_);
    // Pops the oldest step; an empty plan yields null.
    if (lastRoutedMove_.empty()) return nullptr;
    auto step = lastRoutedMove_.front();
    lastRoutedMove_.erase(lastRoutedMove_.begin());
    return step;
}

void RChAutoPlayerBrain::setPlan(std::vector<std::shared_ptr<CheckerMove>> steps) {
    std::lock_guard lock(planMutex_);
    lastRoutedMove_ = std::move(steps);
}

std::vector<std::shared_ptr<CheckerMove>> RChAutoPlayerBrain::lastRoutedMove() const {
    std::lock_guard lock(planMutex_);
    return lastRoutedMove_;
}

std::vector<double> RChAutoPlayerBrain::spans() const {
    std::lock_guard lock(planMutex_);
    return spans_;
}
