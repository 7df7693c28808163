#include <gtest/gtest.h>

#include <limits>

#include "core/BoardTypes.h"
#include "core/CheckersGameJudge.h"
#include "services/Durations.h"
#include "services/GameState.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kCurrent = 7;  // what the screen holds before the record is read; no valid stored value

struct IntRow {
    std::optional<int64_t> stored;
    int expected;
};

// The game mode, the colours and the first player are 1 or 2 (a mode of 3, a game across two
// devices, goes on as two players on one); anything else is the first choice, and a missing value
// keeps what the screen has.
TEST(GameStateRestoreTest, ChoicesComeBackInsideTheirSets) {
    const IntRow modes[] = {
        {std::nullopt, kCurrent},
        {GameModeComputer, GameModeComputer},
        {GameModeTwoPlayers, GameModeTwoPlayers},
        {GameModeRemote, GameModeTwoPlayers},
        {0, GameModeComputer},
        {4, GameModeComputer},
        {-1, GameModeComputer},
        {int64_t{1} << 32 | GameModeTwoPlayers, GameModeComputer},  // not cut to its low bits
        {std::numeric_limits<int64_t>::min(), GameModeComputer},
    };
    for (const auto& row : modes) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        GameStateValues v;
        v.gameMode = row.stored;
        EXPECT_EQ(v.restoredGameMode(kCurrent), row.expected);
    }
    const IntRow oneOrTwo[] = {
        {std::nullopt, kCurrent},
        {1, 1},
        {2, 2},
        {0, 1},
        {3, 1},
        {-2, 1},
        {int64_t{1} << 32 | 2, 1},
        {std::numeric_limits<int64_t>::max(), 1},
    };
    for (const auto& row : oneOrTwo) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        GameStateValues v;
        v.player1Color = row.stored;
        v.startPlayer = row.stored;
        EXPECT_EQ(v.restoredPlayer1Color(kCurrent), row.expected);
        EXPECT_EQ(v.restoredStartPlayer(kCurrent), row.expected);
    }
}

