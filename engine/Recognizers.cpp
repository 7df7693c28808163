#include "engine/Recognizers.h"

#include <algorithm>

#include "engine/EvalTables.h"
#include "engine/Tables.h"

namespace {

using Recognizer = int (*)(const EnginePosition*, int* score);

Recognizer bare_king_recognizers[32];
Recognizer material_pair_recognizers[32];
// [white's kind mask]: bit b set when black's kind mask b may be recognized against it.
uint32_t recognizer_allowed_masks[32];

constexpr int MASK_PAWN = 1, MASK_KNIGHT = 2, MASK_BISHOP = 4;

inline int distance(int a, int b) { return square_distance[a][b]; }
inline bool on_edge(int square) { return (edge_squares & square_bit(square)) != 0; }

// A bound computed for the strong side, from the side to move's view.
int strong_bound(const EnginePosition* pos, int strong, int value, int* score) {
    if (pos->side_to_move == strong) {
        *score = value;
        return RECOGNIZED_LOWER;
    }
    *score = -value;
    return RECOGNIZED_UPPER;
}

// A draw bound: `side` cannot win (0 is an upper bound for it, a lower bound for the other).
int cannot_win(const EnginePosition* pos, int side, int* score) {
    *score = 0;
    return pos->side_to_move == side ? RECOGNIZED_UPPER : RECOGNIZED_LOWER;
}

int exact_draw(int* score) {
    *score = 0;
    return RECOGNIZED_EXACT;
}

// The side with pieces when the other has only its king.
inline int strong_side(const EnginePosition* pos) { return pos->kind_mask[WHITE] ? WHITE : BLACK; }

// Non-king pieces of `side` next to the king of the other side.
inline int pieces_next_to_king(const EnginePosition* pos, int side) {
    return count_squares(king_attack_masks[pos->king_square[side ^ 1]] & pos->pieces[side][0] &
                         ~pos->pieces[side][KING]);
}

// Weak side to move, no strong piece next to its king, king on the edge facing the other king
// at two squares: too close to a stalemate or a mate to trust a static score.
bool edge_opposition(const EnginePosition* pos, int strong) {
    const int weak_king = pos->king_square[strong ^ 1];
    return pos->side_to_move != strong && on_edge(weak_king) &&
           distance(weak_king, pos->king_square[strong]) == 2;
}

int recognize_bare_kings(const EnginePosition*, int* score) { return exact_draw(score); }

int recognize_knights(const EnginePosition* pos, int* score) {
    const bool both = pos->kind_mask[WHITE] && pos->kind_mask[BLACK];
    const int knights = count_squares(pos->pieces[strong_side(pos)][KNIGHT]);
    if (both || knights > 2) return RECOGNIZED_NONE;
    return exact_draw(score);
}

int recognize_bishops(const EnginePosition* pos, int* score) {
    const int strong = strong_side(pos), weak = strong ^ 1;
    const SquareSet bishops = pos->pieces[strong][BISHOP];
    if (count_squares(bishops) < 2 || !(bishops & light_squares) || !(bishops & dark_squares))
        return exact_draw(score);
    if (pieces_next_to_king(pos, strong) > 0 || edge_opposition(pos, strong)) return RECOGNIZED_NONE;
    const int k = pos->king_square[weak];
    const int file = square_file(k), rank = square_rank(k);
    const int from_edge = std::max(std::min(rank, 7 - rank), std::min(file, 7 - file));
    const int value = pos->material[strong] + 2000 - 250 * from_edge -
                      125 * distance(k, pos->king_square[strong]);
    return strong_bound(pos, strong, value, score);
}

int recognize_bishop_knight(const EnginePosition* pos, int* score) {
    if (pos->kind_mask[WHITE] && pos->kind_mask[BLACK]) {
        // Knight against bishop.
        if (count_squares(occupied_squares(pos)) > 4 || on_edge(pos->king_square[WHITE]) ||
            on_edge(pos->king_square[BLACK]))
            return RECOGNIZED_NONE;
        return exact_draw(score);
    }
    const int strong = strong_side(pos), weak = strong ^ 1;
    const int next = pieces_next_to_king(pos, strong);
    if (next > 1 || (next == 1 && pos->side_to_move == weak)) return RECOGNIZED_NONE;
    if (next == 0 && edge_opposition(pos, strong)) return RECOGNIZED_NONE;
    const int k = pos->king_square[weak];
    const SquareSet bishops = pos->pieces[strong][BISHOP];
    const int corner = (bishops & light_squares)  ? bishop_knight_corner_table[k ^ 7]
                       : (bishops & dark_squares) ? bishop_knight_corner_table[k]
                                                  : 0;
    const int value = corner + pos->material[strong] + 3000 -
                      125 * distance(k, pos->king_square[strong]);
    return strong_bound(pos, strong, value, score);
}

int recognize_pawn_knight(const EnginePosition* pos, int* score) {
    const int knight_side = (pos->kind_mask[WHITE] & MASK_KNIGHT) ? WHITE : BLACK;
    if (count_squares(pos->pieces[knight_side][KNIGHT]) > 1) return RECOGNIZED_NONE;
    if (on_edge(pos->king_square[knight_side ^ 1])) return RECOGNIZED_NONE;
    return cannot_win(pos, knight_side, score);
}

// A rook's pawn whose promotion square the bishop cannot control, with the defending king in
// the corner in front of it: a draw however many such pawns there are.
bool wrong_bishop_fortress(const EnginePosition* pos, int bishop_side) {
    const SquareSet pawns = pos->pieces[bishop_side][PAWN];
    const SquareSet bishops = pos->pieces[bishop_side][BISHOP];
    const SquareSet defender = square_bit(pos->king_square[bishop_side ^ 1]);
    const bool white = bishop_side == WHITE;
    // a-file: promotion on a8 (light) for white, a1 (dark) for black.
    if (!(pawns & ~file_masks[0]) && !(bishops & (white ? light_squares : dark_squares)) &&
        (defender & (white ? (square_bit(A7) | square_bit(A8) | square_bit(B7) | square_bit(B8))
                           : (square_bit(A1) | square_bit(A2) | square_bit(B1) | square_bit(B2)))))
        return true;
    // h-file: promotion on h8 (dark) for white, h1 (light) for black.
    return !(pawns & ~file_masks[7]) && !(bishops & (white ? dark_squares : light_squares)) &&
           (defender & (white ? (square_bit(G7) | square_bit(H7) | square_bit(G8) | square_bit(H8))
                              : (square_bit(G1) | square_bit(H1) | square_bit(G2) | square_bit(H2))));
}

int recognize_bishop_pawns(const EnginePosition* pos, int* score) {
    const int bishop_side = (pos->kind_mask[WHITE] & MASK_BISHOP) ? WHITE : BLACK;
    const int other = bishop_side ^ 1;
    if (!pos->kind_mask[other])
        return wrong_bishop_fortress(pos, bishop_side) ? exact_draw(score) : RECOGNIZED_NONE;
    if (pos->pieces[bishop_side][PAWN])
        return wrong_bishop_fortress(pos, bishop_side) ? cannot_win(pos, bishop_side, score)
                                                       : RECOGNIZED_NONE;
    if (count_squares(pos->pieces[bishop_side][BISHOP]) > 1) return RECOGNIZED_NONE;
    if (on_edge(pos->king_square[other])) return RECOGNIZED_NONE;
    return cannot_win(pos, bishop_side, score);
}

}  // namespace

