#pragma once
// One record of a history text applied to a judge through the operations a player's taps use.
// The game screen replays its stored history with it and the remote player applies the other
// device's records with it, so both read a record the same way.
#include <optional>

#include "core/MoveRecord.h"

class CheckersGameJudge;

struct RecordRules {
    // Records of another device, which is not trusted: only records of this side, on its turn, in
    // a running game; after a failed step the turn is skipped and the step retried only for a step
    // record and only while the turn stays with this side. Without it (the game's own stored
    // history) every record is the side to move's, and a failed record is retried after a skip
    // whenever the side to move may skip.
    std::optional<int> onlySide;
    // The side a surrender record gives up for; without it the judge decides.
    std::optional<int> surrenderSide;
};

// Applies `record` to `judge` (a promotion's kind goes to a chess judge with its step). Nothing when it
// was applied, else the reason, for the log; the caller decides whether to go on with the next.
const char* ApplyMoveRecord(CheckersGameJudge& judge, const MoveRecord& record, const RecordRules& rules);
