#pragma once
// The stored game: one record of 14 attributes, each absent until first written. Setters note a
// change only when the value really changes, so an unchanged game saves nothing. Thread-safe.
//
// The record also owns the translation between a game in play and its stored form: the judge's
// status and result codes become the record's own codes on the way in (storeGame), and on the way
// back every stored value, which is outside input, is brought inside its set (the restored...
// readers of GameStateValues) before the game screen uses it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct JudgeSnapshot;

// The record's codes for a game's state and result; the judge counts differently.
inline constexpr int64_t kStoredStateNotStarted = 1;
inline constexpr int64_t kStoredStatePlaying = 2;
inline constexpr int64_t kStoredStateOver = 3;

inline constexpr int64_t kStoredResultNone = 1;
inline constexpr int64_t kStoredResultDraw = 2;
inline constexpr int64_t kStoredResultWhiteWon = 3;
inline constexpr int64_t kStoredResultBlackWon = 4;

// How the computer's strength is chosen: fixed by the player, or adjusted by the game.
inline constexpr int64_t kStoredDifficultyFixed = 1;
inline constexpr int64_t kStoredDifficultyAuto = 2;

// The three clocks of a restored game, in seconds, each within 0 and the longest a clock reads.
struct RestoredClocks {
    double game = 0;
    double first = 0;
    double second = 0;
};

struct GameStateValues {
    std::optional<int64_t> gameMode;
    std::optional<double> snapshotDate;  // seconds since 1970-01-01 UTC
    std::optional<int64_t> player1Color;
    std::optional<int64_t> startPlayer;
    std::optional<bool> gameStartedAndEnded;
    std::optional<std::string> moves;
    std::optional<int64_t> difficulty;
    std::optional<int64_t> difficultyMode;
    std::optional<int64_t> turnPlayer;
    std::optional<int64_t> gameState;
    std::optional<int64_t> gameResult;
    std::optional<double> initialDuration;
    std::optional<double> initialDuration1;
    std::optional<double> initialDuration2;

    bool operator==(const GameStateValues&) const = default;

    // Read back for play. A value outside its set falls back to the game's default; a missing one
    // reads as `current`, the value the game screen already has.
    int restoredGameMode(int current) const;  // a two-device game goes on as two players on this one
    int restoredPlayer1Color(int current) const;
    int restoredStartPlayer(int current) const;
    int restoredDifficulty(int current) const;  // kept within +-1000; the game's own bounds come later
    bool restoredAutoDifficulty() const;
    bool restoredGameEnded() const;
    // Stored as over in a draw: the replayed game declares the draw again.
    bool storedAsDrawn() const;
    // A game clock was stored and had run (any value but missing or zero).
    bool hasGameClock() const;
    RestoredClocks restoredClocks() const;
};

class GameState {
public:
    std::optional<int64_t> gameMode() const { return get(&GameStateValues::gameMode); }
    std::optional<double> snapshotDate() const { return get(&GameStateValues::snapshotDate); }
    std::optional<int64_t> player1Color() const { return get(&GameStateValues::player1Color); }
    std::optional<int64_t> startPlayer() const { return get(&GameStateValues::startPlayer); }
    std::optional<bool> gameStartedAndEnded() const { return get(&GameStateValues::gameStartedAndEnded); }
    std::optional<std::string> moves() const { return get(&GameStateValues::moves); }
    std::optional<int64_t> difficulty() const { return get(&GameStateValues::difficulty); }
    std::optional<int64_t> difficultyMode() const { return get(&GameStateValues::difficultyMode); }
    std::optional<int64_t> turnPlayer() const { return get(&GameStateValues::turnPlayer); }
    std::optional<int64_t> gameState() const { return get(&GameStateValues::gameState); }
    std::optional<int64_t> gameResult() const { return get(&GameStateValues::gameResult); }
    std::optional<double> initialDuration() const { return get(&GameStateValues::initialDuration); }
    std::optional<double> initialDuration1() const { return get(&GameStateValues::initialDuration1); }
    std::optional<double> initialDuration2() const { return get(&GameStateValues::initialDuration2); }

    void setGameMode(std::optional<int64_t> v) { set(&GameStateValues::gameMode, v); }
    void setSnapshotDate(std::optional<double> v) { set(&GameStateValues::snapshotDate, v); }
    void setPlayer1Color(std::optional<int64_t> v) { set(&GameStateValues::player1Color, v); }
    void setStartPlayer(std::optional<int64_t> v) { set(&GameStateValues::startPlayer, v); }
    void setGameStartedAndEnded(std::optional<bool> v) { set(&GameStateValues::gameStartedAndEnded, v); }
    void setMoves(std::optional<std::string> v) { set(&GameStateValues::moves, std::move(v)); }
    void setDifficulty(std::optional<int64_t> v) { set(&GameStateValues::difficulty, v); }
    void setDifficultyMode(std::optional<int64_t> v) { set(&GameStateValues::difficultyMode, v); }
    void setTurnPlayer(std::optional<int64_t> v) { set(&GameStateValues::turnPlayer, v); }
    void setGameState(std::optional<int64_t> v) { set(&GameStateValues::gameState, v); }
    void setGameResult(std::optional<int64_t> v) { set(&GameStateValues::gameResult, v); }
    void setInitialDuration(std::optional<double> v) { set(&GameStateValues::initialDuration, v); }
    void setInitialDuration1(std::optional<double> v) { set(&GameStateValues::initialDuration1, v); }
    void setInitialDuration2(std::optional<double> v) { set(&GameStateValues::initialDuration2, v); }

    // Writes a game's progress. `snapshot` is the judge's reading, null when there is no running
    // game to read; `gameEnded` whether the screen has shown the game's end, absent when it is not
    // known. What is absent leaves its attributes as they are, and attributes never written get
    // the values of a game not yet begun. A result the judge announced but has not yet marked
    // over is stored as over once its end is shown.
    void storeGame(const JudgeSnapshot* snapshot, std::optional<bool> gameEnded);

    // All attributes at once, read under the record's lock.
    GameStateValues values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    bool hasChanges() const {
        std::lock_guard lock(mutex_);
        return changed_;
    }

private:
    friend class DataManager;

    template <typename T>
    T get(T GameStateValues::*field) const {
        std::lock_guard lock(mutex_);
        return values_.*field;
    }
    template <typename T>
    void set(T GameStateValues::*field, T value) {
        std::lock_guard lock(mutex_);
        if (values_.*field == value) return;
        values_.*field = std::move(value);
        changed_ = true;
    }
    // Overwrites with `value` when there is one, else writes `fallback` where nothing is stored.
    template <typename T>
    void storeOr(T GameStateValues::*field, const T& value, T fallback) {
        if (value)
            set(field, value);
        else if (!get(field))
            set(field, std::move(fallback));
    }

    mutable std::mutex mutex_;
    GameStateValues values_;
    std::optional<int64_t> rowId_;  // none until the record first reaches the file
    bool changed_ = true;           // a new record is a change until it is saved
};
