// The root search behind engine_best_move: iterations, forced and final positions, result texts,
// objective tactics, and the reset that makes a search repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/HashTables.h"
#include "engine/RootSearch.h"
#include "engine/Search.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

EngineMove san_move(const char* fen, const char* san) {
    PositionPtr pos = read_position(fen);
    return parse_san_move(pos.get(), san);
}

class RootSearch : public ::testing::Test {
protected:
    void SetUp() override { engine_reset_for_tests(); }
    void TearDown() override { set_engine_clock_source(nullptr); }
};

TEST_F(RootSearch, SingleLegalMoveIsReturnedWithoutSearching) {
    // Kxb2 is White's only move.
    const char* fen = "k7/8/8/8/8/8/1q6/K7 w - - 0 1";
    search_nodes = 12345;
    EXPECT_EQ(engine_best_move(fen, 8), san_move(fen, "Kxb2"));
    EXPECT_EQ(engine_result_text(), "forced move");
    EXPECT_EQ(tt_generation, 0);
    EXPECT_EQ(search_nodes, 12345u);
}

TEST_F(RootSearch, MatedAndStalematedRootsAnswerNoMove) {
    const char* start = START_FEN;
    const int earlier = engine_best_move(start, 2);
    ASSERT_NE(earlier, 0);

    EXPECT_EQ(engine_best_move("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 4), 0);
    EXPECT_EQ(engine_result_text(), "mate");
    EXPECT_EQ(engine_best_move("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4), 0);
    EXPECT_EQ(engine_result_text(), "stalemate");
    // The last found move is kept, but never handed out for a position without moves.
    EXPECT_EQ(best_move_result, earlier);
}

TEST_F(RootSearch, UnreadableTextAnswersNoMove) {
    EXPECT_EQ(engine_best_move("this is no position", 4), 0);
    EXPECT_EQ(engine_best_move("", 4), 0);
}

TEST_F(RootSearch, DepthCountsIterations) {
    // Depth d runs the iterations 1 to d - 1; the result line starts with the last one.
    ASSERT_NE(engine_best_move(START_FEN, 2), 0);
    EXPECT_EQ(engine_result_text().substr(0, 4), " 1: ") << engine_result_text();
    ASSERT_NE(engine_best_move(START_FEN, 5), 0);
    EXPECT_EQ(engine_result_text().substr(0, 4), " 4: ") << engine_result_text();
    // Depth 1 runs no iteration: the first legal move in generation order (a3).
    EXPECT_EQ(engine_best_move(START_FEN, 1), san_move(START_FEN, "a3"));
}

TEST_F(RootSearch, ResultTextNamesScoreAndPrincipalVariation) {
    ASSERT_NE(engine_best_move("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3), 0);
    EXPECT_EQ(engine_result_text(), " 2: (    +M1) 1. Ra8# ");
    ASSERT_NE(engine_best_move("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 3), 0);
    EXPECT_EQ(engine_result_text(), " 2: (    +M1) 1. .. Ra1# ");
}

TEST_F(RootSearch, MateInOneAtEveryLevel) {
    const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    const EngineMove mate = san_move(fen, "Ra8#");
    for (int level = 2; level <= 8; ++level) {
        engine_reset_for_tests();
        EXPECT_EQ(engine_best_move(fen, level), mate) << "level " << level;
    }
}

TEST_F(RootSearch, HangingQueenIsTakenAtLevelTwo) {
    const char* fen = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";
    EXPECT_EQ(engine_best_move(fen, 2), san_move(fen, "Rxd5"));
}

TEST_F(RootSearch, MateInTwoWithAQuietFirstMoveAtLevelEight) {
    // 1. Ra6 and mate next move whatever Black does.
    const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
    EXPECT_EQ(engine_best_move(fen, 8), san_move(fen, "Ra6"));
    EXPECT_NE(engine_result_text().find("+M2"), std::string::npos) << engine_result_text();
}

TEST_F(RootSearch, MateConfirmedByTwoIterationsEndsTheSearch) {
    // The mate in two shows from iteration 6; iteration 7 confirms it and the search stops there
    // instead of going on to iteration 11.
    const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
    EXPECT_EQ(engine_best_move(fen, 12), san_move(fen, "Ra6"));
    EXPECT_EQ(engine_result_text().substr(0, 12), " 7: (    +M2") << engine_result_text();
}

TEST_F(RootSearch, PromotionKindIsInTheMoveWord) {
    // The knight promotion forks king and queen.
    const char* fen = "8/1k1P1q2/8/8/8/8/8/7K w - - 0 1";
    EXPECT_EQ(engine_best_move(fen, 4), san_move(fen, "d8=N+"));
}

TEST_F(RootSearch, SameSearchAfterAResetGivesTheSameResult) {
    const char* fen = KIWIPETE_FEN;
    const int first = engine_best_move(fen, 5);
    const std::string first_text = engine_result_text();
    const uint64_t first_nodes = search_nodes + quiescence_nodes;
    // The kept table changes the next search of the same position...
    engine_best_move(fen, 5);
    const uint64_t warm_nodes = search_nodes + quiescence_nodes;
    EXPECT_NE(warm_nodes, first_nodes);
    // ...and the reset brings back the first one exactly.
    engine_reset_for_tests();
    EXPECT_EQ(engine_best_move(fen, 5), first);
    EXPECT_EQ(engine_result_text(), first_text);
    EXPECT_EQ(search_nodes + quiescence_nodes, first_nodes);
}

TEST_F(RootSearch, SearchCutShortByItsClockStillAnswersALegalMove) {
    // A clock that jumps a thousand seconds at every reading passes the hard limit at once.
    auto ticks = std::make_shared<int64_t>(0);
    set_engine_clock_source([ticks] { return *ticks += 100000; });
    const int move = engine_best_move(KIWIPETE_FEN, 8);
    set_engine_clock_source(nullptr);
    PositionPtr pos = read_position(KIWIPETE_FEN);
    const auto legal = legal_moves(pos.get());
    EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end());
    EXPECT_LT(search_nodes + quiescence_nodes, 5000u);
}

TEST_F(RootSearch, SimulatedClockCountsTheEnginesMoves) {
    // Nothing passes on the engine's clock: each move only counts down the moves to go, and the
    // control's time is added when they run out.
    for (int i = 0; i < 60; ++i) ASSERT_NE(engine_best_move(START_FEN, 1), 0);
    EXPECT_EQ(engine_clock.moves_to_go[WHITE], 60);
    EXPECT_EQ(engine_clock.time_left[WHITE], 600);
    EXPECT_EQ(engine_clock.moves_to_go[BLACK], 60);
    double target = 0, maximum = 0;
    PositionPtr pos = read_position(START_FEN);
    allocate_time(pos.get(), &target, &maximum);
    EXPECT_NEAR(target, 8.125, 1e-9);  // 1.625 x 300 / 60, the smaller of the two
    EXPECT_NEAR(maximum, 32.5, 1e-9);
}

}  // namespace
