#pragma once
// The game's course as rules, without a view: when the computer offers a draw, which undo the undo
// command asks for in each game mode, and what a game's end counts for (the leaderboard, the
// rating prompt, the other device, the stored record). The game screen gathers the situation from
// its judge, asks here and acts on the answer. Pure functions; any thread.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/BoardTypes.h"

class GameCourse {
public:
    // ---- The draw offer against the computer ----

    // A further offer needs this many more records than the last one.
    static constexpr int kDrawOfferInterval = 40;
    // A restored game that the judge would offer a draw counts as offered this many records before
    // the restore, so the next offer (a full interval after the last one) comes 10 records after it.
    static constexpr int kDrawOfferedBeforeRestore = 30;

    struct DrawOfferSituation {
        int status = StatusNotStarted;
        int gameMode = GameModeComputer;
        bool localToMove = false;
        // The step just shown handed the turn over (the computer's step, not a step of the side
        // that is to move again).
        bool stepPassedTurn = false;
        // The toolbar takes commands (no dialog holds the screen).
        bool commandsEnabled = false;
        int records = 0;
        // The record count at the last offer; 0 when none was made.
        int lastOfferAt = 0;
    };
    // Whether the computer's step just shown comes with a draw offer. `positionSuggestsDraw` (the
    // judge's reading of the position) is asked last, and only when everything else allows one.
    static bool offersDraw(const DrawOfferSituation& s, const std::function<bool()>& positionSuggestsDraw);
    // The last offer's record count to start a restored game of `records` records with, when the
    // judge would offer a draw in it.
    static int drawOfferMarkAfterRestore(int records);

    // ---- The undo command ----

    enum class Undo { None, OneStep, TwoSteps, Remote };
    struct UndoSituation {
        int gameMode = GameModeComputer;
        int status = StatusNotStarted;
        size_t records = 0;
        bool localToMove = false;
        bool opponentToMove = false;
        // The last record is a step of the other side (the computer's answer).
        bool lastStepByOpponent = false;
    };
    // Against the computer the player's own step goes back together with the computer's answer,
    // and after a result the computer found the player's last step goes back; two players on one
    // device take back one step at a time; a game between devices hands the command to the link.
    static Undo undoFor(const UndoSituation& s);

    // ---- A game's end ----

    enum class EndReason {
        Result,                // the judge found the result
        DrawAccepted,          // the local player accepted a draw offer
        Surrendered,           // the local player gave up a game between devices
        OpponentDraw,          // the other device's draw record arrived
        OpponentSurrendered,   // the other device's surrender record arrived
        OpponentDisconnected,  // the other device's connection was lost
    };
    // A game between devices shorter than this many records counts no win on the leaderboard.
    static constexpr size_t kCountedGameRecords = 21;
    // The leaderboard points of one win.
    static constexpr int kRemoteWinPoints = 100;

    struct EndSituation {
        EndReason reason = EndReason::Result;
        // The judge's result (for EndReason::Result).
        int result = ResultNone;
        int gameMode = GameModeComputer;
        size_t records = 0;
        bool opponentToMove = false;
        // What the rules foresee for the position (ResultNone when they foresee nothing).
        int predictedResult = ResultNone;
    };
    struct EndDecision {
        // The ended game is written to the stored record.
        bool save = true;
        // The other device is sent the final history (the local side ended the game).
        bool tellOpponent = false;
        // A win on the leaderboard.
        bool reportWin = false;
        // A win against the computer that counts towards the rating prompt.
        bool countWin = false;
    };
    static EndDecision endOf(const EndSituation& s);
    // Whether a win asks for a rating in `ratingsStatus`, with `winsBefore` the wins counted before
    // it (this one not included): the third counted win asks, or the eighth after "remind later".
    static bool asksForRating(int64_t ratingsStatus, int64_t winsBefore);
};
