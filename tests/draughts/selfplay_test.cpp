// A whole game between two draughts computers, each move on its own thread as in play, with a
// seeded random source and virtual time. It must end with a result, and its history must replay
// move by move through a fresh judge to the same final position.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/CheckersAutoPlayer.h"
#include "core/CheckersGameHistory.h"
#include "platform/foundation/Thread.h"
#include "tests/draughts/DraughtsTestSupport.h"

using namespace draughtstest;

namespace {

class SelfPlayTest : public DraughtsTest {};

TEST_F(SelfPlayTest, SeededComputerGameEndsWithAResultThatReplays) {
    uint32_t state = 12345;
    platform::Random::setHook([state]() mutable {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 1) & 0x7fffffff);
    });
    const auto board = ClassicCheckersBoardData::create();
    const std::string start = board->SaveToString();
    auto white = CheckersAutoPlayer::create(std::make_shared<RChAutoPlayerBrain>(2));
    auto black = CheckersAutoPlayer::create(std::make_shared<RChAutoPlayerBrain>(2));
    auto judge = RChGameJudge::create(board, white, black);
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    ASSERT_TRUE(platform::waitForThreads(300));

    EXPECT_EQ(judge->Status(), StatusOver);
    const int result = judge->Result();
    EXPECT_TRUE(result == ResultWhiteWon || result == ResultBlackWon || result == ResultDraw) << result;
    const auto records = judge->History()->Moves();
    ASSERT_FALSE(records.empty());

    BrainGame replay(ClassicCheckersBoardData::createWithDataString(start), 0);
    for (const auto& record : records)
        ASSERT_TRUE(replay.judge->PerformMoveFrom(record->FromPos(), record->ToPos())) << record->ToString();
    EXPECT_EQ(replay.board->SaveToString(), board->SaveToString());
    EXPECT_EQ(replay.judge->Status(), StatusOver);
    EXPECT_EQ(replay.judge->Result(), result);
}

}  // namespace
