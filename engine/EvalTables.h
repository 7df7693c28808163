#pragma once
// Constant tables and square-set masks of the static evaluation and the endgame recognizers.
// Square tables are indexed from white's view (a1 = 0); black reads square s ^ 56.
#include <array>
#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/Tables.h"

using SquareTable = std::array<int, 64>;

namespace eval_table_detail {
// Tables are written as a board is drawn, rank 8 first; this turns them into a1 = 0 order.
constexpr SquareTable from_rows(const SquareTable& rows) {
    SquareTable table{};
    for (int s = 0; s < 64; ++s) table[s] = rows[s ^ 56];
    return table;
}
}  // namespace eval_table_detail

// Indexed by n = non-pawn material / 1000, capped at 31.
inline constexpr int phase_middle_weights[32] = {0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,
                                                 0, 0, 0, 1, 2,  4,  6,  8,  10, 12, 14,
                                                 15, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr int phase_end_weights[32] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                              16, 16, 16, 15, 14, 12, 10, 8,  6,  4,  2,
                                              1,  0,  0,  0,  0,  0,  0,  0,  0,  0};

inline constexpr int isolated_pawn_penalty[8] = {-70, -80, -90, -100, -100, -90, -80, -70};
// Indexed by rank index 0-7 (rank 1 to rank 8) from the pawn's own side.
inline constexpr int passed_pawn_free[8] = {0, 32, 64, 128, 256, 512, 1024, 0};
inline constexpr int passed_pawn_blocked[8] = {0, 16, 48, 96, 192, 384, 768, 0};
inline constexpr int connected_passer_bonus[8] = {0, 4, 12, 24, 48, 96, 192, 0};
// Indexed by the opponent's n.
inline constexpr int outside_passer_bonus[32] = {500, 300, 300, 300, 200, 200, 150, 150,
                                                 150, 100, 100, 50,  50,  50};
// Indexed by the side's pawn count.
inline constexpr int bishop_pair_bonus[9] = {200, 200, 200, 200, 200, 200, 200, 150, 100};
// King-shelter weights by count of files (0-3): own side open, other side open, both open.
inline constexpr int shelter_own_open_weights[4] = {0, 4, 7, 9};
inline constexpr int shelter_other_open_weights[4] = {0, 2, 3, 4};
inline constexpr int shelter_open_weights[4] = {0, 8, 13, 16};
// Pawn placement per rank advanced, by mirrored file: endgame, castling still possible, castled.
inline constexpr int pawn_advance_rows[3][8] = {{10, 10, 10, 10, 10, 10, 10, 10},
                                                {-10, -10, 5, 10, 10, -20, -50, -50},
                                                {0, 0, 10, 15, 15, 10, 0, 0}};

using eval_table_detail::from_rows;

inline constexpr SquareTable king_middle_table = from_rows({
    -800, -800, -800, -800, -800, -800, -800, 0,
    -700, -700, -700, -700, -700, -700, -700, -800,
    -600, -600, -600, -600, -600, -600, -600, -700,
    -500, -500, -500, -500, -500, -500, -500, -600,
    -400, -400, -400, -400, -400, -400, -400, -500,
    -300, -300, -300, -300, -300, -300, -300, -400,
    -100, -200, -300, -300, -200, -100, -100, -300,
    -100, 0,    -200, -300, -300, -200, 0,    -200});

// [KING_END_KING_WING]: pawns only on files e-h; [KING_END_QUEEN_WING]: only on a-d; else
// [KING_END_CENTRE].
constexpr int KING_END_KING_WING = 0;
constexpr int KING_END_QUEEN_WING = 1;
constexpr int KING_END_CENTRE = 2;
inline constexpr SquareTable king_end_tables[3] = {
    from_rows({-600, -500, -400, -300, -300, -300, -300, -300,
               -600, -300, -200, -100, -100, -100, -100, -100,
               -600, -300, -200, -100, 200,  300,  300,  200,
               -600, -300, -200, -100, 200,  300,  300,  200,
               -600, -300, -200, -100, 100,  200,  200,  100,
               -600, -300, -200, -100, 0,    100,  100,  0,
               -600, -300, -200, -100, -100, -100, -100, -100,
               -600, -500, -400, -300, -300, -300, -300, -300}),
    from_rows({-300, -300, -300, -300, -300, -400, -300, -600,
               -100, -100, -100, -100, -100, -200, -300, -600,
               200,  300,  300,  200,  -100, -200, -300, -600,
               200,  300,  300,  200,  -100, -200, -300, -600,
               100,  200,  200,  100,  -100, -200, -300, -600,
               0,    100,  100,  0,    -100, -200, -300, -600,
               -100, -100, -100, -100, -100, -200, -300, -600,
               -300, -300, -300, -300, -300, -400, -500, -600}),
    from_rows({-300, -300, -300, -300, -300, -300, -300, -300,
               -300, -100, -100, -100, -100, -100, -100, -300,
               -300, -100, 200,  300,  300,  200,  -100, -300,
               -300, -100, 200,  300,  300,  200,  -100, -300,
               -300, -100, 100,  200,  200,  100,  -100, -300,
               -300, -100, 0,    100,  100,  0,    -100, -300,
               -300, -200, -100, -100, -100, -100, -200, -300,
               -300, -300, -300, -300, -300, -300, -300, -300}),
};

