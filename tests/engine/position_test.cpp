// make/unmake: every field restored, incremental state equal to a rebuild from the board.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/HashTables.h"
#include "engine/Tables.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// Everything make_move keeps incrementally equals a rebuild of the same board.
void expect_matches_rebuild(const EnginePosition* pos, const char* context) {
    // position_inconsistency returns null when everything matches a rebuild, or the name of the
    // first part that differs. EXPECT_STREQ with nullptr passes only if the result is null.
    EXPECT_STREQ(position_inconsistency(pos), nullptr) << context;
}

// Deterministic walk generator (tests keep away from the process-wide random source).
struct Lcg {
    // Seeded per walk, so each seed replays the same line.
    uint64_t state;
    int next(int bound) {
        // A 64-bit LCG; unsigned overflow wraps modulo 2^64.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the high bits, because the low bits of a power-of-two LCG cycle quickly. bound
        // must be positive, which the empty check in random_walk guarantees.
        return int((state >> 33) % uint64_t(bound));
    }
};

// Plays a random line, checking every make against a rebuild, then unmakes it all and checks
// that the record is bit for bit the one before the line.
void random_walk(const char* fen, uint64_t seed, int plies) {
    PositionPtr pos = read_position(fen);
    EnginePosition before;
    // A byte snapshot, so the final memcmp also catches a field that unmake leaves changed even
    // when it looks logically unused.
    std::memcpy(static_cast<void*>(&before), pos.get(), sizeof before);
    Lcg lcg{seed};
    // Room for 64 plies; plies must not exceed that.
    EngineMove line[64];
    int made = 0;
    for (; made < plies; ++made) {
        std::vector<EngineMove> moves = legal_moves(pos.get());
        if (moves.empty()) break;
        line[made] = moves[size_t(lcg.next(int(moves.size())))];
        make_move(pos.get(), line[made]);
        expect_matches_rebuild(pos.get(), fen);
        // Stops at the first failure so one bad make does not bury the log. The position is owned
        // by pos and is freed either way.
        if (::testing::Test::HasFailure()) return;
    }
    while (made > 0) unmake_move(pos.get(), line[--made]);
    EXPECT_EQ(std::memcmp(&before, pos.get(), sizeof before), 0) << fen;
}

TEST(EnginePosition, RandomLinesKeepIncrementalStateExact) {
    // The last FEN adds promotions for both sides, a live en-passant square and castling rights.
    // That gives 7 positions times 12 seeds times up to 40 plies.
    const char* fens[] = {START_FEN, KIWIPETE_FEN, POSITION3_FEN, POSITION4_FEN, POSITION5_FEN,
                          POSITION6_FEN, "4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1"};
    for (const char* fen : fens)
        for (uint64_t seed = 1; seed <= 12; ++seed) random_walk(fen, seed, 40);
}

TEST(EnginePosition, EveryMoveOfAPositionUnmakesExactly) {
    PositionPtr pos = read_position(KIWIPETE_FEN);
    EnginePosition before;
    std::memcpy(static_cast<void*>(&before), pos.get(), sizeof before);
    EngineMove moves[MAX_MOVES];
    // Pseudo-legal moves, including ones that leave the king in check, must still make and unmake
    // without a trace.
    int count = generate_pseudo_moves(pos.get(), moves);
    for (int i = 0; i < count; ++i) {
        make_move(pos.get(), moves[i]);
        expect_matches_rebuild(pos.get(), "kiwipete");
        unmake_move(pos.get(), moves[i]);
        EXPECT_EQ(std::memcmp(&before, pos.get(), sizeof before), 0) << std::hex << moves[i];
    }
}

