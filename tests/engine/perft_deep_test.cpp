// Deeper perft counts (slow; left out of the default test run).
#include <gtest/gtest.h>

#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// Each entry is a label, a FEN, a depth and the expected leaf count at that depth, checked by
// perft_of.
const PerftCase deep_cases[] = {
    {"start d5", START_FEN, 5, 4865609},
    {"kiwipete d4", KIWIPETE_FEN, 4, 4085603},
    {"position3 d5", POSITION3_FEN, 5, 674624},
    {"position3 d6", POSITION3_FEN, 6, 11030083},
    {"position4 d4", POSITION4_FEN, 4, 422333},
    {"position4 d5", POSITION4_FEN, 5, 15833292},
    {"position5 d4", POSITION5_FEN, 4, 2103487},
    {"position6 d4", POSITION6_FEN, 4, 3894594},
};

// EXPECT rather than ASSERT, so every depth runs and each failure names its case.
TEST(PerftDeep, KnownCounts) {
    for (const PerftCase& c : deep_cases) EXPECT_EQ(perft_of(c.fen, c.depth), c.nodes) << c.name;
}

}  // namespace
