#pragma once
// Board geometry tables, built once by init_square_tables() and init_bitboard_tables() and
// read-only afterwards, and the ordered bit scan that fixes the order of generated moves.
#include <bit>
#include <cstdint>

#include "engine/EngineTypes.h"

// 0x88 index (rank * 16 + file) -> square, 127 off the board.
extern int mailbox_squares[128];

extern SquareSet square_bits[64];
extern SquareSet square_clear_masks[64];
// Position of the highest set bit counted from the top (bit 7 -> 0, bit 0 -> 7); 0 for 0.
extern uint8_t first_bit_of_byte[256];

// Every square but rank 8 / every square but rank 1 (for shifting pawn sets by a rank).
extern SquareSet not_rank8_mask;
extern SquareSet not_rank1_mask;

extern SquareSet file_masks[8];
extern SquareSet adjacent_file_masks[8];
// [WHITE][s]: squares of s's file strictly above s; [BLACK][s]: strictly below.
extern SquareSet forward_file_spans[2][64];
extern SquareSet rank_masks[8];
// Per side: its seventh rank (rank 7 for white, rank 2 for black) and its third (3 / 6).
extern SquareSet seventh_rank_masks[2];
extern SquareSet third_rank_masks[2];

extern SquareSet knight_attack_masks[64];
extern SquareSet king_attack_masks[64];
extern SquareSet pawn_attack_masks[2][64];
extern SquareSet bishop_line_masks[64];
extern SquareSet rook_line_masks[64];
extern SquareSet queen_line_masks[64];
// Squares strictly between a and b on a common line, else empty.
extern SquareSet between_masks[64][64];
// Squares beyond b seen from a on their common line, up to the edge, else empty.
extern SquareSet beyond_masks[64][64];
// Next square beyond t on the line from s, -1 at the edge or when t is not on a line from s.
extern int8_t ray_next_square[64][64];
// Piece walks for kinds 2-6: [k][s][s][0] is the first target; [k][s][t][0] the next target
// when t is empty, [k][s][t][1] when t is occupied; negative ends the walk.
extern int8_t next_square_table[7][64][64][2];

// Ray of each direction from a square (directions: up, right, down, left, up-left, up-right,
// down-right, down-left); used to find slider attacks through the nearest blocker.
enum Direction : int { DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT, DIR_UP_LEFT, DIR_UP_RIGHT,
                       DIR_DOWN_RIGHT, DIR_DOWN_LEFT };
extern SquareSet ray_masks[8][64];

// Maps a rank-4 square to the rank-3 square below it, rank 5 to rank 6, and back; else 0.
extern int ep_square_table[64];
// Indexed by kind: 0, 1000, 3500, 3500, 5500, 11000, 0.
extern const int material_values[7];
// " PNBRQK", indexed by kind.
extern const char piece_letters[8];

void init_square_tables();
void init_bitboard_tables();

// Ordered bit scan: squares are taken group by group in the order 32-39, 40-47, 24-31, 16-23,
// 48-55, 56-63, 8-15, 0-7, lowest square first within a group. An empty set gives 0.
// Since square s is bit 63 - s, the lowest square of a group is its highest bit (countl_zero).
inline int find_square(SquareSet set) {
    constexpr SquareSet g4 = SquareSet(0xFF) << 24, g5 = SquareSet(0xFF) << 16;
    constexpr SquareSet g3 = SquareSet(0xFF) << 32, g2 = SquareSet(0xFF) << 40;
    constexpr SquareSet g6 = SquareSet(0xFF) << 8, g7 = SquareSet(0xFF);
    constexpr SquareSet g1 = SquareSet(0xFF) << 48, g0 = SquareSet(0xFF) << 56;
    if (set & (g4 | g5)) return std::countl_zero(set & (g4 | g5));
    if (set & g3) return std::countl_zero(set & g3);
    if (set & g2) return std::countl_zero(set & g2);
    if (set & (g6 | g7)) return std::countl_zero(set & (g6 | g7));
    if (set & g1) return std::countl_zero(set & g1);
    if (set & g0) return std::countl_zero(set);
    return 0;
}

// Any one square of a non-empty set, in no particular order (for loops whose order is unseen).
inline int any_square(SquareSet set) { return std::countr_zero(set) ^ 63; }

inline int count_squares(SquareSet set) { return std::popcount(set); }

// Slider attacks of a bishop / rook / queen on `square` with the given occupancy.
SquareSet bishop_attacks(int square, SquareSet occupied);
SquareSet rook_attacks(int square, SquareSet occupied);
inline SquareSet queen_attacks(int square, SquareSet occupied) {
    return bishop_attacks(square, occupied) | rook_attacks(square, occupied);
}
