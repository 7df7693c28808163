// Entry points: answers from FEN text, and queries running side by side on several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// The vector starts with one entry and ends with exactly 20, so engine_legal_moves replaces its
// contents. The first move a2-a3 and the last g1-h3 pin the generation order.
TEST(EngineQueries, LegalMovesAndCheck) {
    std::vector<int> moves{42};
    engine_legal_moves(moves, START_FEN);
    ASSERT_EQ(moves.size(), 20u);
    EXPECT_EQ(moves.front(), make_move_word(A2, A3));
    EXPECT_EQ(moves.back(), make_move_word(G1, H3));
    engine_legal_moves(moves, KIWIPETE_FEN);
    EXPECT_EQ(moves.size(), 48u);

    EXPECT_EQ(engine_is_check(START_FEN), 0);
    // Either king counts, whoever is to move.
    EXPECT_EQ(engine_is_check("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"), 1);
    // With black to move it still reports check, because the white king on e1 is attacked by the
    // rook on e2.
    EXPECT_EQ(engine_is_check("4k3/8/8/8/8/8/4r3/4K3 b - - 0 1"), 1);
    EXPECT_EQ(engine_is_check("4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1"), 1);
}

TEST(EngineQueries, ConcurrentQueriesAgree) {
    engine_init();
    std::vector<int> expected_kiwi, expected_pos4;
    engine_legal_moves(expected_kiwi, KIWIPETE_FEN);
    engine_legal_moves(expected_pos4, POSITION4_FEN);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The parity of (i + t) alternates the two FENs, so several threads parse the same text at
        // the same moment. Answers are compared with those computed before any thread started.
        threads.emplace_back([&, t] {
            std::vector<int> moves;
            for (int i = 0; i < 300; ++i) {
                const bool kiwi = (i + t) % 2 == 0;
                engine_legal_moves(moves, kiwi ? KIWIPETE_FEN : POSITION4_FEN);
                if (moves != (kiwi ? expected_kiwi : expected_pos4)) ++mismatches;
                if (engine_is_check(POSITION4_FEN) != 1) ++mismatches;
            }
        });
    }
    // All threads are joined before the atomic counter is read.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
