// Static exchange evaluation.
#include <gtest/gtest.h>

#include "engine/See.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

struct SeeCase {
    const char* fen;
    const char* san;
    int expected;
};

TEST(StaticExchangeEval, Exchanges) {
    const SeeCase cases[] = {
        // Pawn takes a knight defended by a pawn.
        {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - - 0 1", "dxe5", 300 - 100},
        // Queen takes a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "Qxd5", 100 - 900},
        // Rook takes an undefended rook.
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "Rxd5", 500},
        // The rook behind the first one joins after it has captured.
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "Rxd5", 100},
        // Without it the pawn is defended once too often.
        {"3rk3/8/8/3p4/8/8/3R4/4K3 w - - 0 1", "Rxd5", 100 - 500},
        // A bishop behind the capturing pawn backs it up.
        {"3rk3/8/8/8/3n4/2P5/1B6/4K3 w - - 0 1", "cxd4", 300},
        {"3rk3/8/8/8/3n4/2P5/8/4K3 w - - 0 1", "cxd4", 300 - 100},
        // A queen behind a bishop on the diagonal takes back: two pawns for the bishop.
        {"4k3/8/5p2/4p3/8/8/1B6/Q3K3 w - - 0 1", "Bxe5", 200 - 300},
        {"4k3/8/5p2/4p3/8/8/1B6/4K3 w - - 0 1", "Bxe5", 100 - 300},
        // Knights and bishops count as one class: the first of them in bit-scan order goes.
        {"4k3/3r4/8/3p4/8/2N1B3/8/3RK3 w - - 0 1", "Nxd5", 100},
        // The opponent may decline to recapture: an undefended pawn is simply won.
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "Qxd5", 100},
        // Promotion: the pawn becomes a queen (800 more) and is taken by the rook.
        {"3r3k/2P5/8/8/8/8/8/4K3 w - - 0 1", "cxd8=Q", 500 + 800},
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "cxd8=Q+", 500 + 800 - 900},
        {"1r2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c8=Q+", 800 - 900},
        // A push opens the file behind the pawn: the rook there takes back on the last rank.
        {"r6k/4P3/8/8/8/8/8/4R1K1 w - - 0 1", "e8=Q+", 800 - 900 + 500},
        // The king recaptures only when nothing defends the square.
        {"4k3/4p3/3p4/8/8/8/8/3RK3 w - - 0 1", "Rxd6", 100 - 500},
        {"4k3/8/3p4/8/8/8/8/3RK3 w - - 0 1", "Rxd6", 100},
    };
    for (const SeeCase& c : cases) {
        auto pos = engine_test::read_position(c.fen);
        ASSERT_TRUE(pos) << c.fen;
        const EngineMove move = parse_san_move(pos.get(), c.san);
        ASSERT_NE(move, 0) << c.fen << " " << c.san;
        EXPECT_EQ(static_exchange_eval(pos.get(), move), c.expected) << c.fen << " " << c.san;
    }
}

}  // namespace
