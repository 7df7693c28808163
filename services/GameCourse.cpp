#include "services/GameCourse.h"

#include <algorithm>

#include "services/RatingsController.h"

bool GameCourse::offersDraw(const DrawOfferSituation& s, const std::function<bool()>& positionSuggestsDraw) {
    if (s.status != StatusPlaying || s.gameMode != GameModeComputer || !s.localToMove || !s.stepPassedTurn ||
        !s.commandsEnabled)
        return false;
    if (s.lastOfferAt != 0 && s.records <= s.lastOfferAt + kDrawOfferInterval) return false;
    return positionSuggestsDraw && positionSuggestsDraw();
}

int GameCourse::drawOfferMarkAfterRestore(int records) { return std::max(0, records - kDrawOfferedBeforeRestore); }

GameCourse::Undo GameCourse::undoFor(const UndoSituation& s) {
    if (s.gameMode == GameModeComputer && s.records >= 2 && s.localToMove)
        return s.lastStepByOpponent ? Undo::TwoSteps : Undo::OneStep;
    if (s.gameMode == GameModeTwoPlayers && s.records > 0) return Undo::OneStep;
    if (s.gameMode == GameModeComputer && s.records > 0 && s.status == StatusOver && s.opponentToMove)
        return Undo::OneStep;
    if (s.gameMode == GameModeRemote) return Undo::Remote;
    return Undo::None;
}

GameCourse::EndDecision GameCourse::endOf(const EndSituation& s) {
    const bool remote = s.gameMode == GameModeRemote;
    const bool counted = s.records >= kCountedGameRecords;
    EndDecision d;
    switch (s.reason) {
        case EndReason::Result:
            d.tellOpponent = remote;
            d.reportWin = remote && s.result == ResultWhiteWon;
            d.countWin = s.gameMode == GameModeComputer && s.result == ResultWhiteWon;
            break;
        case EndReason::DrawAccepted:
        case EndReason::Surrendered:
            d.tellOpponent = remote;
            break;
        case EndReason::OpponentDraw:
            break;
        case EndReason::OpponentSurrendered:
            d.reportWin = remote && counted;
            break;
        case EndReason::OpponentDisconnected:
            // Not written at the loss itself: a lost connection is no result either device gave,
            // so the record keeps the game as its last step left it. The screen holds the game as
            // ended all the same, so the next save (at the latest when the application leaves the
            // foreground) stores it as over.
            d.save = false;
            d.reportWin = remote && counted && s.opponentToMove && s.predictedResult == ResultWhiteWon;
            break;
    }
    return d;
}

bool GameCourse::asksForRating(int64_t ratingsStatus, int64_t winsBefore) {
    return (ratingsStatus == RatingsStatusNotAsked && winsBefore > 1) ||
           (ratingsStatus == RatingsStatusRemindLater && winsBefore > 6);
}
