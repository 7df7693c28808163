/*
 * Two computer players play a whole game on background threads while the test thread keeps taking
 * snapshots of the judge and reading its possible moves and current player. Half-way through, the
 * test drops the delegate. After the threads finish, it checks that the game ended in a draw with
 * 48 records. CountingDelegate counts move and game-end callbacks in atomics, because those
 * callbacks arrive on the players' threads while the test thread may read the counts.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/CheckersAutoPlayer.h"
#include "core/CheckersGameHistory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Thread.h"
#include "tests/core/ScriptedGame.h"

namespace {

// Both counters are atomic because the callbacks run on the computer threads, not on the test
// thread.
class CountingDelegate : public CheckersGameJudgeDelegate {
public:
    void MovePerformedDelegate(const std::shared_ptr<CheckerMove>&, const std::shared_ptr<CheckersGameHistory>&,
                               const std::shared_ptr<CheckersPlayer>&) override {
        ++performed;
    }
    void BoardGameEndDelegate(int) override { ++ended; }
    std::atomic<int> performed{0};
    std::atomic<int> ended{0};
};

// Two computer players play a whole game on their own threads while this thread reads the judge
// the way the game screen does for saving, and detaches the delegate half-way.
TEST(JudgeThreads, ComputerMovesWhileAnotherThreadReadsTheSnapshot) {
    platform::ScopedVirtualClock clock;
    auto board = TestBoard::create();
    // Four side-0 pieces on row 6 and four side-1 pieces on row 1; with drawWhenStuck set, the end
    // checks below expect a draw.
    for (int x = 0; x < 4; ++x) board->put(x, 6, 0);
    for (int x = 4; x < 8; ++x) board->put(x, 1, 1);
    auto rules = std::make_shared<ScriptedRules>(board);
    rules->drawWhenStuck = true;
    auto firstBrain = std::make_shared<FirstStepBrain>();
    auto secondBrain = std::make_shared<FirstStepBrain>();
    // A zero minimum move time keeps each brain from waiting out the default pause before it
    // moves.
    firstBrain->setMinMakeMoveTime(0);
    secondBrain->setMinMakeMoveTime(0);
    auto judge = CheckersGameJudge::create(board, rules, CheckersAutoPlayer::create(firstBrain),
                                           CheckersAutoPlayer::create(secondBrain));
    CountingDelegate delegate;
    judge->setAllDelegates(&delegate);

    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    size_t longest = 0;
    bool detached = false;
    // The million-read cap only bounds the loop; normally it ends at the break on StatusOver.
    for (int reads = 0; reads < 1000000; ++reads) {
        const JudgeSnapshot snapshot = judge->Snapshot();
        longest = std::max(longest, snapshot.History.size());
        EXPECT_GE(snapshot.Duration, 0);
        (void)judge->PossibleMoves();
        (void)judge->CurrentPlayer();
        // The snapshot history is the joined move text, 9 characters per move including its space,
        // so 24 * 9 = 216 detaches the delegate after about 24 of the game's 48 moves.
        if (!detached && snapshot.History.size() > 24 * 9) {
            judge->setAllDelegates(nullptr);
            detached = true;
        }
        if (snapshot.Status == StatusOver) break;
    }
    // Waits for both computer threads so that the final snapshot sees the finished game.
    ASSERT_TRUE(platform::waitForThreads());

    const JudgeSnapshot end = judge->Snapshot();
    EXPECT_EQ(end.Status, StatusOver);
    EXPECT_EQ(end.Result, ResultDraw);
    EXPECT_EQ(judge->History()->Count(), 48u);
    // 48 records of 8 characters joined by 47 single spaces give 48 * 9 - 1 = 431 characters.
    EXPECT_EQ(end.History.size(), 48u * 9 - 1);
    EXPECT_GT(delegate.performed.load(), 0);
    // At most 48 because the delegate hears only the moves made before it was detached, and at
    // least one because it was attached from the start.
    EXPECT_LE(delegate.performed.load(), 48);
    // Clears the pointer before the local delegate goes out of scope.
    judge->setAllDelegates(nullptr);
}

}  // namespace
