/*
 * Fills the square-set masks and the distance table that the evaluation reads, then builds the
 * recognizer tables. Every mask is reset before it is filled, so a second call gives the same
 * result. Per-side masks take white's view for [WHITE] and black's for [BLACK].
 */
#include "engine/EvalTables.h"

#include <cstdlib>

#include "engine/Recognizers.h"

SquareSet light_squares;
SquareSet dark_squares;
SquareSet edge_squares;
SquareSet queen_wing_files;
SquareSet king_wing_files;
SquareSet files_left_of[8];
SquareSet files_right_of[8];
SquareSet passed_pawn_masks[2][64];
SquareSet adjacent_ahead_masks[2][64];
SquareSet adjacent_behind_masks[2][64];
SquareSet rank_window_masks[64];
uint8_t square_distance[64][64];

void init_eval_tables() {
    light_squares = dark_squares = edge_squares = queen_wing_files = king_wing_files = 0;
    for (int s = 0; s < 64; ++s) {
        const int f = square_file(s), r = square_rank(s);
        const SquareSet bit = square_bit(s);
        ((f + r) % 2 ? light_squares : dark_squares) |= bit;
        if (f == 0 || f == 7 || r == 0 || r == 7) edge_squares |= bit;
        (f < 4 ? queen_wing_files : king_wing_files) |= bit;
    }
    for (int f = 0; f < 8; ++f) {
        files_left_of[f] = files_right_of[f] = 0;
        for (int s = 0; s < 64; ++s) {
            if (square_file(s) < f) files_left_of[f] |= square_bit(s);
            if (square_file(s) > f) files_right_of[f] |= square_bit(s);
        }
    }
    for (int s = 0; s < 64; ++s) {
        const int f = square_file(s), r = square_rank(s);
        for (int side = 0; side < 2; ++side) {
            passed_pawn_masks[side][s] = adjacent_ahead_masks[side][s] = 0;
            adjacent_behind_masks[side][s] = 0;
        }
        rank_window_masks[s] = 0;
        // Example for e4: passed_pawn_masks[WHITE] takes files d-f on ranks 5-8 (12 squares),
        // adjacent_ahead_masks[WHITE] the 8 of them on d and f, and adjacent_behind_masks[WHITE]
        // d1-d4 and f1-f4.
        for (int t = 0; t < 64; ++t) {
            const int tf = square_file(t), tr = square_rank(t);
            const SquareSet bit = square_bit(t);
            const int df = std::abs(tf - f), dr = std::abs(tr - r);
            square_distance[s][t] = uint8_t(df > dr ? df : dr);
            // The rank window is filled before the file filter below, so it spans whole ranks.
            if (dr <= 1) rank_window_masks[s] |= bit;
            if (df > 1) continue;
            if (tr > r) passed_pawn_masks[WHITE][s] |= bit;
            if (tr < r) passed_pawn_masks[BLACK][s] |= bit;
            if (df != 1) continue;
            if (tr > r) adjacent_ahead_masks[WHITE][s] |= bit;
            if (tr < r) adjacent_ahead_masks[BLACK][s] |= bit;
            if (tr <= r) adjacent_behind_masks[WHITE][s] |= bit;
            if (tr >= r) adjacent_behind_masks[BLACK][s] |= bit;
        }
    }
    // Runs only after every mask above is built.
    init_recognizers();
}
