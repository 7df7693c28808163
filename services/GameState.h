#pragma once
// The stored game: one record of 14 attributes, each absent until first written. Setters note a
// change only when the value really changes, so an unchanged game saves nothing. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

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

    mutable std::mutex mutex_;
    GameStateValues values_;
    std::optional<int64_t> rowId_;  // none until the record first reaches the file
    bool changed_ = true;           // a new record is a change until it is saved
};