inline constexpr SquareTable knight_table = from_rows({
    -130, -130, -130, -130, -130, -130, -130, -130,
    -130, 90,   160,  160,  160,  160,  90,   -130,
    -130, 190,  250,  250,  250,  250,  190,  -130,
    -130, 130,  190,  250,  250,  190,  130,  -130,
    -160, 130,  190,  190,  190,  190,  130,  -160,
    -160, 60,   130,  130,  130,  130,  60,   -160,
    -160, -30,  60,   60,   60,   60,   -30,  -160,
    -160, -160, -160, -160, -160, -160, -160, -160});

inline constexpr SquareTable knight_outpost_table = from_rows({
    0, 0, 0,  0,   0,   0,  0, 0,
    0, 0, 40, 80,  80,  40, 0, 0,
    0, 0, 80, 120, 120, 80, 0, 0,
    0, 0, 80, 100, 100, 80, 0, 0,
    0, 0, 0,  40,  40,  0,  0, 0,
    0, 0, 0,  0,   0,   0,  0, 0,
    0, 0, 0,  0,   0,   0,  0, 0,
    0, 0, 0,  0,   0,   0,  0, 0});

inline constexpr SquareTable bishop_table = from_rows({
    160, 160, 160, 160, 160, 160, 160, 160,
    160, 250, 250, 250, 250, 250, 250, 160,
    160, 250, 280, 280, 280, 280, 250, 160,
    160, 250, 280, 340, 340, 280, 250, 160,
    160, 250, 280, 340, 340, 280, 250, 160,
    60,  160, 160, 160, 160, 160, 160, 60,
    60,  250, 60,  60,  60,  60,  250, 60,
    60,  60,  60,  60,  60,  60,  60,  60});

inline constexpr SquareTable rook_table = from_rows({
    200, 200, 200, 200, 200, 200, 200, 200,
    200, 200, 200, 200, 200, 200, 200, 200,
    130, 130, 130, 130, 130, 130, 130, 130,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   90,  130, 220, 220, 130, 90,  0});

inline constexpr SquareTable queen_table = from_rows({
    0, 0,  0,  0,  0,  0,  0,  0,
    0, 30, 30, 60, 60, 30, 30, 0,
    0, 30, 60, 60, 60, 60, 30, 0,
    0, 30, 60, 90, 90, 60, 30, 0,
    0, 30, 60, 90, 90, 60, 30, 0,
    0, 30, 60, 60, 60, 60, 30, 0,
    0, 30, 30, 30, 30, 30, 30, 0,
    0, 0,  0,  0,  0,  0,  0,  0});

inline constexpr SquareTable queen_development_table = from_rows({
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200,
    -200, -200, 30, 30, 30, 0, -200, -200,
    -200, -200, 0,  0,  0,  0, -200, -200});

// Bishop and knight against king, for a dark-squared bishop: the mating corners a1 and h8 score
// highest. A light-squared bishop reads it with the file mirrored.
inline constexpr SquareTable bishop_knight_corner_table = from_rows({
    300, 325, 350, 375, 400, 425, 450, 500,
    325, 300, 300, 300, 300, 300, 300, 450,
    350, 300, 100, 100, 100, 100, 300, 425,
    375, 300, 100, 0,   0,   100, 300, 400,
    400, 300, 100, 0,   0,   100, 300, 375,
    425, 300, 100, 100, 100, 100, 300, 350,
    450, 300, 300, 300, 300, 300, 300, 325,
    500, 450, 425, 400, 375, 350, 325, 300});

// Masks built by init_eval_tables. Per-side masks take white's view for [WHITE] ("ahead" is up)
// and black's for [BLACK].
extern SquareSet light_squares;
extern SquareSet dark_squares;
extern SquareSet edge_squares;
extern SquareSet queen_wing_files;  // files a-d
extern SquareSet king_wing_files;   // files e-h
extern SquareSet files_left_of[8];  // every file strictly left of f
extern SquareSet files_right_of[8];
// Own and adjacent files strictly ahead: a pawn on s is passed when no enemy pawn is here.
extern SquareSet passed_pawn_masks[2][64];
// Adjacent files strictly ahead (knight outposts).
extern SquareSet adjacent_ahead_masks[2][64];
// Adjacent files on the same rank and behind (backward pawns).
extern SquareSet adjacent_behind_masks[2][64];
// Ranks r-1 to r+1 of square s (neighbouring passers).
extern SquareSet rank_window_masks[64];
extern uint8_t square_distance[64][64];  // Chebyshev distance

// Visits the squares of a set in bit-scan order, the order every engine loop keeps.
template <class F>
inline void for_each_square(SquareSet set, F&& visit) {
    while (set) {
        const int s = find_square(set);
        set &= square_clear_masks[s];
        visit(s);
    }
}

// Builds the masks and the recognizer tables; idempotent.
void init_eval_tables();
