// Staged move pickers: completeness over perft-tree positions, stage order, quiescence subset,
// killers and the bounded move stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Evaluate.h"
#include "engine/MovePicker.h"
#include "engine/See.h"
#include "engine/Tables.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using engine_test::PositionPtr;
using engine_test::read_position;

struct ContextDeleter {
    void operator()(SearchContext* c) const { search_free(c); }
};
using ContextPtr = std::unique_ptr<SearchContext, ContextDeleter>;

ContextPtr node_context(EnginePosition* pos) {
    ContextPtr c(search_new(pos));
    EXPECT_TRUE(search_enter_ply(c.get()));
    return c;
}

enum class Picker { Main, Evasion };

std::vector<EngineMove> drain(SearchContext* c, Picker picker) {
    std::vector<EngineMove> out;
    for (int guard = 0; guard < 1000; ++guard) {
        const EngineMove m = picker == Picker::Main ? pick_search_move(c) : pick_evasion_move(c);
        if (!m) break;
        out.push_back(m);
    }
    return out;
}

// Deterministic pseudo-random numbers for history values and candidate choices.
struct Lcg {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33);
    }
};

// The six standard perft positions, every position one move below them, and every second
// position two moves below the smaller ones: quiet, tactical, in check, with en passant,
// castling and promotions.
std::vector<PositionPtr> perft_tree_positions() {
    std::vector<PositionPtr> out;
    const char* roots[] = {engine_test::START_FEN,     engine_test::KIWIPETE_FEN,
                           engine_test::POSITION3_FEN, engine_test::POSITION4_FEN,
                           engine_test::POSITION5_FEN, engine_test::POSITION6_FEN,
                           "5r1k/8/2p1n3/3pP3/4K3/r7/8/8 w - d6 0 1",
                           "4k3/8/8/8/1b6/8/3PP3/r3K2R w K - 0 1"};
    for (const char* fen : roots) {
        PositionPtr root = read_position(fen);
        for (EngineMove m : engine_test::legal_moves(root.get())) {
            make_move(root.get(), m);
            out.emplace_back(position_copy(root.get()));
            int i = 0;
            if (fen != engine_test::KIWIPETE_FEN && fen != engine_test::POSITION6_FEN) {
                for (EngineMove m2 : engine_test::legal_moves(root.get())) {
                    if (i++ % 2) continue;
                    make_move(root.get(), m2);
                    out.emplace_back(position_copy(root.get()));
                    unmake_move(root.get(), m2);
                }
            }
            unmake_move(root.get(), m);
        }
        out.push_back(std::move(root));
    }
    return out;
}

const std::vector<PositionPtr>& tree() {
    static const std::vector<PositionPtr> positions = perft_tree_positions();
    return positions;
}

void expect_complete(EnginePosition* pos, const std::vector<EngineMove>& picked, const char* what) {
    std::set<EngineMove> seen;
    for (EngineMove m : picked) {
        EXPECT_TRUE(seen.insert(m).second) << what << ": move returned twice: " << m;
        // Castling words come with the rights alone; the search tests them before playing.
        if (!(m & MOVE_CASTLE_MASK)) {
            EXPECT_TRUE(move_is_pseudo_legal(pos, m)) << what << ": not pseudo-legal: " << m;
        }
    }
    for (EngineMove m : engine_test::legal_moves(pos))
        EXPECT_TRUE(seen.count(m)) << what << ": legal move missing: " << format_san(pos, m);
}

