// Static evaluation: symmetry, rounding, caches and the worked values of its terms.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/Evaluate.h"
#include "engine/HashTables.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using engine_test::PositionPtr;
using engine_test::read_position;

// The same position with the board turned upside down and the colours exchanged.
std::string mirror_fen(const std::string& fen) {
    const size_t space = fen.find(' ');
    std::string placement = fen.substr(0, space);
    std::string rest = fen.substr(space + 1);
    std::vector<std::string> ranks;
    size_t start = 0;
    for (size_t slash; (slash = placement.find('/', start)) != std::string::npos; start = slash + 1)
        ranks.push_back(placement.substr(start, slash - start));
    ranks.push_back(placement.substr(start));
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!out.empty()) out += '/';
        for (char c : *it) out += std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
    }
    char side = rest[0] == 'w' ? 'b' : 'w';
    size_t pos = 2;
    std::string castling;
    while (pos < rest.size() && rest[pos] != ' ') castling += rest[pos++];
    std::string swapped;
    for (char c : std::string("KQkq")) {
        const char other = std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
        if (castling.find(other) != std::string::npos) swapped += c;
    }
    if (swapped.empty()) swapped += '-';  // not `= "-"`: GCC 12 warns of an overlapping copy
    ++pos;
    std::string ep;
    while (pos < rest.size() && rest[pos] != ' ') ep += rest[pos++];
    if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
    return out + ' ' + side + ' ' + swapped + ' ' + ep + " 0 1";
}

int evaluate_fresh(EnginePosition* pos) {
    prepare_search(pos);
    return evaluate_position(pos);
}

EvalTrace trace_of(const char* fen) {
    PositionPtr pos = read_position(fen);
    prepare_search(pos.get());
    EvalTrace trace{};
    evaluate_traced(pos.get(), &trace);
    return trace;
}

const char* const varied_positions[] = {
    engine_test::START_FEN,
    engine_test::KIWIPETE_FEN,
    engine_test::POSITION3_FEN,
    engine_test::POSITION4_FEN,
    engine_test::POSITION5_FEN,
    engine_test::POSITION6_FEN,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1b1/2NP1N2/PPP2PPP/R1B1KB1R b KQ - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "6k1/5p1p/6p1/8/8/6P1/5PBP/6K1 w - - 0 1",
    "1k6/pbp5/1p6/8/8/1P6/PBP5/1K6 b - - 0 1",
    "8/8/8/8/P7/5k2/8/7K w - - 0 1",
    "8/8/8/8/P7/5k2/8/7K b - - 0 1",
    "8/p7/8/8/8/8/7P/K6k w - - 0 1",
    "8/5k2/8/3P4/8/8/8/4K3 b - - 0 1",
    "4k3/8/8/2PP4/8/8/8/4K3 w - - 0 1",
    "4k3/pp6/8/8/8/8/6PP/4K3 w - - 0 1",
    "8/2k5/8/1p6/8/8/5PPP/6K1 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/R4PPP/6K1 w - - 0 1",
    "4k3/R7/8/8/8/8/8/4K3 w - - 0 1",
    "3rr1k1/8/8/8/8/8/8/3RR1K1 b - - 0 1",
    "6k1/B7/1p6/2p5/8/8/8/6K1 w - - 0 1",
    "6k1/7B/6p1/5p2/8/8/8/6K1 b - - 0 1",
    "2b1k3/3p4/8/8/8/8/4P3/2B1K3 w - - 0 1",
    "4kb2/8/8/8/8/8/8/2BBK3 w - - 0 1",
    "4k3/8/2n5/8/3N4/8/8/4K3 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/6k1/6p1/5pP1/5P2/8/6K1/8 b - - 0 1",
    "7k/6pp/8/8/8/8/PP6/K7 w - - 0 1",
    "q5k1/8/8/8/8/8/8/6KQ w - - 0 1",
};

