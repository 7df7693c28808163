// Node search, quiescence and their helpers, run on a search context of their own.
#include <gtest/gtest.h>

#include "engine/Evaluate.h"
#include "engine/HashTables.h"
#include "engine/RootSearch.h"
#include "engine/Search.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// A search context on a position read from FEN, as the root search would set it up.
class NodeSearch {
public:
    explicit NodeSearch(const char* fen) : pos_(read_position(fen)) {
        engine_reset_for_tests();
        prepare_search(pos_.get());
        context_ = search_new(pos_.get());
        context_->iteration = 1;
        search_nodes = quiescence_nodes = 0;
    }
    ~NodeSearch() { search_free(context_); }

    EnginePosition* pos() { return pos_.get(); }
    int search(int depth, int alpha = -MATE_SCORE, int beta = MATE_SCORE) {
        return search_node(context_, alpha, beta, depth, NODE_PV);
    }
    int quiescence() { return quiescence_search(context_, -MATE_SCORE, MATE_SCORE); }
    void play(const char* san) {
        const EngineMove move = parse_san_move(pos(), san);
        ASSERT_NE(move, 0) << san;
        make_move(pos(), move);
    }

private:
    PositionPtr pos_;
    SearchContext* context_ = nullptr;
};

TEST(NodeSearch, MatedAndStalematedNodes) {
    // The node is one ply below the root: mated there scores ply - 200000.
    NodeSearch mated("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(mated.search(32), 1 - MATE_SCORE);
    NodeSearch stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(stalemate.search(32), 0);
}

TEST(NodeSearch, RepeatedPositionScoresZero) {
    // White is a queen up; after the knights go out and back the position repeats.
    const char* fen = "1n2k3/8/8/8/8/8/8/3QK1N1 w - - 0 1";
    NodeSearch fresh(fen);
    EXPECT_GT(fresh.search(32), 5000);

    NodeSearch repeated(fen);
    for (const char* san : {"Nf3", "Nc6", "Ng1", "Nb8"}) repeated.play(san);
    EXPECT_EQ(repeated.search(32), 0);
}

TEST(NodeSearch, MateInOneScoresFromTheNodesPly) {
    NodeSearch node("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    // The mating move leads to a mated node at ply 2.
    EXPECT_EQ(node.search(32), MATE_SCORE - 2);
}

TEST(NodeSearch, CheckExtension) {
    struct Case {
        const char* fen;
        const char* move;  // played first, so the checker is the piece that just moved
        int extension;
    };
    const Case cases[] = {
        // Rook check along the first rank; only the knight can interpose (b1): one reply.
        {"7k/8/8/8/8/N7/PP6/K2r4 w - - 0 1", nullptr, 12},
        // Knight and rook check together; the king's only squares are covered.
        {"4k3/8/8/8/8/3n4/3PP3/r3K3 w - - 0 1", nullptr, 12},
        // The same double check with d2 and e2 free: two flights.
        {"4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1", nullptr, 4},
        // A rook check by the piece that just moved, with flights to spare.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8+", 0},
        // The same check by discovery (the bishop moved, the rook checks).
        {"4k3/8/8/8/8/8/4B3/4RK2 w - - 0 1", "Bd3+", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        NodeSearch node(c.fen);
        if (c.move) node.play(c.move);
        ASSERT_TRUE(side_in_check(node.pos(), node.pos()->side_to_move));
        EXPECT_EQ(check_extension(node.pos()), c.extension);
    }
}

TEST(MateThreat, FindsAndRejectsMatesInOne) {
    struct Case {
        const char* fen;
        bool threat;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true},    // back-rank mate by the rook
        {"3r2k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", false},  // the rook on d8 covers a8
        {"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", true},     // smothered mate by the knight
        {"6k1/5p1p/8/8/8/8/8/R5K1 w - - 0 1", false},    // g7 is free for the king
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", true},     // the threat does not depend on the mover
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        PositionPtr pos = read_position(c.fen);
        EXPECT_EQ(mate_threat(pos.get(), WHITE), c.threat);
        EXPECT_FALSE(mate_threat(pos.get(), BLACK));
    }
}

TEST(MaterialGain, CapturesPromotionsAndSeventhRankPushes) {
    PositionPtr pos = read_position("r3k3/1P6/7P/3pP3/8/8/6P1/4K3 w - d6 0 1");
    struct Case {
        const char* san;
        int gain;
    };
    const Case cases[] = {
        {"exd6", 1000}, {"bxa8=Q", 5500 + 10000}, {"b8=N", 2500}, {"h7", 3500}, {"g4", 0},
    };
    for (const Case& c : cases) {
        const EngineMove move = parse_san_move(pos.get(), c.san);
        ASSERT_NE(move, 0) << c.san;
        EXPECT_EQ(material_gain(pos.get(), move), c.gain) << c.san;
    }
}

TEST(Quiescence, TakesOnlyWinningCapturesAndStandsPat) {
    // White to move can take a rook defended by a pawn with its queen (a loss) or give a quiet
    // check (Qe2+): neither is looked at, only the stand pat.
    NodeSearch node("4k3/8/2p5/3r4/8/8/3Q4/4K3 w - - 0 1");
    const int stand_pat = evaluate_position(node.pos());
    EXPECT_EQ(node.quiescence(), stand_pat);
    EXPECT_EQ(quiescence_nodes, 1u);
    EXPECT_EQ(search_nodes, 0u);
}

// Stores a cycle of knight moves in the table: out and back for both sides, forever.
void store_knight_cycle(EnginePosition* pos) {
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    EngineMove moves[4];
    for (int i = 0; i < 4; ++i) {
        moves[i] = parse_san_move(pos, cycle[i]);
        ASSERT_NE(moves[i], 0);
        tt_store(hash_check_word(pos->hash_key), hash_index_word(pos->hash_key), 0, -1, 1, moves[i], 16, 0, 0);
        make_move(pos, moves[i]);
    }
    for (int i = 3; i >= 0; --i) unmake_move(pos, moves[i]);
}

TEST(PrincipalVariation, WalkEndsAtRepetitionAndAtThePlyLimit) {
    engine_reset_for_tests();
    PositionPtr pos = read_position(START_FEN);
    store_knight_cycle(pos.get());
    std::string text;
    append_pv(pos.get(), 0, text);
    // The walk stops at the start position's third appearance.
    EXPECT_EQ(text, "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 ");

    const int saved = max_ply;
    max_ply = 3;
    text.clear();
    append_pv(pos.get(), 0, text);
    max_ply = saved;
    EXPECT_EQ(text, "1. Nf3 Nf6 2. Ng1 ");
    // The walk leaves the position as it found it.
    EXPECT_EQ(pos->ply_count, 0);
}

TEST(FormatScore, PawnsAndMates) {
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {
        {1500, "+1.500"},         {-250, "-0.250"},        {0, "+0.000"},
        {MATE_SCORE - 5, "+M3"},  {MATE_SCORE - 1, "+M1"}, {-(MATE_SCORE - 4), "-M2"},
        {MATE_BOUND, "+Mate"},    {-MATE_BOUND, "-Mate"},  {99999, "+99.999"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_score(c.score), c.text) << c.score;
}

}  // namespace
