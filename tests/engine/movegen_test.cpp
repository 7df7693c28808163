// Move order, legality, check tests, repetition and SAN text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

using Texts = std::vector<std::string>;

// Linear scan for an exact string match; an empty list gives false.
bool contains(const Texts& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

// Pawn moves come first, file by file, with the single step before the double step, and the knight
// moves follow. The words must match flags too: a2-a4 carries MOVE_DOUBLE_STEP, so a bare a2-a4
// word would not compare equal to moves[1].
TEST(MoveGen, StartPositionOrder) {
    PositionPtr pos = read_position(START_FEN);
    EXPECT_EQ(legal_san(pos.get()),
              (Texts{"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3", "f4", "g3",
                     "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"}));
    std::vector<EngineMove> moves = legal_moves(pos.get());
    EXPECT_EQ(moves[0], make_move_word(A2, A3));
    EXPECT_EQ(moves[1], make_move_word(A2, A4, MOVE_DOUBLE_STEP));
}

// In the first position the only capture is exd5; the d6 square is given, but no white pawn stands
// beside d5, so no en-passant capture exists. In the second, e5 beside d5 can take en passant, and
// that capture is expected at the very end of the list, after the quiet moves.
TEST(MoveGen, CapturesFirstVictimByVictimThenQuietThenEnPassant) {
    // Captures come first and en-passant captures last.
    PositionPtr pos = read_position("4k3/8/4p3/3p4/4P3/8/8/4K3 w - d6 0 1");
    Texts texts = legal_san(pos.get());
    // Guards front() below, which would be undefined on an empty vector.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "exd5");
    PositionPtr ep = read_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    Texts ep_texts = legal_san(ep.get());
    EXPECT_EQ(ep_texts.back(), "exd6");
    EXPECT_EQ(legal_moves(ep.get()).back(), make_move_word(E5, D6, MOVE_EN_PASSANT));
}

// One hand-checked position. A count of -1 skips the size check, and present and absent hold SAN
// texts that must or must not appear, check suffixes included.
struct TargetedCase {
    const char* name;
    const char* fen;
    int count;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST(MoveGen, TargetedPositions) {
    // In the illegal en-passant case, exd6 takes both pawns off the fifth rank at once, opening
    // h5-a5 to the rook, so the count drops from the legal case's 7 to 6. In the promotion case,
    // "e8=Q" is absent only because the listed text carries the check suffix, e8=Q+.
    const TargetedCase cases[] = {
        {"three king moves", "8/8/8/8/8/8/8/K6k w - - 0 1", 3, {"Kb1", "Ka2", "Kb2"}, {}},
        // Taking en passant would expose the king on the fifth rank.
        {"illegal en passant", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 6, {"Kb6"}, {"exd6"}},
        {"legal en passant", "8/8/8/K2pP3/8/8/8/7k w - d6 0 1", 7, {"exd6"}, {}},
        {"castling through attacked f1", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", -1, {}, {"O-O"}},
        {"castling with attacked b1 is fine", "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", -1,
         {"O-O-O", "O-O"}, {}},
        {"no castling out of check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", -1, {}, {"O-O", "O-O-O"}},
        {"no castling when blocked", "4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", -1, {}, {"O-O", "O-O-O"}},
        {"promotion gives check", "3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", -1,
         {"e8=Q+", "e8=R+", "e8=N", "e8=B"}, {"e8=Q"}},
        {"capture promotion mates", "1r5k/P7/7K/8/8/8/8/8 w - - 0 1", -1, {"axb8=Q#", "axb8=R#"}, {}},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, {}, {}},
        {"checkmate", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, {}, {}},
        {"king escapes", "4k3/8/8/8/1b6/8/4r3/3K4 w - - 0 1", -1, {"Kxe2", "Kc1"}, {"Kd2", "Kc2"}},
    };
    for (const TargetedCase& c : cases) {
        PositionPtr pos = read_position(c.fen);
        Texts texts = legal_san(pos.get());
        // Only cases with a real count, meaning count >= 0, check the size of the list.
        if (c.count >= 0) {
            EXPECT_EQ(int(texts.size()), c.count) << c.name;
        }
        for (const std::string& t : c.present) EXPECT_TRUE(contains(texts, t)) << c.name << ": " << t;
        for (const std::string& t : c.absent) EXPECT_FALSE(contains(texts, t)) << c.name << ": " << t;
        // With a null output buffer, generate_legal_moves is expected to return 0 when the side
        // has no legal move and 1 otherwise, so it agrees with an empty SAN list in stalemate and
        // mate.
        EXPECT_EQ(generate_legal_moves(pos.get(), nullptr), texts.empty() ? 0 : 1) << c.name;
    }
}

// Promotion captures come in the order queen, knight, rook, bishop, with the knight ahead of the
// rook. ASSERT_GE keeps the indexing below in range.
TEST(MoveGen, PromotionCaptureOrder) {
    PositionPtr pos = read_position("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<EngineMove> moves = legal_moves(pos.get());
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], make_move_word(A7, B8, MOVE_CAPTURE | MOVE_PROMOTE_QUEEN));
    EXPECT_EQ(moves[1], make_move_word(A7, B8, MOVE_CAPTURE | MOVE_PROMOTE_KNIGHT));
    EXPECT_EQ(moves[2], make_move_word(A7, B8, MOVE_CAPTURE | MOVE_PROMOTE_ROOK));
    EXPECT_EQ(moves[3], make_move_word(A7, B8, MOVE_CAPTURE | MOVE_PROMOTE_BISHOP));
}

// 218 is the most legal moves known for one position, so this checks that the move buffers are
// large enough. It also checks that the FEN-string entry point, which fills a vector<int>, gives
// the same count as legal_moves.
TEST(MoveGen, MostMovesFitTheList) {
    // The position with 218 legal moves.
    PositionPtr pos = read_position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    EXPECT_EQ(legal_moves(pos.get()).size(), 218u);
    std::vector<int> out;
    engine_legal_moves(out, "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    EXPECT_EQ(out.size(), 218u);
}

// Nbd2 uses the file because the knights are on different files. R1e2 uses the rank because both
// rooks are on the e-file. In Qa1b2 the queen on a3 shares a1's file and the queen on c1 shares
// its rank, so neither alone is unique. In Q1b2 only a3 competes, on the same file, so the rank
// suffices.
TEST(MoveGen, FormatSanDisambiguation) {
    struct Case { const char* fen; EngineMove move; const char* san; };
    // In the pinned case, the e2 knight is pinned by the e7 rook against the e1 king, so it cannot
    // reach c3 and no disambiguation is printed.
    const Case cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", make_move_word(B1, D2), "Nbd2"},
        {"k7/8/8/8/8/4R3/8/4R1K1 w - - 0 1", make_move_word(E1, E2), "R1e2"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", make_move_word(E4, D5, MOVE_CAPTURE), "exd5"},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move_word(E7, E8, MOVE_PROMOTE_QUEEN), "e8=Q+"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE_CASTLE_QUEEN_MOVE, "O-O-O"},
        // A pinned rival does not count.
        {"4k3/4r3/8/1N6/8/8/4N3/4K3 w - - 0 1", make_move_word(B5, C3), "Nc3"},
        {"8/8/8/7k/8/Q7/8/Q1Q4K w - - 0 1", make_move_word(A1, B2), "Qa1b2"},
        {"8/8/8/7k/8/Q7/8/Q6K w - - 0 1", make_move_word(A1, B2), "Q1b2"},
    };
    // A full string match, so the suffixes and the disambiguation must be exact.
    for (const Case& c : cases) {
        PositionPtr pos = read_position(c.fen);
        EXPECT_STREQ(format_san(pos.get(), c.move), c.san) << c.fen;
    }
}

TEST(MoveGen, ParseSanMove) {
    // Kiwipete has castling on both wings, promotions are absent, and there are many ambiguous
    // pieces, which makes it a broad round-trip set.
    PositionPtr pos = read_position(KIWIPETE_FEN);
    // Every legal move reads back from its own text.
    for (EngineMove move : legal_moves(pos.get())) {
        std::string san = format_san(pos.get(), move);
        EXPECT_EQ(parse_san_move(pos.get(), san.c_str()), move) << san;
    }
    // Input is lenient: zeros for castling, lowercase o, and the bare file pair "de" for the d5xe6
    // capture. Malformed, illegal or null text gives 0.
    EXPECT_EQ(parse_san_move(pos.get(), "0-0"), WHITE_CASTLE_KING_MOVE);
    EXPECT_EQ(parse_san_move(pos.get(), "o-o-o"), WHITE_CASTLE_QUEEN_MOVE);
    EXPECT_EQ(parse_san_move(pos.get(), "de"), make_move_word(D5, E6, MOVE_CAPTURE));
    EXPECT_EQ(parse_san_move(pos.get(), "Ke9"), 0);
    EXPECT_EQ(parse_san_move(pos.get(), "Kg1"), 0);  // only the castling text names castling
    EXPECT_EQ(parse_san_move(pos.get(), "e8=K"), 0);
    EXPECT_EQ(parse_san_move(pos.get(), "="), 0);
    EXPECT_EQ(parse_san_move(pos.get(), ""), 0);
    EXPECT_EQ(parse_san_move(pos.get(), nullptr), 0);

    // A move that would leave the king in check is not read.
    PositionPtr pinned = read_position("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
    // The e2 bishop is pinned by the e7 rook against the e1 king.
    EXPECT_EQ(parse_san_move(pinned.get(), "Bd3"), 0);
    PositionPtr promotion = read_position("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(parse_san_move(promotion.get(), "b8=N"), make_move_word(B7, B8, MOVE_PROMOTE_KNIGHT));
    // A promotion with no piece letter reads as a queen promotion.
    EXPECT_EQ(parse_san_move(promotion.get(), "b8"), make_move_word(B7, B8, MOVE_PROMOTE_QUEEN));
}

TEST(MoveGen, MoveGivesCheck) {
    struct Case { const char* fen; EngineMove move; bool check; };
    // In the rook cases, a1-a8 hits the e8 king along the eighth rank, while a7 and b7 do not. The
    // discovered cases show the mover uncovering the e1 rook on the e-file; e3-d3 is the king
    // itself stepping off the line. A knight promoting on d8 does not attack e8, but a queen does.
    const Case cases[] = {
        {"8/8/8/8/7p/8/6K1/k7 b - - 0 1", make_move_word(H4, H3), true},
        {"8/8/8/8/p7/8/8/k6K b - - 0 1", make_move_word(A4, A3), false},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", make_move_word(E4, F6), true},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", make_move_word(E4, C5), false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move_word(A1, A8), true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move_word(A1, A7), false},
        {"4k3/8/8/8/8/8/8/1R2K3 w - - 0 1", make_move_word(B1, B7), false},
        // Discovered checks.
        {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", make_move_word(E4, C5), true},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", make_move_word(E4, C6), true},
        {"4k3/8/8/8/8/4K3/8/4R3 w - - 0 1", make_move_word(E3, D3), true},
        // Stepping along the line keeps it blocked.
        {"4k3/8/8/8/8/4K3/8/4R3 w - - 0 1", make_move_word(E3, E2), false},
        {"3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move_word(E7, D8, MOVE_CAPTURE | MOVE_PROMOTE_QUEEN), true},
        {"3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move_word(E7, D8, MOVE_CAPTURE | MOVE_PROMOTE_KNIGHT), false},
    };
    for (const Case& c : cases) {
        PositionPtr pos = read_position(c.fen);
        EXPECT_EQ(move_gives_check(pos.get(), c.move), c.check) << c.fen << " " << std::hex << c.move;
    }
    // Agrees with playing the move for every legal move of the test positions.
    for (const char* fen : {KIWIPETE_FEN, POSITION4_FEN, POSITION5_FEN, POSITION6_FEN}) {
        PositionPtr pos = read_position(fen);
        for (EngineMove move : legal_moves(pos.get())) {
            // Castling and en-passant words are left out of this comparison with the played board.
            if (move & (MOVE_CASTLE_MASK | MOVE_EN_PASSANT)) continue;
            bool predicted = move_gives_check(pos.get(), move);
            make_move(pos.get(), move);
            // After make_move, side_to_move is the opponent of the mover, so this asks whether the
            // move checked them.
            bool actual = side_in_check(pos.get(), pos->side_to_move);
            // Restores the position before the next move of the loop is tried.
            unmake_move(pos.get(), move);
            EXPECT_EQ(predicted, actual) << fen << " " << std::hex << move;
        }
    }
}

TEST(MoveGen, MoveIsPseudoLegal) {
    // The position allows promotions on a8 and b8, an en-passant capture on d6 and all four
    // castling rights, so each rejection below differs from a legal word by one detail.
    PositionPtr pos = read_position("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    // Every generated move passes.
    EngineMove moves[MAX_MOVES];
    int count = generate_pseudo_moves(pos.get(), moves);
    // Castling words are skipped here and tested separately below.
    for (int i = 0; i < count; ++i)
        if (!(moves[i] & MOVE_CASTLE_MASK)) {
            EXPECT_TRUE(move_is_pseudo_legal(pos.get(), moves[i])) << std::hex << moves[i];
        }
    // Zero and MOVE_NULL are rejected as words. Setting two promotion bits at once is also
    // rejected.
    const EngineMove rejected[] = {
        0,
        MOVE_NULL,
        make_move_word(B7, B8),                                        // last rank needs a promotion
        make_move_word(B7, A8, MOVE_CAPTURE),                          // capture onto the last rank too
        make_move_word(B7, A8, MOVE_CAPTURE | MOVE_PROMOTE_QUEEN | MOVE_PROMOTE_ROOK),
        make_move_word(E5, E6, MOVE_PROMOTE_QUEEN),                    // promotion bit off the last rank
        make_move_word(A1, A3, MOVE_PROMOTE_QUEEN),                    // promotion bit on a rook
        make_move_word(D5, D4),                                        // not the mover's piece
        make_move_word(E5, D6),                                        // diagonal without capture
        make_move_word(E5, F6, MOVE_EN_PASSANT),                       // not the en-passant square
        make_move_word(A1, A8),                                        // occupied target, no capture bit
        make_move_word(A1, B2),                                        // not in the rook's attacks
        make_move_word(A1, A3, MOVE_DOUBLE_STEP),
        make_move_word(E1, E2, MOVE_CAPTURE),                          // nothing to take
        BLACK_CASTLE_KING_MOVE,                                        // the other side's castling
        make_move_word(E1, G1, MOVE_CASTLE_QUEEN),                     // not a castling word
    };
    for (EngineMove move : rejected) EXPECT_FALSE(move_is_pseudo_legal(pos.get(), move)) << std::hex << move;
    EXPECT_TRUE(move_is_pseudo_legal(pos.get(), make_move_word(B7, A8, MOVE_CAPTURE | MOVE_PROMOTE_KNIGHT)));
    EXPECT_TRUE(move_is_pseudo_legal(pos.get(), make_move_word(E5, D6, MOVE_EN_PASSANT)));
    // A legal castling word passes when the path is free and unattacked.
    EXPECT_TRUE(move_is_pseudo_legal(pos.get(), WHITE_CASTLE_KING_MOVE));

    // Castling words go through castle_legal.
    PositionPtr attacked = read_position("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1");
    // The f2 rook attacks f1, so king-side castling fails while queen-side castling stays allowed.
    EXPECT_FALSE(move_is_pseudo_legal(attacked.get(), WHITE_CASTLE_KING_MOVE));
    EXPECT_TRUE(move_is_pseudo_legal(attacked.get(), WHITE_CASTLE_QUEEN_MOVE));
    PositionPtr pawn = read_position("4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1");
    // The e3 pawn blocks the first step, so the double step is rejected even though its flag is
    // correct.
    EXPECT_FALSE(move_is_pseudo_legal(pawn.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP)));
}

TEST(MoveGen, RepetitionCount) {
    // A knight and king shuffle that returns to the start position every four plies.
    PositionPtr pos = read_position("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    EXPECT_EQ(repetition_count(pos.get(), true), 0);
    const EngineMove shuffle[] = {make_move_word(G1, F3), make_move_word(E8, E7), make_move_word(F3, G1),
                                  make_move_word(E7, E8)};
    for (EngineMove move : shuffle) make_move(pos.get(), move);
    // After one cycle the start position has one earlier occurrence under either flag. After two
    // cycles, true counts both earlier occurrences and false still reports 1.
    EXPECT_EQ(repetition_count(pos.get(), false), 1);
    EXPECT_EQ(repetition_count(pos.get(), true), 1);
    for (EngineMove move : shuffle) make_move(pos.get(), move);
    EXPECT_EQ(repetition_count(pos.get(), true), 2);
    EXPECT_EQ(repetition_count(pos.get(), false), 1);
    // A count past 99 answers 3 at once.
    pos->undo_top->fifty_count = 100;
    EXPECT_EQ(repetition_count(pos.get(), false), 3);
    // With no reversible plies behind the position, no earlier occurrence is searched, so the
    // count is 0.
    pos->undo_top->fifty_count = 0;
    EXPECT_EQ(repetition_count(pos.get(), true), 0);
}

}  // namespace
