// Endgame recognizers: which material they settle and the scores or bounds they give, for
// either side to move.
#include <gtest/gtest.h>

#include <string>

#include "engine/Recognizers.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

constexpr int ANY = 1 << 30;  // score not checked

struct Expect {
    int code;
    int score;
};

struct RecognizerCase {
    const char* placement;
    Expect white_to_move;
    Expect black_to_move;
};

TEST(Recognizers, SettleOrBoundTheKnownEndings) {
    const int bb = 2 * 3500 + 2000;  // two bishops: material + 2000
    const int bn = 2 * 3500 + 3000;  // bishop and knight: material + 3000
    const RecognizerCase cases[] = {
        // Bare kings and lone minor pieces are draws.
        {"4k3/8/8/8/8/8/8/4K3", {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/8/3NK3", {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/8/1N1NK3", {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/8/NN1NK3", {4, ANY}, {4, ANY}},
        {"3nk3/8/8/8/8/8/8/3NK3", {4, ANY}, {4, ANY}},
        {"4k3/8/8/8/8/8/8/2B1K3", {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/4B3/8/2B1K3", {0, 0}, {0, 0}},  // both bishops on dark squares
        // Two bishops: a bound that grows as the weak king nears a corner and the kings close in.
        {"k7/8/8/8/8/8/8/2B1KB2", {1, bb - 125 * 7}, {2, -(bb - 125 * 7)}},
        {"8/8/8/3k4/8/8/8/2B1KB2", {1, bb - 250 * 3 - 125 * 4}, {2, -(bb - 250 * 3 - 125 * 4)}},
        {"k7/1B6/8/8/8/8/8/4KB2", {0, 0}, {0, 0}},      // b7 and f1 are one colour
        {"k7/1B6/8/8/8/8/8/2B1K3", {4, ANY}, {4, ANY}},  // a bishop next to the king
        {"k7/8/2K5/8/8/8/8/2B2B2", {1, bb - 250}, {4, ANY}},  // edge, kings two apart
        // Bishop and knight: the corner of the bishop's colour is the one that counts.
        {"7k/8/8/8/8/8/8/2B1KN2", {1, 500 + bn - 125 * 7}, {2, -(500 + bn - 125 * 7)}},
        {"7k/8/8/8/8/8/8/3NKB2", {1, 300 + bn - 125 * 7}, {2, -(300 + bn - 125 * 7)}},
        {"7k/6N1/8/8/8/8/8/2B1K3", {1, 500 + bn - 125 * 7}, {4, ANY}},
        {"7k/6NB/8/8/8/8/8/4K3", {4, ANY}, {4, ANY}},
        // Knight against bishop: drawn away from the edge with nothing else on the board.
        {"8/4k3/8/8/3b4/8/3NK3/8", {0, 0}, {0, 0}},
        {"4k3/8/8/8/3b4/8/3NK3/8", {4, ANY}, {4, ANY}},
        // Pawn against knight: the knight side cannot win unless the pawn side's king is cornered.
        {"8/8/4k3/8/8/3n4/3PK3/8", {1, 0}, {2, 0}},
        {"8/8/4k3/8/8/3n4/3P4/4K3", {4, ANY}, {4, ANY}},
        // Wrong bishop and rook's pawn with the defending king in the corner.
        {"k7/8/8/8/P7/8/8/2B1K3", {0, 0}, {0, 0}},
        {"k7/8/8/8/P7/8/8/4KB2", {4, ANY}, {4, ANY}},   // the bishop controls a8
        {"2k5/8/8/8/P7/8/8/2B1K3", {4, ANY}, {4, ANY}},  // the king is not in the corner
        {"7k/8/8/8/7P/8/8/4KB2", {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/p7/K2b4", {0, 0}, {0, 0}},       // black: a1 is dark, bishop light
        {"4k3/8/8/8/8/8/p7/K1b5", {4, ANY}, {4, ANY}},
        // The same fortress against a king that still has pawns: the bishop side cannot win.
        {"k7/7p/8/8/P7/8/8/2B1K3", {2, 0}, {1, 0}},
        // A lone bishop against pawns cannot win while the pawn side's king is off the edge.
        {"8/8/3k4/8/8/8/p7/2B1K3", {2, 0}, {1, 0}},
        {"3k4/8/8/8/8/8/p7/2B1K3", {4, ANY}, {4, ANY}},
        {"8/8/3k4/8/8/8/p7/2BBK3", {4, ANY}, {4, ANY}},
        // Material no recognizer covers.
        {"4k3/8/8/8/8/8/8/R3K3", {4, ANY}, {4, ANY}},
        {"4k3/p7/8/8/8/8/8/2BNK3", {4, ANY}, {4, ANY}},
        {"4k3/3b4/8/8/8/8/8/2B1K3", {4, ANY}, {4, ANY}},
    };
    for (const RecognizerCase& c : cases) {
        for (int side = 0; side < 2; ++side) {
            const std::string fen = std::string(c.placement) + (side == 0 ? " w" : " b") + " - - 0 1";
            auto pos = engine_test::read_position(fen.c_str());
            ASSERT_TRUE(pos) << fen;
            const Expect& want = side == 0 ? c.white_to_move : c.black_to_move;
            int score = ANY;
            EXPECT_EQ(probe_recognizers(pos.get(), &score), want.code) << fen;
            if (want.code != RECOGNIZED_NONE && want.score != ANY) {
                EXPECT_EQ(score, want.score) << fen;
            }
        }
    }
}

TEST(Recognizers, TwoBishopsPreferTheCorner) {
    auto corner = engine_test::read_position("k7/8/8/8/8/8/8/2B1KB2 w - - 0 1");
    auto centre = engine_test::read_position("8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1");
    int in_corner = 0, in_centre = 0;
    ASSERT_EQ(probe_recognizers(corner.get(), &in_corner), RECOGNIZED_LOWER);
    ASSERT_EQ(probe_recognizers(centre.get(), &in_centre), RECOGNIZED_LOWER);
    EXPECT_GT(in_corner, in_centre);
}

}  // namespace
