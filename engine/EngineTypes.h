#pragma once
// Basic engine values: squares, square sets, piece codes, move words and score units.
#include <cstdint>

// Square a1 = 0, b1 = 1, ... h8 = 63. File = s & 7 (0 = a), rank = s >> 3 (0 = rank 1).
// A square set holds square s at bit 63 - s: a1 is the most significant bit, h8 the least.
using SquareSet = uint64_t;

// 32-bit move word (see the MOVE_* bits below); 0 means no move.
using EngineMove = int32_t;

constexpr SquareSet square_bit(int square) { return SquareSet(1) << (63 - square); }
constexpr int square_file(int square) { return square & 7; }
constexpr int square_rank(int square) { return square >> 3; }
constexpr int make_square(int file, int rank) { return rank * 8 + file; }

enum Square : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};

// Sides.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece kinds; the board holds +kind for white, -kind for black, 0 for empty.
constexpr int NO_PIECE = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;

// Move word bits: the from-square in bits 0-5, the to-square in bits 6-11, flags above.
constexpr EngineMove MOVE_FROM_MASK = 0x3F;
constexpr int MOVE_TO_SHIFT = 6;
constexpr EngineMove MOVE_TO_MASK = MOVE_FROM_MASK << MOVE_TO_SHIFT;
constexpr EngineMove MOVE_CAPTURE = 0x2000;
constexpr EngineMove MOVE_CASTLE_KING = 0x4000;
constexpr EngineMove MOVE_CASTLE_QUEEN = 0x8000;
constexpr EngineMove MOVE_DOUBLE_STEP = 0x10000;
constexpr EngineMove MOVE_PROMOTE_QUEEN = 0x20000;
constexpr EngineMove MOVE_PROMOTE_ROOK = 0x40000;
constexpr EngineMove MOVE_PROMOTE_BISHOP = 0x80000;
constexpr EngineMove MOVE_PROMOTE_KNIGHT = 0x100000;
constexpr EngineMove MOVE_EN_PASSANT = 0x200000;
constexpr EngineMove MOVE_NULL = 0x400000;
constexpr EngineMove MOVE_PLACEHOLDER = 0x800000;
constexpr EngineMove MOVE_CASTLE_MASK = MOVE_CASTLE_KING | MOVE_CASTLE_QUEEN;
constexpr EngineMove MOVE_PROMOTION_MASK = 0x1E0000;
// A move is quiet when none of these bits (capture, promotions, en passant) is set.
constexpr EngineMove MOVE_NOT_QUIET_MASK = 0x3E2000;

constexpr int move_from(EngineMove move) { return move & MOVE_FROM_MASK; }
constexpr int move_to(EngineMove move) { return (move >> MOVE_TO_SHIFT) & MOVE_FROM_MASK; }
constexpr EngineMove make_move_word(int from, int to, EngineMove flags = 0) {
    return from | (to << MOVE_TO_SHIFT) | flags;
}

// The four castling words (the king's move).
constexpr EngineMove WHITE_CASTLE_KING_MOVE = make_move_word(E1, G1, MOVE_CASTLE_KING);
constexpr EngineMove BLACK_CASTLE_KING_MOVE = make_move_word(E8, G8, MOVE_CASTLE_KING);
constexpr EngineMove WHITE_CASTLE_QUEEN_MOVE = make_move_word(E1, C1, MOVE_CASTLE_QUEEN);
constexpr EngineMove BLACK_CASTLE_QUEEN_MOVE = make_move_word(E8, C8, MOVE_CASTLE_QUEEN);

constexpr bool move_is_quiet(EngineMove move) { return (move & MOVE_NOT_QUIET_MASK) == 0; }
// Piece kind a promotion word turns the pawn into, 0 when the move is no promotion.
constexpr int promotion_kind(EngineMove move) {
    return (move & MOVE_PROMOTE_QUEEN)    ? QUEEN
           : (move & MOVE_PROMOTE_ROOK)   ? ROOK
           : (move & MOVE_PROMOTE_BISHOP) ? BISHOP
           : (move & MOVE_PROMOTE_KNIGHT) ? KNIGHT
                                          : 0;
}

// Castling rights bits.
constexpr int CASTLE_WHITE_KING = 1;
constexpr int CASTLE_WHITE_QUEEN = 2;
constexpr int CASTLE_BLACK_KING = 4;
constexpr int CASTLE_BLACK_QUEEN = 8;
// Per side: {king side, queen side}.
constexpr int castle_rights_mask[2][2] = {{CASTLE_WHITE_KING, CASTLE_WHITE_QUEEN},
                                           {CASTLE_BLACK_KING, CASTLE_BLACK_QUEEN}};

// Scores are from the side to move's view; a pawn is 1000, a mate at ply p is MATE_SCORE - p.
constexpr int PAWN_VALUE = 1000;
constexpr int MATE_SCORE = 200000;
// Scores beyond this magnitude are mate scores (stored relative to the node in the tables).
constexpr int MATE_BOUND = 100000;
// Search depth counts in sixteenths of a ply.
constexpr int ONE_PLY = 16;

// Room for every pseudo-legal move of any position the engine accepts (at most 16 pieces per
// side: 15 queens and a king stay below 420 moves). Every move list is at least this long.
constexpr int MAX_MOVES = 512;
// Undo records per position record.
constexpr int UNDO_STACK_SIZE = 1000;
