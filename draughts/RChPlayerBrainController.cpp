/*
 * Chooses the search depth of the draughts computer player from the material on its judge's board.
 * Control counts both sides under the judge's lock and picks a depth relative to lastDepth, kept
 * between minDepth and maxDepth. It records that depth in history and hands it to the brain when
 * the player is a CheckersAutoPlayer. IsPossibleBeat reads the judge's move list so that a due
 * capture holds the depth.
 */
#include "draughts/RChPlayerBrainController.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/CheckersAutoPlayer.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayerBrain.h"
#include "draughts/RChPositionState.h"

namespace {
constexpr int kFewPieces = 8;
constexpr int kPatientUses = 16;
}  // namespace

RChPlayerBrainController::RChPlayerBrainController(int depth, int maxDepth) {
    setLastDepth(depth);
    setMaxDepth(maxDepth);
}

// Looks only at the first of the judge's possible moves; false when there is no player, no judge
// or no move.
bool RChPlayerBrainController::IsPossibleBeat() const {
    const auto player = Player();
    const auto judge = player ? player->judge() : nullptr;
    const auto moves = judge ? judge->PossibleMoves() : std::nullopt;
    return moves && !moves->empty() && moves->front() && moves->front()->Type() == MoveTypeCapture;
}

void RChPlayerBrainController::Control(bool unused) {
    (void)unused;
    const auto player = Player();
    const auto judge = player ? player->judge() : nullptr;
    if (!judge) return;
    // Counted under the judge's lock, like every read of a game's squares outside the judge.
    const auto position = judge->withBoard([](const std::shared_ptr<CheckersBoardData>& board) {
        return board ? std::optional<RChPositionState>(std::in_place, *board) : std::nullopt;
    });
    if (!position) return;
    const int side = player->MyCheckerType();
    const RChPlayerState& own = position->GetPlayerState(side);
    const RChPlayerState& opp = position->GetPlayerState(CheckerTypeExtension::GetOpponentType(side));

    // One deeper, capped at maxDepth; e.g. lastDepth 7 with maxDepth 7 stays 7.
    const int deeper = std::min(lastDepth() + 1, maxDepth());
    int depth = lastDepth();
    // An opponent king wins over every other case; with own kings and none for the opponent the
    // depth is left as it was.
    if (opp.TotalQueens() > 0) {
        depth = maxDepth();
    } else if (own.TotalQueens() == 0) {
        const int lead = own.TotalCheckers() - opp.TotalCheckers();
        // Two or more pieces ahead goes one shallower, not below minDepth; e.g. 10 against 8 with
        // lastDepth 4 gives 3. A lead of exactly one keeps the depth.
        if (lead >= 2) {
            depth = std::max(lastDepth() - 1, minDepth());
        } else if (lead < 0) {
            if (!IsPossibleBeat()) depth = deeper;
        } else if (lead == 0) {
            // Even material goes deeper only without a due capture and with at most kFewPieces own
            // pieces or at least kPatientUses earlier entries in history.
            const bool patient = own.TotalCheckers() <= kFewPieces || static_cast<int>(history().size()) >= kPatientUses;
            if (!IsPossibleBeat() && patient) depth = deeper;
        }
    }
    setLastDepth(depth);
    // Each call adds one entry, which the patience test above counts.
    history().push_back(depth);
    if (const auto computer = std::dynamic_pointer_cast<CheckersAutoPlayer>(player)) {
        if (const auto brain = computer->brain()) brain->setDepth(depth);
    }
}
