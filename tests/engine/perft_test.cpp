// Leaf counts of the well-known perft positions at depths that stay quick under the sanitizers.
#include <gtest/gtest.h>

#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// Each depth-1 count equals the number of legal moves in the position, for example 20 from the
// start. Deeper counts multiply through every reply, so a single wrong move at any ply changes the
// total.
const PerftCase perft_cases[] = {
    {"start d1", START_FEN, 1, 20},
    {"start d2", START_FEN, 2, 400},
    {"start d3", START_FEN, 3, 8902},
    {"start d4", START_FEN, 4, 197281},
    {"kiwipete d1", KIWIPETE_FEN, 1, 48},
    {"kiwipete d2", KIWIPETE_FEN, 2, 2039},
    {"kiwipete d3", KIWIPETE_FEN, 3, 97862},
    {"position3 d1", POSITION3_FEN, 1, 14},
    {"position3 d2", POSITION3_FEN, 2, 191},
    {"position3 d3", POSITION3_FEN, 3, 2812},
    {"position3 d4", POSITION3_FEN, 4, 43238},
    {"position4 d1", POSITION4_FEN, 1, 6},
    {"position4 d2", POSITION4_FEN, 2, 264},
    {"position4 d3", POSITION4_FEN, 3, 9467},
    {"position5 d1", POSITION5_FEN, 1, 44},
    {"position5 d2", POSITION5_FEN, 2, 1486},
    {"position5 d3", POSITION5_FEN, 3, 62379},
    {"position6 d1", POSITION6_FEN, 1, 46},
    {"position6 d2", POSITION6_FEN, 2, 2079},
    {"position6 d3", POSITION6_FEN, 3, 89890},
};

// Every case runs, even after a failure, and the label shows which position and depth failed.
TEST(Perft, KnownCounts) {
    for (const PerftCase& c : perft_cases) EXPECT_EQ(perft_of(c.fen, c.depth), c.nodes) << c.name;
}

}  // namespace
