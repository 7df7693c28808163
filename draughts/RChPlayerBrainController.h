#pragma once
// The draughts form of the brain controller. Its adapting rule sets the brain's depth from the
// material on the board: deeper when behind or facing a king, shallower when well ahead. The
// computer player only sends the base Control(), so the rule runs only when called directly.
#include "core/CheckersPlayerBrainController.h"

class RChPlayerBrainController : public CheckersPlayerBrainController {
public:
    using CheckersPlayerBrainController::Control;

    explicit RChPlayerBrainController(int depth, int maxDepth = 7);

    // Whether the side to move of the player's judge must capture.
    bool IsPossibleBeat() const;
    // The adapting rule: chooses lastDepth, records it and gives it to the player's brain.
    void Control(bool unused);
};
