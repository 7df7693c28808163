/*
 * Builds the precomputed square and bitboard tables the engine reads, and computes bishop and rook
 * attacks from them. Squares are numbered rank * 8 + file, with White's pawns moving to higher
 * ranks. Neighbours are found through a 0x88 index so that steps off the board show up, and
 * mailbox_squares turns that index back into a square. init_square_tables must run before
 * init_bitboard_tables and before any step_square call, because step_square reads mailbox_squares.
 * bishop_attacks and rook_attacks read ray_masks, which only init_bitboard_tables fills.
 */
#include "engine/Tables.h"

#include <cstdlib>
#include <cstring>

int mailbox_squares[128];
SquareSet square_bits[64];
SquareSet square_clear_masks[64];
uint8_t first_bit_of_byte[256];
SquareSet not_rank8_mask;
SquareSet not_rank1_mask;
SquareSet file_masks[8];
SquareSet adjacent_file_masks[8];
SquareSet forward_file_spans[2][64];
SquareSet rank_masks[8];
SquareSet seventh_rank_masks[2];
SquareSet third_rank_masks[2];
SquareSet knight_attack_masks[64];
SquareSet king_attack_masks[64];
SquareSet pawn_attack_masks[2][64];
SquareSet bishop_line_masks[64];
SquareSet rook_line_masks[64];
SquareSet queen_line_masks[64];
SquareSet between_masks[64][64];
SquareSet beyond_masks[64][64];
int8_t ray_next_square[64][64];
// For a piece of each kind on `from`, every target square links to another: slot 0 gives the next
// target, and slot 1 the one to jump to when this square is blocked (for sliders, the first square
// of the next direction); -1 ends the chain.
int8_t next_square_table[7][64][64][2];
SquareSet ray_masks[8][64];
int ep_square_table[64];
// Indexed by piece kind like piece_letters; the king counts 0 and a pawn 1000.
const int material_values[7] = {0, 1000, 3500, 3500, 5500, 11000, 0};
const char piece_letters[8] = " PNBRQK";

