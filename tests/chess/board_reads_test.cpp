// Who reads a game's squares outside its judge does so under the judge's lock, or not at all: the
// chess judge's set-up of a new game, a history applied record by record, and the computer's move.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "chess/ApplyMoveRecord.h"
#include "chess/ChessBrain.h"
#include "core/MoveRecord.h"
#include "engine/Engine.h"
#include "platform/foundation/Clock.h"
#include "tests/chess/ChessTestSupport.h"

using namespace chesstest;

namespace {

// A chess board that counts the reads of a piece's side made while its judge's lock is free.
// Setting a piece down and making a record on the board both read it (GetCheckerOrientation).
// The test runs on one thread, so a lock that another thread cannot take is held by this one.
class LockCheckingBoard : public ChessBoardData {
public:
    static std::shared_ptr<LockCheckingBoard> create() {
        auto board = std::make_shared<LockCheckingBoard>();
        board->InitializeData();
        return board;
    }
    int GetCheckerOrientation(int side) const override {
        if (judgeLock && !lockHeld()) ++unlockedReads;
        return ChessBoardData::GetCheckerOrientation(side);
    }

    std::recursive_mutex* judgeLock = nullptr;
    mutable std::atomic<int> unlockedReads{0};

private:
    bool lockHeld() const {
        return std::async(std::launch::async, [lock = judgeLock] {
                   if (!lock->try_lock()) return true;
                   lock->unlock();
                   return false;
               }).get();
    }
};

class WatchedJudge : public ChessGameJudge {
public:
    using ChessGameJudge::ChessGameJudge;
    using CheckersGameJudge::stateMutex;
};

// Two local players over a watched board; the first (side 0, white) begins.
struct WatchedGame {
    WatchedGame()
        : board(LockCheckingBoard::create()),
          first(std::make_shared<CheckersPlayer>()),
          judge(std::make_shared<WatchedJudge>(board, first, std::make_shared<CheckersPlayer>())) {
        judge->attachPlayers();
        board->judgeLock = &judge->stateMutex();
        judge->BeginGameWithFirstPlayerCheckerType(0, true, 0.0, 0.0, 0.0);
    }

    std::shared_ptr<LockCheckingBoard> board;
    std::shared_ptr<CheckersPlayer> first;
    std::shared_ptr<WatchedJudge> judge;
};

TEST(BoardReads, SetUpAndAppliedRecordsReadTheSquaresUnderTheJudgesLock) {
    platform::ScopedVirtualClock clock;
    WatchedGame game;
    EXPECT_EQ(game.board->unlockedReads, 0) << "setting the board up";
    // Replayed as a stored game is, up to a promotion that names its piece.
    for (const std::string& text :
         split("W[e2>e4] B[d7>d5] W[e4>e5] B[f7>f5] W[e5xf6] B[b8>c6] W[f6xg7] B[c8>e6] W[g7nh8]")) {
        const auto record = MoveRecord::parse(text);
        ASSERT_TRUE(record) << text;
        EXPECT_EQ(ApplyMoveRecord(*game.judge, *record, {}), nullptr) << text;
    }
    EXPECT_EQ(figureAt(*game.board, "h8")->FigureType(), FigureKnight);
    EXPECT_EQ(game.board->unlockedReads, 0) << "applying the records";
}

TEST(BoardReads, TheComputersMoveReadsTheSquaresUnderTheJudgesLockOrNotAtAll) {
    platform::ScopedVirtualClock clock;
    engine_reset_for_tests();
    // Level 1 asks the front about the board (its first move is a random one); level 2 searches.
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ChessBrain::resetLevelCounterForTests();
        WatchedGame game;
        ChessBrain brain(level);
        brain.setPlayer(game.first);
        brain.MakeMoveInternal();
        EXPECT_EQ(game.judge->History()->Count(), 1u);
        EXPECT_EQ(game.board->unlockedReads, 0);
    }
}

}  // namespace
