/*
 * Translates the judge's status and result codes into the record's own codes and brings stored
 * values back inside their sets for play. storeGame sends each attribute through storeOr and set,
 * so a change is noted only when a value actually differs. The restored readers only read. Each of
 * them treats a missing value and a value outside its set differently.
 */
#include "services/GameState.h"

#include <algorithm>

#include "core/BoardTypes.h"
#include "core/CheckersGameJudge.h"
#include "services/Durations.h"

namespace {

int64_t storedState(int status) {
    // Any status other than playing or over, including not started, is stored as not started.
    switch (status) {
        case StatusPlaying:
            return kStoredStatePlaying;
        case StatusOver:
            return kStoredStateOver;
        default:
            return kStoredStateNotStarted;
    }
}

int64_t storedResult(int result) {
    // Any result code the switch does not list is stored as no result.
    switch (result) {
        case ResultDraw:
            return kStoredResultDraw;
        case ResultWhiteWon:
            return kStoredResultWhiteWon;
        case ResultBlackWon:
            return kStoredResultBlackWon;
        default:
            return kStoredResultNone;
    }
}

// Player numbers and colour numbers are 1 or 2; anything else is the first.
int oneOrTwo(std::optional<int64_t> v, int current) {
    // A missing value keeps the screen's value, but a present value outside 1 or 2 gives 1, not
    // `current`. For example, a stored 3 reads as 1.
    if (!v) return current;
    return *v == 1 || *v == 2 ? static_cast<int>(*v) : 1;
}

}  // namespace

int GameStateValues::restoredGameMode(int current) const {
    if (!gameMode) return current;
    if (*gameMode == GameModeRemote) return GameModeTwoPlayers;  // never written; played on one device
    // Any other stored mode, such as 7, falls back to playing against the computer.
    return *gameMode == GameModeComputer || *gameMode == GameModeTwoPlayers ? static_cast<int>(*gameMode)
                                                                            : GameModeComputer;
}

int GameStateValues::restoredPlayer1Color(int current) const {
    return oneOrTwo(player1Color, current);
}

int GameStateValues::restoredStartPlayer(int current) const {
    return oneOrTwo(startPlayer, current);
}

int GameStateValues::restoredDifficulty(int current) const {
    // The clamp runs before the cast, so a huge stored 64-bit number cannot overflow int. For
    // example, 5000 reads as 1000.
    return difficulty ? static_cast<int>(std::clamp<int64_t>(*difficulty, -1000, 1000)) : current;
}

bool GameStateValues::restoredAutoDifficulty() const {
    // A missing mode, or any value other than auto, reads as fixed.
    return difficultyMode.value_or(kStoredDifficultyFixed) == kStoredDifficultyAuto;
}

bool GameStateValues::restoredGameEnded() const {
    return gameStartedAndEnded.value_or(false);
}

bool GameStateValues::storedAsDrawn() const {
    return gameState == kStoredStateOver && gameResult == kStoredResultDraw;
}

bool GameStateValues::hasGameClock() const {
    // A negative or not-a-number value also passes this test, because it differs from 0;
    // restoredClocks then reads such a clock as 0.
    return initialDuration && *initialDuration != 0.0;
}

RestoredClocks GameStateValues::restoredClocks() const {
    return {clampedGameDuration(initialDuration), clampedGameDuration(initialDuration1),
            clampedGameDuration(initialDuration2)};
}

void GameState::storeGame(const JudgeSnapshot* snapshot, std::optional<bool> gameEnded) {
    std::optional<int64_t> state, result;
    std::optional<std::string> history;
    std::optional<double> duration, duration1, duration2;
    if (snapshot) {
        int status = snapshot->Status;
        // Only a known end with a result turns a playing status into over. An absent or false
        // gameEnded keeps the judge's status.
        if (gameEnded.value_or(false) && status == StatusPlaying && snapshot->Result != ResultNone)
            status = StatusOver;
        state = storedState(status);
        result = storedResult(snapshot->Result);
        history = snapshot->History;
        // The clocks are stored as the judge gives them; bounding happens only on the way back, in
        // restoredClocks.
        duration = snapshot->Duration, duration1 = snapshot->Duration1, duration2 = snapshot->Duration2;
    }
    // With a null snapshot, every absent value keeps what is stored; a fallback is written only
    // where nothing was stored yet.
    storeOr(&GameStateValues::gameStartedAndEnded, gameEnded, std::optional<bool>(false));
    storeOr(&GameStateValues::gameState, state, std::optional<int64_t>(kStoredStateNotStarted));
    storeOr(&GameStateValues::gameResult, result, std::optional<int64_t>(kStoredResultNone));
    storeOr(&GameStateValues::moves, history, std::optional<std::string>(std::string()));
    storeOr(&GameStateValues::initialDuration, duration, std::optional<double>(0.0));
    storeOr(&GameStateValues::initialDuration1, duration1, std::optional<double>(0.0));
    storeOr(&GameStateValues::initialDuration2, duration2, std::optional<double>(0.0));
}