TEST(EnginePosition, EnPassantSquareOnlyWhenAPawnCanTake) {
    PositionPtr pos = read_position(START_FEN);
    make_move(pos.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    // No black pawn stands on d4 or f4, so no en-passant square is recorded.
    EXPECT_EQ(pos->ep_square, 0);

    PositionPtr other = read_position("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    make_move(other.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    // The d4 pawn can take on e3, so the square is kept.
    EXPECT_EQ(other->ep_square, E3);
    expect_matches_rebuild(other.get(), "ep set");
}

TEST(EnginePosition, CastlingAndCornerCaptures) {
    PositionPtr pos = read_position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    make_move(pos.get(), WHITE_CASTLE_KING_MOVE);
    EXPECT_EQ(pos->board[G1], KING);
    EXPECT_EQ(pos->board[F1], ROOK);
    EXPECT_EQ(pos->king_square[WHITE], G1);
    // Castling clears both white rights and leaves black's.
    EXPECT_EQ(pos->castling_rights, CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
    // The test expects castling to reset the fifty-move count.
    EXPECT_EQ(pos->undo_top->fifty_count, 0);

    PositionPtr capture = read_position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    make_move(capture.get(), make_move_word(H1, H8, MOVE_CAPTURE));
    // Both the mover's and the victim's king-side rights go.
    EXPECT_EQ(capture->castling_rights, CASTLE_WHITE_QUEEN | CASTLE_BLACK_QUEEN);
    expect_matches_rebuild(capture.get(), "corner capture");
}

TEST(EnginePosition, PromotionMaterialAndKindMask) {
    PositionPtr pos = read_position("4k3/1P5P/8/8/8/8/8/4K3 w - - 0 1");
    const int material = pos->material[WHITE];
    make_move(pos.get(), make_move_word(B7, B8, MOVE_PROMOTE_KNIGHT));
    // A knight promotion adds 2500 to white's material. A knight counts 3500 toward non-pawn
    // material, so the removed pawn accounts for the 1000 difference.
    EXPECT_EQ(pos->material[WHITE], material + 2500);
    EXPECT_EQ(pos->non_pawn_material[WHITE], 3500);
    // One bit per piece kind at bit kind-1; kings do not appear in the mask. The h7 pawn keeps the
    // pawn bit set.
    EXPECT_EQ(pos->kind_mask[WHITE], (1 << (PAWN - 1)) | (1 << (KNIGHT - 1)));
    // A black king move hands the turn back to white.
    make_move(pos.get(), make_move_word(E8, F7));
    make_move(pos.get(), make_move_word(H7, H8, MOVE_PROMOTE_QUEEN));
    // With the last pawn promoted, the pawn bit clears and the queen bit is set.
    EXPECT_EQ(pos->kind_mask[WHITE], (1 << (KNIGHT - 1)) | (1 << (QUEEN - 1)));
    expect_matches_rebuild(pos.get(), "promotions");
}

TEST(EnginePosition, FiftyMoveCountAndNullMove) {
    PositionPtr pos = read_position("4k3/8/8/8/3p4/8/4P3/4K2N w - - 0 1");
    make_move(pos.get(), make_move_word(H1, G3));
    // Quiet piece moves raise the count by one each; the pawn move resets it.
    EXPECT_EQ(pos->undo_top->fifty_count, 1);
    make_move(pos.get(), make_move_word(E8, E7));
    EXPECT_EQ(pos->undo_top->fifty_count, 2);
    make_move(pos.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    EXPECT_EQ(pos->undo_top->fifty_count, 0);
    ASSERT_EQ(pos->ep_square, E3);

    EnginePosition before;
    std::memcpy(static_cast<void*>(&before), pos.get(), sizeof before);
    // Taken with black to move and a live e3 square. The null move drops the square and hands the
    // turn to white.
    make_null_move(pos.get());
    EXPECT_EQ(pos->ep_square, 0);
    EXPECT_EQ(pos->side_to_move, WHITE);
    EXPECT_EQ(pos->ply_count, before.ply_count + 1);
    expect_matches_rebuild(pos.get(), "null move");
    unmake_null_move(pos.get());
    // unmake_null_move must restore every byte, the en-passant square included.
    EXPECT_EQ(std::memcmp(&before, pos.get(), sizeof before), 0);
}

TEST(EnginePosition, KeyIncludesTheNoEnPassantKey) {
    // The key of "no en-passant square" (entry 0) is part of every key without one, so keys made
    // by make_move (which swaps en-passant keys, 0 included) equal rebuilt ones.
    PositionPtr pos = read_position("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    // The side key lives in zobrist_ep_keys at index ZOBRIST_SIDE_KEY. It is present here because
    // black is to move.
    const uint64_t expected = zobrist_piece_keys[WHITE][KING][E1] ^ zobrist_piece_keys[BLACK][KING][E8] ^
                              zobrist_castle_keys[0] ^ zobrist_ep_keys[ZOBRIST_SIDE_KEY] ^ zobrist_ep_keys[0];
    EXPECT_EQ(pos->hash_key, expected);
    // With no pawns on the board, the pawn key is 0.
    EXPECT_EQ(pos->pawn_hash_key, 0u);
    PositionPtr ep = read_position("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    ASSERT_EQ(ep->ep_square, E3);
    PositionPtr no_ep = read_position("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    // The two positions differ only in the en-passant square, so their keys differ by exactly the
    // swap of ep[0] for ep[E3].
    EXPECT_EQ(ep->hash_key ^ no_ep->hash_key, zobrist_ep_keys[E3] ^ zobrist_ep_keys[0]);
}

TEST(EnginePosition, ConsistencyCheckNamesWhatDiffersFromARebuild) {
    // Each case flips one field of a fresh start position and expects the report to name that
    // field.
    const struct {
        void (*corrupt)(EnginePosition*);
        const char* part;
    } cases[] = {
        {[](EnginePosition* p) { p->attacks_to[E4] ^= square_bit(G1); }, "attack maps"},
        {[](EnginePosition* p) { p->pieces[WHITE][KNIGHT] ^= square_bit(B1); }, "piece sets"},
        {[](EnginePosition* p) { p->board[E4] = KNIGHT; }, "board"},
        {[](EnginePosition* p) { p->board[E2] = 0; }, "board"},
        {[](EnginePosition* p) { p->sliders ^= square_bit(A1); }, "sliders"},
        {[](EnginePosition* p) { p->hash_key ^= 1; }, "hash key"},
        {[](EnginePosition* p) { p->pawn_hash_key ^= 1; }, "pawn hash key"},
        {[](EnginePosition* p) { p->material[BLACK] += 1; }, "material"},
        {[](EnginePosition* p) { p->non_pawn_material[WHITE] -= 1; }, "non-pawn material"},
        {[](EnginePosition* p) { p->kind_mask[BLACK] &= ~(1 << (QUEEN - 1)); }, "kind mask"},
        {[](EnginePosition* p) { p->king_square[WHITE] = E2; }, "king square"},
    };
    for (const auto& c : cases) {
        PositionPtr pos = read_position(START_FEN);
        // Confirms the fresh position is consistent before the corruption is applied.
        ASSERT_STREQ(position_inconsistency(pos.get()), nullptr);
        c.corrupt(pos.get());
        EXPECT_STREQ(position_inconsistency(pos.get()), c.part);
    }
}

TEST(EnginePosition, SideInCheck) {
    // The e2 rook stands next to the e1 king and checks it. Black's e8 king is untouched.
    PositionPtr pos = read_position("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_TRUE(side_in_check(pos.get(), WHITE));
    EXPECT_FALSE(side_in_check(pos.get(), BLACK));
}

}  // namespace
