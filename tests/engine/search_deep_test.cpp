// Full-depth searches (level 8) over the standard test positions: every answer is a legal move,
// and the same search after a reset repeats exactly. Slow under the sanitizers, so run apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/RootSearch.h"
#include "engine/Search.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

TEST(DeepSearch, LevelEightAnswersLegallyAndRepeatsAfterAReset) {
    for (const char* fen : {START_FEN, KIWIPETE_FEN, POSITION3_FEN, POSITION4_FEN, POSITION5_FEN, POSITION6_FEN}) {
        SCOPED_TRACE(fen);
        engine_reset_for_tests();
        const int move = engine_best_move(fen, 8);
        const uint64_t nodes = search_nodes + quiescence_nodes;
        const std::string text = engine_result_text();
        PositionPtr pos = read_position(fen);
        const auto legal = legal_moves(pos.get());
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end());
        EXPECT_EQ(text.substr(0, 3), " 7:") << text;

        engine_reset_for_tests();
        EXPECT_EQ(engine_best_move(fen, 8), move);
        EXPECT_EQ(search_nodes + quiescence_nodes, nodes);
        EXPECT_EQ(engine_result_text(), text);
    }
}

TEST(DeepSearch, KnightForkAtLevelEight) {
    const char* fen = "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1";
    engine_reset_for_tests();
    PositionPtr pos = read_position(fen);
    EXPECT_EQ(engine_best_move(fen, 8), parse_san_move(pos.get(), "Nc7+"));
}

}  // namespace
