// Golden searches: from a fresh engine state a position and a depth always give the same move, the
// same result line and the same node count. Any change to the search, the evaluation, the move
// ordering or the generators moves these figures; when such a change is meant, check its strength
// and speed with engine-bench and copy the new figures in.
#include <gtest/gtest.h>

#include "engine/RootSearch.h"
#include "engine/Search.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

struct Golden {
    const char* fen;
    const char* move;
    uint64_t nodes;
    const char* text;
};

// Depth 6: iterations 1 to 5.
const Golden kGolden[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nc3", 5317u, " 5: ( +0.272) 1. Nc3 Nf6 2. Nf3 Nc6 3. e4 "},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "Bxa6", 45531u, " 5: ( +0.608) 1. Bxa6 hxg2 2. Qxg2 bxc3 3. Bxc3 "},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "Rc4", 7302u, " 5: ( -0.048) 1. Rc4 Rh7 2. e3 Kg3 3. exf4 "},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", "Nd5", 15602u, " 5: ( +0.592) 1. Nd5 Qd8 2. Bxf6 gxf6 3. Rad1 "},
    {"r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 w - - 0 13", "a4", 35506u, " 5: ( +0.992) 1. a4 Bd7 2. axb5 Bxb5 3. Nb3 "},
    // A later root move fails high with a quiet move; it is a root killer before its re-search.
    {"r4rk1/1pp1qppp/p1np1n2/4pb2/2B1P3/P2P1N2/NPPBQbPP/R4R1K b - - 0 1", "Bxe4", 39525u,
     " 5: ( -0.896) 1. .. Bxe4 2. Rxf2 Bxf3 3. Rxf3 Rad8 "},
};

TEST(GoldenSearch, DepthSixFromAFreshState) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.fen);
        engine_reset_for_tests();
        const int move = engine_best_move(g.fen, 6);
        PositionPtr pos = read_position(g.fen);
        EXPECT_STREQ(format_san(pos.get(), move), g.move);
        EXPECT_EQ(search_nodes + quiescence_nodes, g.nodes);
        EXPECT_EQ(engine_result_text(), g.text);
    }
}

}  // namespace