TEST(MovePicker, EveryLegalMoveExactlyOnceWithoutMemory) {
    ASSERT_GT(tree().size(), 1000u);
    int in_check = 0;
    for (const PositionPtr& pos : tree()) {
        {
            ContextPtr c = node_context(pos.get());
            expect_complete(pos.get(), drain(c.get(), Picker::Main), "main");
        }
        if (side_in_check(pos.get(), pos->side_to_move)) {
            ++in_check;
            ContextPtr c = node_context(pos.get());
            expect_complete(pos.get(), drain(c.get(), Picker::Evasion), "evasion");
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(in_check, 50);
}

// Hash move, killers, counter move and history drawn from the position's own moves and from
// other positions; the stages must still hand out every move once, in stage order.
TEST(MovePicker, StageOrderWithOrderingMemory) {
    Lcg lcg{12345};
    std::vector<EngineMove> foreign;  // quiet moves of other positions, often unplayable here
    for (const PositionPtr& pos : tree()) {
        const std::vector<EngineMove> legal = engine_test::legal_moves(pos.get());
        if (legal.empty()) continue;
        std::vector<EngineMove> quiet;
        for (EngineMove m : legal)
            if (move_is_quiet(m)) quiet.push_back(m);
        auto any_quiet = [&]() -> EngineMove {
            if (!foreign.empty() && lcg.next() % 3 == 0) return foreign[lcg.next() % foreign.size()];
            return quiet.empty() ? 0 : quiet[lcg.next() % quiet.size()];
        };
        const bool check = side_in_check(pos.get(), pos->side_to_move);
        ContextPtr c(search_new(pos.get()));
        // Fill the killers of the ply two above, then enter the node at ply 3.
        for (int ply = 1; ply <= 3; ++ply) {
            ASSERT_TRUE(search_enter_ply(c.get()));
            record_killer(c.get(), any_quiet());
            record_killer(c.get(), any_quiet());
        }
        const EngineMove hash = legal[lcg.next() % legal.size()];
        picker_set_hash_move(c.get(), hash);
        const EngineMove previous = pos->undo_top > pos->undo_stack ? pos->undo_top[-1].move : 0;
        c->counter_moves[pos->side_to_move][previous & 4095] = any_quiet();
        for (auto& side : c->history)
            for (int64_t& h : side) h = lcg.next() % 64;
        const KillerPair killers = *c->current_killers;
        const KillerPair above = c->killers[c->ply - 2];
        const EngineMove counter = c->counter_moves[pos->side_to_move][previous & 4095];

        const std::vector<EngineMove> picked = drain(c.get(), check ? Picker::Evasion : Picker::Main);
        expect_complete(pos.get(), picked, check ? "evasion" : "main");
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(picked[0], hash);

        // Phases: 0 hash, 1 good captures, 2 remembered quiet moves, 3 bad captures, 4 quiets.
        std::set<EngineMove> remembered = {killers.first, killers.second, counter, above.first,
                                           above.second};
        int phase = 1;
        int last_score = 1 << 30;
        int64_t last_history = INT64_MAX;
        size_t memory_index = 0;
        const EngineMove memory_order[] = {killers.first, killers.second, counter, above.first,
                                           above.second};
        for (size_t i = 1; i < picked.size(); ++i) {
            const EngineMove m = picked[i];
            int want;
            // Evasions push pawns, promotions included, only with the quiet moves.
            const bool push_promotion = !(m & MOVE_CAPTURE) && promotion_kind(m);
            if (check && push_promotion) want = 4;
            else if (!move_is_quiet(m)) want = static_exchange_eval(pos.get(), m) >= 0 || (m & MOVE_EN_PASSANT) ? 1 : 3;
            else if (remembered.count(m) && phase <= 2) want = 2;
            else want = 4;
            ASSERT_GE(want, phase) << format_san(pos.get(), m) << " out of stage order";
            if (want != phase) last_score = 1 << 30;
            phase = want;
            if (phase == 1 || phase == 3) {
                const int score = (m & MOVE_EN_PASSANT) ? 0 : static_exchange_eval(pos.get(), m);
                EXPECT_LE(score, last_score);
                last_score = score;
            } else if (phase == 2) {
                while (memory_index < 5 && memory_order[memory_index] != m) ++memory_index;
                EXPECT_LT(memory_index, 5u) << "remembered moves out of order";
            } else {
                const int64_t h = c->history[pos->side_to_move][m & 4095];
                EXPECT_LE(h, last_history);
                last_history = h;
            }
        }
        for (EngineMove m : quiet) foreign.push_back(m);
        if (foreign.size() > 200) foreign.erase(foreign.begin(), foreign.begin() + 100);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(MovePicker, EvasionIncludesEnPassantOfTheCheckingPawn) {
    // After d7-d5+ the only answer to the check is exd6 en passant.
    PositionPtr pos = read_position("5r1k/8/2p1n3/3pP3/4K3/r7/8/8 w - d6 0 1");
    const std::vector<EngineMove> legal = engine_test::legal_moves(pos.get());
    ASSERT_EQ(legal.size(), 1u);
    ContextPtr c = node_context(pos.get());
    const std::vector<EngineMove> picked = drain(c.get(), Picker::Evasion);
    EXPECT_NE(std::find(picked.begin(), picked.end(), legal[0]), picked.end());
}

// Two pawns beside the pawn that just stepped twice may both take it en passant; the move stack
// above the list holds stale words of other nodes, which must never take the second one's place.
TEST(MovePicker, BothEnPassantCapturesOfOneSquare) {
    const char* const fens[] = {
        "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1",
        // The double step gives check: both captures answer it.
        "4k3/8/8/3PpP2/3K4/8/8/8 w - e6 0 1",
    };
    for (const char* fen : fens) {
        PositionPtr pos = read_position(fen);
        const bool check = side_in_check(pos.get(), pos->side_to_move);
        ContextPtr c = node_context(pos.get());
        std::fill(std::begin(c->moves), std::end(c->moves), make_move_word(A1, A2));
        const std::vector<EngineMove> picked = drain(c.get(), check ? Picker::Evasion : Picker::Main);
        expect_complete(pos.get(), picked, fen);
        for (EngineMove ep : {make_move_word(D5, E6, MOVE_EN_PASSANT), make_move_word(F5, E6, MOVE_EN_PASSANT)})
            EXPECT_NE(std::find(picked.begin(), picked.end(), ep), picked.end()) << fen;
    }
}

TEST(MovePicker, QuiescenceYieldsSafeCapturesAndQueenPromotions) {
    for (const PositionPtr& pos : tree()) {
        const int us = pos->side_to_move;
        EngineMove all[MAX_MOVES];
        const int count = generate_pseudo_moves(pos.get(), all);
        std::multiset<EngineMove> expected;
        for (int i = 0; i < count; ++i) {
            const EngineMove m = all[i];
            const int promoted = promotion_kind(m);
            if (m & (MOVE_EN_PASSANT | MOVE_CASTLE_MASK)) continue;
            if (!(m & MOVE_CAPTURE) && promoted != QUEEN) continue;
            if (promoted && promoted != QUEEN) continue;
            if (static_exchange_eval(pos.get(), m) < 0) continue;
            expected.insert(m);
        }
        ContextPtr c = node_context(pos.get());
        std::multiset<EngineMove> picked;
        int last = 1 << 30;
        for (EngineMove m; (m = pick_quiescence_move(c.get(), -MATE_SCORE));) {
            picked.insert(m);
            const int see = static_exchange_eval(pos.get(), m);
            EXPECT_LE(see, last) << "highest exchange first";
            last = see;
        }
        EXPECT_EQ(picked, expected) << "side " << us;
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(MovePicker, QuiescenceSkipsVictimsThatCannotReachAlpha) {
    // White can take a queen, a rook, a knight and a pawn, each without losing material.
    PositionPtr pos = read_position("4k3/8/2q2r2/1P1N4/2n1p3/3P4/8/4K3 w - - 0 1");
    const int optimism = lazy_margin + pos->material[WHITE] - pos->material[BLACK];
    const struct {
        int alpha;
        size_t captures;
    } cases[] = {{optimism + 999, 4}, {optimism + 1000, 3}, {optimism + 3500, 2},
                 {optimism + 5500, 1}, {optimism + 11000, 0}};
    for (const auto& k : cases) {
        ContextPtr c = node_context(pos.get());
        std::vector<EngineMove> picked;
        for (EngineMove m; (m = pick_quiescence_move(c.get(), k.alpha));) picked.push_back(m);
        std::set<int> victims;
        for (EngineMove m : picked) victims.insert(move_to(m));
        EXPECT_EQ(victims.size(), k.captures) << "alpha " << k.alpha - optimism;
    }
    // Highest exchange first: the queen (800); then Nxf6 and dxc4 tie at 200, and the rook,
    // generated first among the victims, comes first.
    ContextPtr c = node_context(pos.get());
    EXPECT_EQ(move_to(pick_quiescence_move(c.get(), -MATE_SCORE)), C6);
    EXPECT_EQ(move_to(pick_quiescence_move(c.get(), -MATE_SCORE)), F6);
    EXPECT_EQ(move_to(pick_quiescence_move(c.get(), -MATE_SCORE)), C4);
    EXPECT_EQ(move_to(pick_quiescence_move(c.get(), -MATE_SCORE)), E4);
    EXPECT_EQ(pick_quiescence_move(c.get(), -MATE_SCORE), 0);
}

TEST(MovePicker, KillersSwapWhenTheSecondCatchesUp) {
    PositionPtr pos = read_position(engine_test::START_FEN);
    ContextPtr c = node_context(pos.get());
    const EngineMove a = make_move_word(E2, E4, MOVE_DOUBLE_STEP), b = make_move_word(G1, F3);
    const EngineMove d = make_move_word(B1, C3);
    record_killer(c.get(), a);
    EXPECT_EQ(c->current_killers->first, a);
    record_killer(c.get(), b);
    EXPECT_EQ(c->current_killers->second, b);
    // b's count (1) has caught up with a's (1): they swap, b now counts 2.
    record_killer(c.get(), b);
    EXPECT_EQ(c->current_killers->first, b);
    EXPECT_EQ(c->current_killers->first_count, 2);
    EXPECT_EQ(c->current_killers->second, a);
    record_killer(c.get(), d);  // a newcomer replaces the second killer
    EXPECT_EQ(c->current_killers->second, d);
    EXPECT_EQ(c->current_killers->second_count, 1);
    EXPECT_EQ(c->current_killers->first, b);
}

TEST(MovePicker, HistoryNeverWraps) {
    PositionPtr pos = read_position(engine_test::START_FEN);
    ContextPtr c = node_context(pos.get());
    const EngineMove m = make_move_word(G1, F3);
    for (int i = 0; i < 5000; ++i) record_history(c.get(), m, 63 * 16);
    EXPECT_EQ(c->history[WHITE][m & 4095], int64_t(5000) * 1008 * 1008);
    record_history(c.get(), make_move_word(E2, D3, MOVE_CAPTURE), 64);  // not quiet: ignored
    EXPECT_EQ(c->history[WHITE][make_move_word(E2, D3) & 4095], 0);
}

// The widest position known, searched down to the last ply with every list still open: the
// shared stack holds them all, and a node beyond the last ply is refused.
TEST(MovePicker, MoveStackHoldsTheDeepestWidestSearch) {
    PositionPtr pos = read_position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    ASSERT_EQ(engine_test::legal_moves(pos.get()).size(), 218u);
    ContextPtr c(search_new(pos.get()));
    int depth = 0;
    while (search_enter_ply(c.get())) {
        ++depth;
        int count = 0;
        while (c->current_picker->stage != STAGE_QUIETS && pick_search_move(c.get())) ++count;
        ASSERT_GT(count + (c->current_picker->end - c->current_picker->next), 200);
        ASSERT_LE(c->current_picker->end, MOVE_STACK_SIZE);
    }
    EXPECT_EQ(depth, SEARCH_MAX_PLY - 1);
    EXPECT_NE(pick_search_move(c.get()), 0);
    while (c->ply > 0) search_leave_ply(c.get());
    EXPECT_EQ(c->current_picker, &c->pickers[0]);
}

}  // namespace
