// Queries of the engine front are reentrant: games on different threads ask at the same time, each
// answer converted with the board it was asked about, while another thread swaps the kept board.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "chess/UCIEngine.h"

namespace {

TEST(UCIEngineThreads, ConcurrentQueriesAnswerForTheirOwnBoard) {
    constexpr int kRounds = 150;
    std::atomic<int> wrong{0};
    auto query = [&](bool swapped) {
        auto board = ChessBoardData::create();
        if (swapped) board->applyFen(kChessTurnedStartFen);
        board->setSwapped(swapped);
        const int side = swapped ? 1 : 0;  // white in both
        const int pawnRow = swapped ? 1 : 6;
        const int backRow = swapped ? 0 : 7;
        for (int i = 0; i < kRounds; ++i) {
            const auto moves = UCIEngine::getLegalMoves(board, side);
            if (moves.size() != 20u) ++wrong;
            for (const auto& m : moves)
                if (m->Data() != board || m->CheckerType() != side ||
                    (m->FromPos().VerPos != pawnRow && m->FromPos().VerPos != backRow))
                    ++wrong;
            if (UCIEngine::isCheck(board)) ++wrong;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(query, false);
    threads.emplace_back(query, true);
    threads.emplace_back([] {
        auto a = ChessBoardData::create();
        for (int i = 0; i < kRounds; ++i) {
            UCIEngine::setBoard(i % 2 ? a : nullptr);
            (void)UCIEngine::getLegalMoves(0);
            (void)UCIEngine::isCheck();
        }
        UCIEngine::setBoard(nullptr);
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