TEST(GameStateRestoreTest, DifficultyIsKeptWithinAThousandEitherWay) {
    const IntRow rows[] = {
        {std::nullopt, kCurrent},
        {0, 0},
        {8, 8},
        {-5, -5},
        {1000, 1000},
        {1001, 1000},
        {-1001, -1000},
        {int64_t{1} << 40, 1000},
        {std::numeric_limits<int64_t>::min(), -1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        GameStateValues v;
        v.difficulty = row.stored;
        EXPECT_EQ(v.restoredDifficulty(kCurrent), row.expected);
    }
}

// Each clock reads 0 when missing, not a number, infinite or negative, and at most the longest
// clock its text can show; days of play come back as they were. Whether a game clock is restored at all asks only that one was stored and is not zero.
TEST(GameStateRestoreTest, ClocksComeBackWithinZeroAndTheLongestClock) {
    struct Row {
        std::optional<double> stored;
        double expected;
        bool hasGameClock;
    };
    const Row rows[] = {
        {std::nullopt, 0, false},
        {0.0, 0, false},
        {-0.0, 0, false},
        {42.5, 42.5, true},
        {100 * 3600.0 + 1, 100 * 3600.0 + 1, true},
        {5 * 86400.0, 5 * 86400.0, true},
        {400 * 86400.0, 400 * 86400.0, true},
        {kLongestGameDuration, kLongestGameDuration, true},
        {kLongestGameDuration + 1, kLongestGameDuration, true},
        {1e18, kLongestGameDuration, true},
        {1e300, kLongestGameDuration, true},
        {std::numeric_limits<double>::max(), kLongestGameDuration, true},
        {kInf, 0, true},
        {-kInf, 0, true},
        {kNaN, 0, true},
        {-3, 0, true},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        GameStateValues v;
        v.initialDuration = row.stored;
        v.initialDuration1 = row.stored;
        v.initialDuration2 = 30.0;  // each clock is read on its own
        const RestoredClocks clocks = v.restoredClocks();
        EXPECT_EQ(clocks.game, row.expected);
        EXPECT_EQ(clocks.first, row.expected);
        EXPECT_EQ(clocks.second, 30.0);
        EXPECT_EQ(v.hasGameClock(), row.hasGameClock);

        v.initialDuration = 30.0, v.initialDuration2 = row.stored;
        EXPECT_EQ(v.restoredClocks().second, row.expected);
    }
}

TEST(GameStateRestoreTest, FlagsReadOnlyTheirOwnCodes) {
    struct Row {
        std::optional<int64_t> difficultyMode, state, result;
        std::optional<bool> ended;
        bool autoDifficulty, drawn, gameEnded;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false},
        {kStoredDifficultyAuto, kStoredStateOver, kStoredResultDraw, true, true, true, true},
        {kStoredDifficultyFixed, kStoredStateOver, kStoredResultWhiteWon, false, false, false, false},
        {3, kStoredStatePlaying, kStoredResultDraw, std::nullopt, false, false, false},
        {0, kStoredStateOver, std::nullopt, true, false, false, true},
        {-2, std::nullopt, kStoredResultDraw, false, false, false, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        GameStateValues v;
        v.difficultyMode = row.difficultyMode, v.gameState = row.state, v.gameResult = row.result;
        v.gameStartedAndEnded = row.ended;
        EXPECT_EQ(v.restoredAutoDifficulty(), row.autoDifficulty);
        EXPECT_EQ(v.storedAsDrawn(), row.drawn);
        EXPECT_EQ(v.restoredGameEnded(), row.gameEnded);
    }
}

// The judge's status and result codes become the record's own; a result the judge has announced
// is stored as over once the screen has shown the game's end, never before.
TEST(GameStateStoreTest, TheJudgesCodesBecomeTheRecordsCodes) {
    struct Row {
        int status, result;
        std::optional<bool> ended;
        int64_t state, storedResult;
    };
    const Row rows[] = {
        {StatusNotStarted, ResultNone, false, kStoredStateNotStarted, kStoredResultNone},
        {StatusPlaying, ResultNone, false, kStoredStatePlaying, kStoredResultNone},
        {StatusPlaying, ResultNone, true, kStoredStatePlaying, kStoredResultNone},
        {StatusOver, ResultDraw, true, kStoredStateOver, kStoredResultDraw},
        {StatusOver, ResultWhiteWon, false, kStoredStateOver, kStoredResultWhiteWon},
        {StatusOver, ResultBlackWon, true, kStoredStateOver, kStoredResultBlackWon},
        {StatusPlaying, ResultBlackWon, false, kStoredStatePlaying, kStoredResultBlackWon},
        {StatusPlaying, ResultBlackWon, true, kStoredStateOver, kStoredResultBlackWon},
        {StatusPlaying, ResultDraw, true, kStoredStateOver, kStoredResultDraw},
        {StatusNotStarted, ResultWhiteWon, true, kStoredStateNotStarted, kStoredResultWhiteWon},
        {2, 9, true, kStoredStateNotStarted, kStoredResultNone},  // codes the judge never uses
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        GameState record;
        JudgeSnapshot snapshot;
        snapshot.History = "W[e2>e4]";
        snapshot.Status = row.status, snapshot.Result = row.result;
        snapshot.Duration = 12.5, snapshot.Duration1 = 7.25, snapshot.Duration2 = 5.25;
        record.storeGame(&snapshot, row.ended);
        const GameStateValues v = record.values();
        EXPECT_EQ(v.gameState, row.state);
        EXPECT_EQ(v.gameResult, row.storedResult);
        EXPECT_EQ(v.gameStartedAndEnded, row.ended);
        EXPECT_EQ(v.moves, "W[e2>e4]");
        EXPECT_EQ(v.initialDuration, 12.5);
        EXPECT_EQ(v.initialDuration1, 7.25);
        EXPECT_EQ(v.initialDuration2, 5.25);
    }
}

// Without a reading of the judge, a stored game keeps its progress and a new record gets a game not
// yet begun; the settings the screen writes itself are left alone.
TEST(GameStateStoreTest, WithoutAReadingTheRecordKeepsWhatItHasAndFillsTheRest) {
    GameState fresh;
    fresh.setGameMode(2);
    fresh.storeGame(nullptr, std::nullopt);
    GameStateValues expected;
    expected.gameMode = 2, expected.gameStartedAndEnded = false, expected.gameState = kStoredStateNotStarted;
    expected.gameResult = kStoredResultNone, expected.moves = "";
    expected.initialDuration = 0.0, expected.initialDuration1 = 0.0, expected.initialDuration2 = 0.0;
    EXPECT_EQ(fresh.values(), expected);

    GameState stored;
    stored.setGameStartedAndEnded(true);
    stored.setGameState(kStoredStateOver);
    stored.setGameResult(kStoredResultDraw);
    stored.setMoves("W[e2>e4] B[e7>e5]");
    stored.setInitialDuration(100.0);
    stored.setInitialDuration1(40.0);
    stored.setInitialDuration2(60.0);
    const GameStateValues before = stored.values();
    stored.storeGame(nullptr, std::nullopt);
    EXPECT_EQ(stored.values(), before);

    // Known to be running again, with no judge to read: only the end flag changes.
    stored.storeGame(nullptr, false);
    GameStateValues after = before;
    after.gameStartedAndEnded = false;
    EXPECT_EQ(stored.values(), after);
}

// What a live save writes reads back as the same game.
TEST(GameStateStoreTest, AStoredGameReadsBackAsTheSameGame) {
    GameState record;
    JudgeSnapshot snapshot;
    snapshot.History = "W[e2>e4] B[e7>e5] W[a8=a8]";
    snapshot.Status = StatusOver, snapshot.Result = ResultDraw;
    snapshot.Duration = 90, snapshot.Duration1 = 50, snapshot.Duration2 = 40;
    record.storeGame(&snapshot, true);
    const GameStateValues v = record.values();
    EXPECT_TRUE(v.storedAsDrawn());
    EXPECT_TRUE(v.restoredGameEnded());
    EXPECT_TRUE(v.hasGameClock());
    const RestoredClocks clocks = v.restoredClocks();
    EXPECT_EQ(clocks.game, 90);
    EXPECT_EQ(clocks.first, 50);
    EXPECT_EQ(clocks.second, 40);
}

}  // namespace
