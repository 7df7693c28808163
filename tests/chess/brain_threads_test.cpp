// A new game started while the computer still thinks for the old one: both searches run to their
// end one after the other, each answer is converted with its own game's board, and the rules'
// queries of the new game never wait for the search.
#include <gtest/gtest.h>

#include <memory>

#include "chess/ChessBrain.h"
#include "chess/ChessGameJudge.h"
#include "core/CheckersAutoPlayer.h"
#include "core/CheckersGameHistory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Thread.h"
#include "tests/chess/ChessTestSupport.h"

using namespace chesstest;

namespace {

struct ComputerGame {
    ComputerGame(bool computerBegins, int level)
        : board(ChessBoardData::create()),
          local(std::make_shared<CheckersPlayer>()),
          computer(CheckersAutoPlayer::create(std::make_shared<ChessBrain>(level))),
          judge(ChessGameJudge::create(board, local, computer)) {
        judge->BeginGameWithFirstPlayerCheckerType(0, !computerBegins, 0.0);
    }
    std::string history() const { return judge->History()->ToString(); }

    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersPlayer> local;
    std::shared_ptr<CheckersAutoPlayer> computer;
    std::shared_ptr<ChessGameJudge> judge;
};

TEST(ChessBrainThreads, NewGameWhileTheComputerThinks) {
    platform::ScopedVirtualClock clock;
    for (int round = 0; round < 2; ++round) {
        // The old game: the computer begins on the turned board and starts thinking at once.
        auto oldGame = std::make_unique<ComputerGame>(true, 7);
        // The new game: the local player moves (its legal moves come from the engine while the old
        // search runs), then its computer thinks as well.
        ComputerGame newGame(false, 4);
        ASSERT_TRUE(newGame.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        // The screen lets go of the old game; its search keeps it alive.
        const auto keptOldJudge = oldGame->judge;
        oldGame.reset();

        ASSERT_TRUE(platform::waitForThreads(120.0));
        const auto oldHistory = split(keptOldJudge->History()->ToString());
        ASSERT_EQ(oldHistory.size(), 1u) << keptOldJudge->History()->ToString();
        EXPECT_EQ(oldHistory[0][0], 'B');  // the computer's side on the turned board
        const auto newHistory = split(newGame.history());
        ASSERT_EQ(newHistory.size(), 2u) << newGame.history();
        EXPECT_EQ(newHistory[1][0], 'B');
        // Both games go on with the moves of their own boards.
        for (const auto& judge : {keptOldJudge, std::static_pointer_cast<ChessGameJudge>(newGame.judge)}) {
            const auto board = std::dynamic_pointer_cast<ChessBoardData>(judge->data());
            const size_t legal = UCIEngine::getLegalMoves(board, judge->TurnCheckerType()).size();
            EXPECT_GT(legal, 0u);
            EXPECT_EQ(judge->PossibleMoves()->size(), legal);
        }
    }
}

}  // namespace