void init_recognizers() {
    for (int i = 0; i < 32; ++i) {
        bare_king_recognizers[i] = material_pair_recognizers[i] = nullptr;
        recognizer_allowed_masks[i] = 0;
    }
    bare_king_recognizers[0] = recognize_bare_kings;
    bare_king_recognizers[MASK_KNIGHT] = recognize_knights;
    bare_king_recognizers[MASK_BISHOP] = recognize_bishops;
    bare_king_recognizers[MASK_BISHOP | MASK_PAWN] = recognize_bishop_pawns;
    bare_king_recognizers[MASK_KNIGHT | MASK_BISHOP] = recognize_bishop_knight;
    material_pair_recognizers[MASK_KNIGHT] = recognize_knights;
    material_pair_recognizers[MASK_KNIGHT | MASK_PAWN] = recognize_pawn_knight;
    material_pair_recognizers[MASK_BISHOP | MASK_PAWN] = recognize_bishop_pawns;
    material_pair_recognizers[MASK_KNIGHT | MASK_BISHOP] = recognize_bishop_knight;
    recognizer_allowed_masks[0] = 117;
    recognizer_allowed_masks[1] = 52;
    recognizer_allowed_masks[2] = 23;
    recognizer_allowed_masks[4] = 7;
    recognizer_allowed_masks[5] = 3;
    recognizer_allowed_masks[6] = 1;
}

int probe_recognizers(const EnginePosition* pos, int* score) {
    const int white = pos->kind_mask[WHITE] & 31, black = pos->kind_mask[BLACK] & 31;
    const Recognizer* table = (white && black) ? material_pair_recognizers : bare_king_recognizers;
    const Recognizer recognizer = table[white | black];
    if (!recognizer || !(recognizer_allowed_masks[white] & (uint32_t(1) << black)))
        return RECOGNIZED_NONE;
    return recognizer(pos, score);
}