TEST(Evaluate, StartPositionIsLevelForEitherSideToMove) {
    for (const char* fen : {engine_test::START_FEN,
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
        PositionPtr pos = read_position(fen);
        EXPECT_EQ(evaluate_fresh(pos.get()), 0) << fen;
    }
}

// Every term is computed for black on the turned board, so the unrounded score of a position
// and of its colour-exchanged mirror are exact opposites. The final rounding, (x + 7) with the
// low four bits cleared, is not odd: only scores of 8 modulo 16 round differently.
TEST(Evaluate, ColourMirrorGivesTheSameScore) {
    for (const char* fen : varied_positions) {
        const std::string mirrored = mirror_fen(fen);
        PositionPtr pos = read_position(fen);
        PositionPtr mirror = read_position(mirrored.c_str());
        ASSERT_TRUE(pos && mirror) << fen;
        prepare_search(pos.get());
        EvalTrace a{}, b{};
        const int raw = evaluate_traced(pos.get(), &a);
        prepare_search(mirror.get());
        const int raw_mirror = evaluate_traced(mirror.get(), &b);
        EXPECT_EQ(raw, -raw_mirror) << fen << " / " << mirrored;
        EXPECT_EQ(a.passed_pawns, -b.passed_pawns) << fen;
        EXPECT_EQ(a.king_safety, -b.king_safety) << fen;
        if ((raw & 15) != 8) {
            EXPECT_EQ(evaluate_fresh(pos.get()), evaluate_fresh(mirror.get())) << fen;
        }
    }
}

TEST(Evaluate, ResultsAreMultiplesOfSixteenAndCached) {
    for (const char* fen : varied_positions) {
        PositionPtr pos = read_position(fen);
        const int first = evaluate_fresh(pos.get());
        EXPECT_EQ(first % 16, 0) << fen;
        EvalTrace trace{};
        const int raw = evaluate_traced(pos.get(), &trace);
        const int white_view = (raw + 7) & ~15;
        EXPECT_EQ(first, pos->side_to_move == WHITE ? white_view : -white_view) << fen;
        // The second call is answered from the evaluation cache and leaves the margin alone.
        const int margin = lazy_margin;
        EXPECT_EQ(evaluate_position(pos.get()), first) << fen;
        EXPECT_EQ(lazy_margin, margin);
    }
}

TEST(Evaluate, PassedPawnPathFreeOrBlocked) {
    EXPECT_EQ(trace_of("4k3/8/4P3/8/8/8/8/4K3 w - - 0 1").passed_pawns, 512);
    EXPECT_EQ(trace_of("4k3/4n3/4P3/8/8/8/8/4K3 w - - 0 1").passed_pawns, 384);
    // e6 defended on the sixth rank: + 200; d5 free: + 256; d5 and e6 connected: + 96.
    EXPECT_EQ(trace_of("4k3/8/4P3/3P4/8/8/8/4K3 w - - 0 1").passed_pawns, 512 + 200 + 256 + 96);
    // A rook behind it: + 12 x 16.
    EXPECT_EQ(trace_of("4k3/8/4P3/8/8/8/8/4RK2 w - - 0 1").passed_pawns, 512 + 12 * 16);
}

TEST(Evaluate, PawnOutsideTheKingsSquareWinsTheRace) {
    // The pawn on a4 needs four moves; the king on f3 is five squares from a8.
    EXPECT_EQ(trace_of("8/8/8/8/P7/5k2/8/7K w - - 0 1").unstoppable, 6000);
    EXPECT_EQ(trace_of("8/8/8/8/P7/5k2/8/7K b - - 0 1").unstoppable, 0);
    EXPECT_EQ(trace_of("8/8/8/3k4/P7/8/8/7K w - - 0 1").unstoppable, 0);
    // Both sides unstoppable: the side to move wins a race it leads by a move.
    EXPECT_EQ(trace_of("7k/8/8/P7/8/8/7p/K7 w - - 0 1").unstoppable, -6000);
    EXPECT_EQ(trace_of("7k/8/P7/8/8/8/7p/K7 w - - 0 1").unstoppable, 0);
}

TEST(Evaluate, KingBehindItsRookIsPenalised) {
    // Same king square, the rook moved off h1: the king term differs by exactly 300.
    const EvalTrace boxed = trace_of("6k1/8/8/8/8/8/8/6KR w - - 0 1");
    const EvalTrace free = trace_of("6k1/8/8/8/8/8/7R/6K1 w - - 0 1");
    const EvalTrace other = trace_of("6k1/8/8/8/8/7R/8/6K1 w - - 0 1");
    EXPECT_EQ(boxed.kings, other.kings - 300);
    EXPECT_EQ(free.kings, other.kings - 300);
    const EvalTrace black_boxed = trace_of("1k6/r7/8/8/8/8/8/4K3 w - - 0 1");
    const EvalTrace black_other = trace_of("1k6/8/r7/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(black_boxed.kings, black_other.kings + 300);
}

TEST(Evaluate, OppositeBishopsScaleTheScoreByFourFifths) {
    // c1 is dark, c8 light: opposite colours.
    const EvalTrace opposite = trace_of("2b1k3/3p4/8/8/8/8/3PP3/2B1K3 w - - 0 1");
    EXPECT_TRUE(opposite.opposite_bishops);
    const int sum = opposite.pawn_structure + opposite.material + opposite.king_safety +
                    opposite.passed_pawns + opposite.unstoppable + opposite.outside_passer +
                    opposite.trapped_bishops + opposite.development + opposite.kings +
                    opposite.knights + opposite.bishops + opposite.rooks + opposite.queens;
    EXPECT_NE(sum, 0);
    EXPECT_EQ(opposite.total, sum * 4 / 5);
    // Same colour (f8 is dark): no scaling.
    EXPECT_FALSE(trace_of("4kb2/3p4/8/8/8/8/3PP3/2B1K3 w - - 0 1").opposite_bishops);
    // A side with bishops of both colours is not an opposite-colour ending, whichever colour
    // the other side's bishop has: the rule stays the same under a colour exchange.
    EXPECT_FALSE(trace_of("4kb2/8/8/8/8/8/8/2BBK3 w - - 0 1").opposite_bishops);
    EXPECT_FALSE(trace_of("2b1k3/8/8/8/8/8/8/2BBK3 w - - 0 1").opposite_bishops);
    // A knight beside the bishop ends the rule.
    EXPECT_FALSE(trace_of("2b1k3/8/8/8/8/8/8/2BNK3 w - - 0 1").opposite_bishops);
}

TEST(Evaluate, TrappedBishopAndBishopPair) {
    EXPECT_EQ(trace_of("6k1/B1p5/1p6/8/8/8/8/6K1 w - - 0 1").trapped_bishops, -1500);
    EXPECT_EQ(trace_of("6k1/B7/1p6/8/8/8/8/6K1 w - - 0 1").trapped_bishops, 0);
    EXPECT_EQ(trace_of("6k1/8/8/8/8/6P1/5P1b/6K1 w - - 0 1").trapped_bishops, 1500);
    // Against a bare king (middle weight 0) each bishop scores 25 x mobility - 175; both
    // attack seven squares here, leaving the pair bonus for no pawns.
    EXPECT_EQ(trace_of("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1").bishops, 200);
    // Two dark-squared bishops are no pair: c1 and e3 reach 3 and 10 squares not their own.
    EXPECT_EQ(trace_of("4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1").bishops, 25 * 13 - 2 * 175);
}

TEST(Evaluate, DevelopmentTermsOnlyWhileTheGameIsYoung) {
    // A knight in front of e2 (-100) and both kings at home (-100, +100).
    EXPECT_EQ(trace_of("rnbqkbnr/pppppppp/8/8/8/4N3/PPPPPPPP/R1BQKB1R w KQkq - 0 1").development, -100);
    // The queen strays to the rim: -200.
    EXPECT_EQ(trace_of("rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1").development, -200);
    // No castling rights and every minor piece developed: the switch stays off.
    EXPECT_EQ(trace_of("r2qk2r/pppbbppp/2n2n2/8/8/2N2N2/PPPBBPPP/R2QK2R w - - 0 1").development, 0);
    // Too little material left: off as well.
    EXPECT_EQ(trace_of("4k3/pppppppp/8/8/8/4N3/PPPPPPPP/4K3 w - - 0 1").development, 0);
}

TEST(Evaluate, LazyMarginFollowsThePositionalPart) {
    PositionPtr quiet = read_position(engine_test::START_FEN);
    prepare_search(quiet.get());
    EXPECT_EQ(lazy_margin, 2000);
    evaluate_position(quiet.get());
    EXPECT_EQ(lazy_margin, 2000);  // (31 x 2000 + 2000) >> 5
    PositionPtr race = read_position("8/8/8/8/P7/5k2/8/7K w - - 0 1");
    prepare_search(race.get());
    EvalTrace trace{};
    const int raw = evaluate_traced(race.get(), &trace);
    evaluate_position(race.get());
    EXPECT_EQ(lazy_margin, std::abs(raw - trace.material));
}

}  // namespace
