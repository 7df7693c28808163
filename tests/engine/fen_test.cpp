// Reading FEN texts: the game's own texts as written, anything else bounded and answered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Tables.h"
#include "platform/foundation/Log.h"
#include "tests/engine/EngineTestSupport.h"

using namespace engine_test;

namespace {

// engine_init runs before each read. The accepted flag and the optional EPD list are passed
// through to position_from_fen.
PositionPtr read_checked(const char* fen, bool* accepted, EpdMoves* epd = nullptr) {
    engine_init();
    return PositionPtr(position_from_fen(fen, epd, accepted));
}

TEST(Fen, PlainTexts) {
    bool ok = false;
    PositionPtr kings = read_checked("8/8/8/8/8/8/8/K6k w - - 0 1", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(kings->castling_rights, 0);
    EXPECT_EQ(kings->ep_square, 0);
    EXPECT_EQ(kings->ply_count, 0);
    // The white king on a1 has a2, b1 and b2, and the black king on h1 is too far to cover any of
    // them.
    EXPECT_EQ(legal_moves(kings.get()).size(), 3u);

    PositionPtr start = read_checked(START_FEN, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(start->castling_rights, 15);
    EXPECT_EQ(start->side_to_move, WHITE);
    // 8 pawns at 1000, two knights and two bishops at 3500 each, two rooks at 5500 and a queen at
    // 11000 sum to 44000, with no value for the king.
    EXPECT_EQ(start->material[WHITE], 8 * 1000 + 2 * 3500 + 2 * 3500 + 2 * 5500 + 11000);
    EXPECT_EQ(start->board[D1], QUEEN);
    EXPECT_EQ(start->board[E8], -KING);
    EXPECT_EQ(start->king_square[BLACK], E8);
    EXPECT_EQ(start->kind_mask[WHITE], 31);
}

TEST(Fen, EnPassantSquareNobodyCanTakeIsKept) {
    bool ok = false;
    // The square is kept even though no black pawn stands beside e4. The count of 20 shows that no
    // en passant move is generated from it.
    PositionPtr pos = read_checked("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pos->ep_square, E3);
    EXPECT_EQ(legal_moves(pos.get()).size(), 20u);
}

TEST(Fen, ImpossibleEnPassantSquaresAreDropped) {
    const char* texts[] = {
        // Written for the side that made the double step: no pawn of the mover passed it.
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",  // no pawn beyond it
        "4k3/8/8/4p3/8/8/8/4K3 w - e4 0 1",  // wrong rank
    };
    // Each of these texts is still accepted; only the square is cleared.
    for (const char* text : texts) {
        bool ok = false;
        PositionPtr pos = read_checked(text, &ok);
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(pos->ep_square, 0) << text;
    }
    // White to move with e3 and a white pawn on d2: no capture of its own pawn.
    std::vector<int> moves;
    engine_legal_moves(moves, "4k3/8/8/8/4P3/8/3P4/4K3 w - e3 0 1");
    // The text is accepted, and no generated move carries the en passant flag.
    for (int move : moves) EXPECT_FALSE(move & MOVE_EN_PASSANT);
}

TEST(Fen, HyphensReadLikeDigits) {
    PositionPtr digits = read_position("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    PositionPtr hyphens = read_position("----k---/--------/8/8/8/8/8/R---K--R w KQ - 0 1");
    // Each hyphen counts as one empty square, so both the board and the hash key match the digit
    // form.
    EXPECT_EQ(std::memcmp(digits->board, hyphens->board, sizeof digits->board), 0);
    EXPECT_EQ(digits->hash_key, hyphens->hash_key);
}

TEST(Fen, CastlingLettersInOrder) {
    const char* home = "r3k2r/8/8/8/8/8/8/R3K2R w ";
    struct Case { const char* field; int rights; };
    // The rights bits are K=1, Q=2, k=4 and q=8. Letters count only in KQkq order, so "Qk" gives
    // 2+4=6, while "kQ" keeps only k and gives 4.
    const Case cases[] = {{"KQkq", 15}, {"Qk", 6}, {"kQ", 4}, {"-", 0}, {"K", 1}, {"q", 8}};
    for (const Case& c : cases) {
        std::string text = std::string(home) + c.field + " - 0 1";
        PositionPtr pos = read_position(text.c_str());
        EXPECT_EQ(pos->castling_rights, c.rights) << c.field;
    }
    // Rights without king and rook at home are dropped.
    PositionPtr moved = read_position("r3k3/8/8/8/8/8/8/1R2K2R w KQkq - 0 1");
    // The white rook on b1 instead of a1 drops Q, and the empty h8 drops k, leaving K and q.
    EXPECT_EQ(moved->castling_rights, CASTLE_WHITE_KING | CASTLE_BLACK_QUEEN);
    PositionPtr no_king = read_position("r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1");
    // The white king on f1 drops both white rights, and its square is read without putting it in
    // check.
    EXPECT_EQ(no_king->castling_rights, CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
    EXPECT_FALSE(side_in_check(no_king.get(), WHITE));
}

TEST(Fen, EpdOperationsFillLocalLists) {
    EpdMoves epd;
    bool ok = false;
    // bm holds two SAN moves: Qxf6 becomes a capture word and O-O becomes the castle word. The id
    // operation adds nothing to either list.
    PositionPtr pos = read_checked(
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - bm Qxf6 O-O; am Bxa6; id \"x\";",
        &ok, &epd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(epd.best_moves[0], make_move_word(F3, F6, MOVE_CAPTURE));
    EXPECT_EQ(epd.best_moves[1], WHITE_CASTLE_KING_MOVE);
    // A zero word ends each list.
    EXPECT_EQ(epd.best_moves[2], 0);
    EXPECT_EQ(epd.avoid_moves[0], make_move_word(E2, A6, MOVE_CAPTURE));
    EXPECT_EQ(epd.avoid_moves[1], 0);

    // Past 255 moves in one operation and past 14 operations the rest is ignored.
    std::string many = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm";
    for (int i = 0; i < 400; ++i) many += " e4";
    for (int i = 0; i < 20; ++i) many += "; am Nf3";
    PositionPtr big = read_checked(many.c_str(), &ok, &epd);
    EXPECT_TRUE(ok);
    // Of the 400 e4 entries only the first 255 are stored, at indices 0 to 254, and index 255
    // holds the terminating zero.
    EXPECT_EQ(epd.best_moves[254], make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    EXPECT_EQ(epd.best_moves[255], 0);
    // The am operations that fit still fill the avoid list, whose first entry is Nf3.
    EXPECT_EQ(epd.avoid_moves[0], make_move_word(G1, F3));
}

TEST(Fen, MalformedTextsAreRejectedWithALogLine) {
    const char* texts[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",      // nine squares in a rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN2 w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",     // nine ranks
        "8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1",       // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq - 0 1",       // two white kings
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                                 // pawn on rank 1
        "p3k3/8/8/8/8/8/8/4K3 w - - 0 1",                                 // pawn on rank 8
        "QQQQkQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/4K3 w - - 0 1",               // too many pieces
        "4k3/8/8/8/8/8/8/4K3 w - z9 0 1",                                 // en passant off the board
        "4k3/8/8/8/8/8/8/4K3 w - e 0 1",
    };
    for (const char* text : texts) {
        // The capture collects every log line written while it is in scope.
        platform::LogCapture log;
        bool ok = true;
        PositionPtr pos = read_checked(text, &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_FALSE(log.lines().empty()) << text;
        // A rejected text still yields a position object, but an empty one, so callers need no
        // null check.
        EXPECT_EQ(occupied_squares(pos.get()), 0u) << text;
        // The vector is filled beforehand to show that a rejected text clears it.
        std::vector<int> moves{1, 2, 3};
        engine_legal_moves(moves, text);
        EXPECT_TRUE(moves.empty()) << text;
        EXPECT_EQ(engine_is_check(text), 0) << text;
    }
    // A null text is answered as no check.
    EXPECT_EQ(engine_is_check(nullptr), 0);
}

TEST(Fen, ArbitraryBytesStayInBounds) {
    // Deterministic garbage mixed from FEN characters; the sanitizers watch every access.
    const char alphabet[] = "pnbrqkPNBRQK12345678/- wb-KQkqa1h8e3e6;bmam xO0=+#9\t";
    // Most of these texts are rejected; keep their log lines out of the test output.
    platform::LogSink previous = platform::setLogSink([](const std::string&) {});
    // A fixed seed for the linear congruential generator gives the same 3000 texts on every run.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::vector<int> moves;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // High bits of the state give lengths from 0 to 89.
        int length = int((state >> 40) % 90);
        for (int i = 0; i < length; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // sizeof alphabet - 1 leaves out the terminating null, so the null character never
            // enters a text.
            text += alphabet[(state >> 33) % (sizeof alphabet - 1)];
        }
        engine_legal_moves(moves, text.c_str());
        (void)engine_is_check(text.c_str());
        EpdMoves epd;
        bool ok = false;
        PositionPtr pos = read_checked(text.c_str(), &ok, &epd);
        if (ok) {
            // An accepted text must never yield more moves than the fixed MAX_MOVES buffer in
            // legal_moves can hold.
            EXPECT_LE(legal_moves(pos.get()).size(), size_t(MAX_MOVES));
        }
    }
    platform::setLogSink(previous);
}

TEST(Fen, PositionCopyIsDeep) {
    PositionPtr pos = read_position(START_FEN);
    make_move(pos.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    PositionPtr copy(position_copy(pos.get()));
    // The copy has its own undo stack, holding the one move played.
    EXPECT_NE(copy->undo_stack, pos->undo_stack);
    EXPECT_EQ(copy->undo_top - copy->undo_stack, 1);
    // Undoing on the copy puts the pawn back on e2 there, while the original keeps its pawn on e4.
    unmake_move(copy.get(), make_move_word(E2, E4, MOVE_DOUBLE_STEP));
    EXPECT_EQ(copy->board[E2], PAWN);
    EXPECT_EQ(pos->board[E4], PAWN);
}

}  // namespace