namespace {

// File and rank steps of the eight directions, in Direction order.
constexpr int direction_steps[8][2] = {{0, 1}, {1, 0},  {0, -1}, {-1, 0},
                                       {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// 0x88 index of a square and back; an index with a 0x88 bit lies off the board.
int index_0x88(int square) { return square_rank(square) * 16 + square_file(square); }

// Square reached from `square` by (df, dr), or -1 off the board.
int step_square(int square, int df, int dr) {
    // A rank step is 16, so stepping past the h-file sets 0x08 and stepping past rank 1 or 8
    // leaves 0..127 or sets 0x80; e.g. square 7 stepped by df = 1 gives index 8, which has 0x08
    // set.
    int index = index_0x88(square) + dr * 16 + df;
    if (index < 0 || index >= 128 || (index & 0x88)) return -1;
    return mailbox_squares[index];
}

// Walk of one piece kind: directions (sliders) or single leaps.
struct Walk {
    int steps[8][2];
    int count;
    bool slides;
};

const Walk walks[7] = {
    {},
    {},
    {{{-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}}, 8, false},
    {{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, 4, true},
    {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, 4, true},
    {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, 8, true},
    {{{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}}, 8, false},
};

// Example for a rook on square 0: up then right give 8, 16, …, 56, then 1, …, 7. The start is 8;
// square 8 has slot 0 = 16 and slot 1 = 1; square 56 has 1 in both slots; square 7 ends with -1,
// since down and left are empty.
void build_walk(int kind, int from) {
    const Walk& walk = walks[kind];
    // Targets grouped by direction (a leap is a direction of one square).
    int targets[8][8];
    int lengths[8] = {};
    for (int d = 0; d < walk.count; ++d) {
        int square = from;
        while ((square = step_square(square, walk.steps[d][0], walk.steps[d][1])) >= 0) {
            targets[d][lengths[d]++] = square;
            if (!walk.slides) break;
        }
    }
    auto first_after = [&](int d) {
        for (int e = d + 1; e < walk.count; ++e)
            if (lengths[e]) return targets[e][0];
        return -1;
    };
    // The entry for `from` itself starts the chain with the first target of the first direction
    // that has any; its slot 1 keeps the -1 from the memset.
    next_square_table[kind][from][from][0] = int8_t(first_after(-1));
    for (int d = 0; d < walk.count; ++d) {
        for (int i = 0; i < lengths[d]; ++i) {
            int next_direction = first_after(d);
            int next_on_line = i + 1 < lengths[d] ? targets[d][i + 1] : next_direction;
            int8_t* entry = next_square_table[kind][from][targets[d][i]];
            entry[0] = int8_t(next_on_line);
            // A leaper has nothing to skip on a blocked target, so both slots hold the same next
            // square.
            entry[1] = int8_t(walk.slides ? next_direction : next_on_line);
        }
    }
}

}  // namespace

void init_square_tables() {
    for (int i = 0; i < 128; ++i) mailbox_squares[i] = (i & 0x88) ? 127 : (i >> 4) * 8 + (i & 7);
    // Entries no walk reaches keep -1; kind 0 and pawns have empty walks and get no chains.
    std::memset(next_square_table, -1, sizeof next_square_table);
    for (int kind = KNIGHT; kind <= KING; ++kind)
        for (int s = 0; s < 64; ++s) build_walk(kind, s);
}

SquareSet bishop_attacks(int square, SquareSet occupied) {
    SquareSet attacks = 0;
    for (int d = DIR_UP_LEFT; d <= DIR_DOWN_LEFT; ++d) {
        SquareSet ray = ray_masks[d][square];
        SquareSet blockers = ray & occupied;
        if (blockers) {
            // Up-left and up-right go towards higher squares: the nearest blocker is the lowest.
            int nearest = d <= DIR_UP_RIGHT ? std::countl_zero(blockers) : any_square(blockers);
            // Taking away the blocker's own ray drops the squares past it but keeps the blocker;
            // e.g. up from 0 with a blocker on 16, {8, …, 56} xor {24, …, 56} leaves {8, 16}.
            ray ^= ray_masks[d][nearest];
        }
        attacks |= ray;
    }
    return attacks;
}

SquareSet rook_attacks(int square, SquareSet occupied) {
    SquareSet attacks = 0;
    for (int d = DIR_UP; d <= DIR_LEFT; ++d) {
        SquareSet ray = ray_masks[d][square];
        SquareSet blockers = ray & occupied;
        if (blockers) {
            int nearest = d <= DIR_RIGHT ? std::countl_zero(blockers) : any_square(blockers);
            ray ^= ray_masks[d][nearest];
        }
        attacks |= ray;
    }
    return attacks;
}

void init_bitboard_tables() {
    // Bit tables.
    for (int s = 0; s < 64; ++s) {
        square_bits[s] = square_bit(s);
        square_clear_masks[s] = ~square_bit(s);
    }
    first_bit_of_byte[0] = 0;
    // Byte 0 also stores 0, so the entry alone does not tell an empty byte apart.
    for (int v = 1; v < 256; ++v) first_bit_of_byte[v] = uint8_t(std::countl_zero(uint8_t(v)));

    // File and rank masks.
    for (int i = 0; i < 8; ++i) file_masks[i] = rank_masks[i] = 0;
    for (int s = 0; s < 64; ++s) {
        file_masks[square_file(s)] |= square_bit(s);
        rank_masks[square_rank(s)] |= square_bit(s);
    }
    not_rank8_mask = ~rank_masks[7];
    not_rank1_mask = ~rank_masks[0];
    seventh_rank_masks[WHITE] = rank_masks[6];
    seventh_rank_masks[BLACK] = rank_masks[1];
    third_rank_masks[WHITE] = rank_masks[2];
    third_rank_masks[BLACK] = rank_masks[5];
    for (int f = 0; f < 8; ++f)
        adjacent_file_masks[f] = (f > 0 ? file_masks[f - 1] : 0) | (f < 7 ? file_masks[f + 1] : 0);
    for (int s = 0; s < 64; ++s) {
        forward_file_spans[WHITE][s] = forward_file_spans[BLACK][s] = 0;
        // The square itself is excluded; White's span runs up the file and Black's down.
        for (int t = s + 8; t < 64; t += 8) forward_file_spans[WHITE][s] |= square_bit(t);
        for (int t = s - 8; t >= 0; t -= 8) forward_file_spans[BLACK][s] |= square_bit(t);
    }

    // Leap masks.
    for (int s = 0; s < 64; ++s) {
        knight_attack_masks[s] = king_attack_masks[s] = 0;
        for (int i = 0; i < 8; ++i) {
            int k = step_square(s, walks[KNIGHT].steps[i][0], walks[KNIGHT].steps[i][1]);
            if (k >= 0) knight_attack_masks[s] |= square_bit(k);
            k = step_square(s, walks[KING].steps[i][0], walks[KING].steps[i][1]);
            if (k >= 0) king_attack_masks[s] |= square_bit(k);
        }
        pawn_attack_masks[WHITE][s] = pawn_attack_masks[BLACK][s] = 0;
        for (int df = -1; df <= 1; df += 2) {
            int w = step_square(s, df, 1), b = step_square(s, df, -1);
            if (w >= 0) pawn_attack_masks[WHITE][s] |= square_bit(w);
            if (b >= 0) pawn_attack_masks[BLACK][s] |= square_bit(b);
        }
    }

    // Lines.
    std::memset(between_masks, 0, sizeof between_masks);
    std::memset(beyond_masks, 0, sizeof beyond_masks);
    std::memset(ray_next_square, -1, sizeof ray_next_square);
    for (int s = 0; s < 64; ++s) {
        bishop_line_masks[s] = rook_line_masks[s] = 0;
        for (int d = 0; d < 8; ++d) {
            int line[8];
            int length = 0;
            for (int t = s; (t = step_square(t, direction_steps[d][0], direction_steps[d][1])) >= 0;)
                line[length++] = t;
            ray_masks[d][s] = 0;
            for (int i = 0; i < length; ++i) ray_masks[d][s] |= square_bit(line[i]);
            (d < DIR_UP_LEFT ? rook_line_masks[s] : bishop_line_masks[s]) |= ray_masks[d][s];
            for (int i = 0; i < length; ++i) {
                int t = line[i];
                for (int j = 0; j < i; ++j) between_masks[s][t] |= square_bit(line[j]);
                for (int j = i + 1; j < length; ++j) beyond_masks[s][t] |= square_bit(line[j]);
                // For t on a line from s: between_masks holds the squares strictly between,
                // beyond_masks those past t, and ray_next_square the square just past t (-1 at the
                // edge). Pairs off any line keep 0 and -1. E.g. s = 0, t = 16 gives between {8},
                // beyond {24, …, 56} and next 24.
                ray_next_square[s][t] = int8_t(i + 1 < length ? line[i + 1] : -1);
            }
        }
        queen_line_masks[s] = bishop_line_masks[s] | rook_line_masks[s];
    }

    // Rank indices 3 and 5 map one rank down, and 4 and 2 one rank up. A double-pushed pawn's
    // square gives the square it passed over, and that square gives the pawn's. Other ranks give
    // 0.
    for (int s = 0; s < 64; ++s) {
        int rank = square_rank(s);
        ep_square_table[s] = rank == 3 ? s - 8 : rank == 4 ? s + 8 : rank == 2 ? s + 8
                                               : rank == 5 ? s - 8 : 0;
    }
}
