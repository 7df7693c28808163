/*
 * Scores a position statically in PAWN_VALUE units: evaluate_traced sums white-minus-black terms,
 * and evaluate_position caches that sum by hash key and returns it from the side to move's view.
 * Pawn-only terms (structure, passed-pawn sets, shelter values and flags) come from pawn_record,
 * which caches them per pawn hash key. Piece terms run once per side on a SideView in which
 * black's sets are turned upside down, so the same code serves both colours. prepare_search must
 * run before a search: it fills per-side pawn square values and the development switch, resets
 * lazy_margin and clears both caches.
 */
#include "engine/Evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/EvalTables.h"
#include "engine/HashTables.h"
#include "engine/Tables.h"

// Reset by prepare_search and moved by evaluate_position after each fresh evaluation: it grows to
// cover the gap seen between full score and material balance and otherwise decays back towards
// LAZY_MARGIN_START.
int lazy_margin = 2000;

namespace {

constexpr int LAZY_MARGIN_START = 2000;
constexpr int KING_WING = 0;
constexpr int QUEEN_WING = 1;

// Shelter flag bits of the pawn record.
constexpr uint32_t FLAG_PAWNS_KING_WING = 1;
constexpr uint32_t FLAG_PAWNS_QUEEN_WING = 2;
// Indexed [side][wing] with KING_WING 0 and QUEEN_WING 1; each bit marks that side's three-pawn
// fianchetto shape on that wing.
constexpr uint32_t FLAG_FIANCHETTO[2][2] = {{4, 8}, {16, 32}};  // [side][wing]
constexpr uint32_t FLAG_D4_D5 = 64;

// Per-search values set by prepare_search.
int pawn_square_values[2][64];
// While false, evaluate_traced skips development_terms altogether.
bool development_switch = false;

// Black's terms are computed on the board turned upside down (square s ^ 56), so that both
// sides run the same code and meet their pieces in the same order: the evaluation of a position
// and of its colour-exchanged mirror agree.
inline SquareSet relative_set(SquareSet set, int side) {
    // A square set keeps one rank per byte (square s at bit 63 - s), so reversing the bytes swaps
    // rank 1 with 8, 2 with 7 and so on, which is the s ^ 56 of relative_square.
    return side == WHITE ? set : __builtin_bswap64(set);
}
inline int relative_square(int square, int side) { return side == WHITE ? square : square ^ 56; }

inline int phase_index(const EnginePosition* pos, int side) {
    // Example: 14500 non-pawn material gives n = 14, where the middle weight is 1 and the end
    // weight 15; the two weights sum to 16 at every index, so blended terms shift right by 4.
    const int n = pos->non_pawn_material[side] / 1000;
    return n > 31 ? 31 : n;
}

inline SquareSet bits(std::initializer_list<int> squares) {
    SquareSet set = 0;
    for (int s : squares) set |= square_bit(s);
    return set;
}

inline bool has_all(SquareSet set, SquareSet wanted) { return (set & wanted) == wanted; }

// ---------------------------------------------------------------- pawn structure

// One side's per-pawn terms, in that side's view; fills its passed pawns (real squares).
int pawn_terms(const EnginePosition* pos, int side, SquareSet* passed) {
    // own and opp are in the side's view, so white's masks describe both colours; the square value
    // is read at the real square because pawn_square_values is indexed that way.
    const SquareSet own = relative_set(pos->pieces[side][PAWN], side);
    const SquareSet opp = relative_set(pos->pieces[side ^ 1][PAWN], side);
    int score = 0;
    for_each_square(own, [&](int s) {
        const int file = square_file(s);
        score += pawn_square_values[side][relative_square(s, side)];
        if (forward_file_spans[WHITE][s] & own) score -= 70;
        // With no own pawn on a neighbouring file the file-indexed isolated penalty applies; only
        // otherwise can the pawn be backward: no own neighbour level or behind and an enemy pawn
        // in pawn_attack_masks[WHITE][s + 8]. In the view a pawn stands below rank 8, so s + 8 is
        // on the board.
        if (!(adjacent_file_masks[file] & own)) {
            score += isolated_pawn_penalty[file];
        } else if (!(adjacent_behind_masks[WHITE][s] & own) &&
                   (pawn_attack_masks[WHITE][s + 8] & opp)) {
            score -= (forward_file_spans[WHITE][s] & opp) ? 70 : 100;
        }
        // The file != 7 test keeps s + 1 from wrapping onto the a-file of the next rank; each
        // side-by-side pair is counted once, from its left pawn.
        if (file != 7 && (own & square_bit(s + 1))) score += 15;
        // Passed pawns are stored as real squares; passed_pawn_terms mirrors them again into its
        // own view.
        if (!(passed_pawn_masks[WHITE][s] & opp)) *passed |= square_bit(relative_square(s, side));
    });
    return score;
}

int files_holding(SquareSet pawns, SquareSet wing) {
    int count = 0;
    for (int f = 0; f < 8; ++f)
        if (pawns & wing & file_masks[f]) ++count;
    return count;
}

// +100 for white when the side with more pawns on one wing has its pawns spread over more
// files on the other wing; both wings in turn.
int majority_terms(SquareSet white, SquareSet black) {
    int score = 0;
    const SquareSet wings[2] = {king_wing_files, queen_wing_files};
    for (int w = 0; w < 2; ++w) {
        // A wing is scored only when the pawn counts on it differ; the sign then comes from who
        // holds more files on the other wing. Example: white 3 pawns against 2 on the king wing,
        // and on the queen wing white holds a and b, black only c: +100.
        if (count_squares(white & wings[w]) == count_squares(black & wings[w])) continue;
        const int white_files = files_holding(white, wings[w ^ 1]);
        const int black_files = files_holding(black, wings[w ^ 1]);
        if (black_files < white_files) score += 100;
        else if (white_files < black_files) score -= 100;
    }
    return score;
}

void shelter_values(SquareSet white, SquareSet black, uint8_t values[4]) {
    // Wing 0 (KING_WING) looks at files h, g, f and wing 1 at a, b, c; values[side * 2 + wing] is
    // the layout king_shelter reads.
    static constexpr int wing_files[2][3] = {{7, 6, 5}, {0, 1, 2}};
    for (int wing = 0; wing < 2; ++wing) {
        int open = 0, open_side[2] = {0, 0}, advance[2] = {0, 0};
        for (int f : wing_files[wing]) {
            // A file with no pawn of either colour counts only in open, not in either side's
            // open_side.
            if (!((white | black) & file_masks[f])) {
                ++open;
                continue;
            }
            const SquareSet pawns[2] = {white, black};
            for (int side = 0; side < 2; ++side) {
                const int home = side == WHITE ? 1 : 6, next = side == WHITE ? 2 : 5;
                // A side's pawn on its home rank (2nd for white, 7th for black) costs nothing;
                // with the home square empty it costs 1 when the next rank holds one, else 2.
                if (!(pawns[side] & file_masks[f])) ++open_side[side];
                else if (!(pawns[side] & square_bit(make_square(f, home))))
                    advance[side] += (pawns[side] & square_bit(make_square(f, next))) ? 1 : 2;
            }
        }
        // Example: white f2, g3 and no h-pawn, black h7: h adds 1 to white's open_side, g adds
        // advance 1, so values[0] = 1 + 4 + 0 + 0 = 5. No sum exceeds 6 + 9 + 4 + 16, so it fits a
        // byte.
        for (int side = 0; side < 2; ++side)
            values[side * 2 + wing] = uint8_t(advance[side] + shelter_own_open_weights[open_side[side]] +
                                              shelter_other_open_weights[open_side[side ^ 1]] +
                                              shelter_open_weights[open]);
    }
}

uint32_t shelter_flags(SquareSet white, SquareSet black) {
    uint32_t flags = 0;
    // These two bits tell whether any pawn stands on files e-h or a-d; king_terms picks its
    // endgame table from them.
    if ((white | black) & king_wing_files) flags |= FLAG_PAWNS_KING_WING;
    if ((white | black) & queen_wing_files) flags |= FLAG_PAWNS_QUEEN_WING;
    if (has_all(white, bits({F2, G3, H2}))) flags |= FLAG_FIANCHETTO[WHITE][KING_WING];
    if (has_all(white, bits({A2, B3, C2}))) flags |= FLAG_FIANCHETTO[WHITE][QUEEN_WING];
    if (has_all(black, bits({F7, G6, H7}))) flags |= FLAG_FIANCHETTO[BLACK][KING_WING];
    if (has_all(black, bits({A7, B6, C7}))) flags |= FLAG_FIANCHETTO[BLACK][QUEEN_WING];
    if ((white & square_bit(D4)) && (black & square_bit(D5))) flags |= FLAG_D4_D5;
    return flags;
}

const PawnHashEntry& pawn_record(const EnginePosition* pos) {
    const uint64_t key = pos->pawn_hash_key;
    PawnHashEntry& entry =
        pawn_hash_table[hash_index_word(key) & ((uint32_t(1) << pawn_hash_size_log) - 1)];
    // A hit needs the check word and a non-empty score; on a miss the slot is recomputed and
    // overwritten whatever it held. The reference points into the shared table, so callers read it
    // before another probe can reuse the slot.
    if (entry.check == hash_check_word(key) && entry.score != HASH_EMPTY_SCORE) return entry;
    const SquareSet white = pos->pieces[WHITE][PAWN], black = pos->pieces[BLACK][PAWN];
    SquareSet passed[2] = {0, 0};
    int score = pawn_terms(pos, WHITE, &passed[WHITE]) - pawn_terms(pos, BLACK, &passed[BLACK]);
    score += majority_terms(white, black);
    entry.check = hash_check_word(key);
    entry.score = score;
    entry.passed[WHITE] = passed[WHITE];
    entry.passed[BLACK] = passed[BLACK];
    entry.shelter_flags = shelter_flags(white, black);
    shelter_values(white, black, entry.shelter_values);
    return entry;
}

// ---------------------------------------------------------------- piece terms

// One side's pieces seen from its own side (rank 1 at the bottom); every square below is in
// that view, and `flip` turns it back into a real square.
struct SideView {
    int side;
    int flip;
    SquareSet own[7];
    SquareSet opp[7];
    SquareSet occupied;
    int own_king;
    int opp_king;
    int mid_opp;  // the opponent's middle-game weight scales our attacking terms
    int end_opp;
};

SideView side_view(const EnginePosition* pos, int side) {
    SideView v;
    v.side = side;
    v.flip = side == WHITE ? 0 : 56;
    for (int k = 0; k < 7; ++k) {
        v.own[k] = relative_set(pos->pieces[side][k], side);
        v.opp[k] = relative_set(pos->pieces[side ^ 1][k], side);
    }
    v.occupied = v.own[0] | v.opp[0];
    // King squares are flipped with ^ 56 like the sets, so each king starts on rank 1 of its own
    // view.
    v.own_king = pos->king_square[side] ^ v.flip;
    v.opp_king = pos->king_square[side ^ 1] ^ v.flip;
    // Weights come from the opponent's non-pawn material: as the opponent loses pieces,
    // middle-game terms fade and endgame terms grow.
    v.mid_opp = phase_middle_weights[phase_index(pos, side ^ 1)];
    v.end_opp = phase_end_weights[phase_index(pos, side ^ 1)];
    return v;
}

// Shelter weakness of the side's king wing, adjusted for a fianchetto.
int king_shelter(const SideView& v, const PawnHashEntry& pawns) {
    // A king on files e-h uses the king wing. With a fianchetto shape, a bishop on the home square
    // (g2 or b2 in the view) eases the weakness by 1; lacking a bishop of that square's colour
    // while the opponent has one adds 2. Turning the board flips square colours, but the home
    // square and the colour masks are both read in the view, so they stay matched.
    const int wing = square_file(v.own_king) >= 4 ? KING_WING : QUEEN_WING;
    int weakness = pawns.shelter_values[v.side * 2 + wing];
    if (pawns.shelter_flags & FLAG_FIANCHETTO[v.side][wing]) {
        const int home = wing == KING_WING ? G2 : B2;
        const SquareSet colour = wing == KING_WING ? light_squares : dark_squares;
        if (v.own[BISHOP] & square_bit(home)) weakness -= 1;
        else if (!(v.own[BISHOP] & colour) && (v.opp[BISHOP] & colour)) weakness += 2;
    }
    return weakness;
}

struct PassedResult {
    int score = 0;
    int unstoppable = 99;  // smallest distance to promotion of an unstoppable pawn, capped at 5
    int outside = -1;      // rank of the outside passed pawn, -1 for none
};

PassedResult passed_pawn_terms(const EnginePosition* pos, const SideView& v, SquareSet passed) {
    PassedResult r;
    const SquareSet pawns = v.own[PAWN] | v.opp[PAWN];
    const bool opponent_bare = pos->non_pawn_material[v.side ^ 1] == 0;
    const int tempo = pos->side_to_move == v.side ? 0 : 1;
    for_each_square(relative_set(passed, v.side), [&](int s) {
        const int f = square_rank(s), file = square_file(s);
        // f holds the pawn's rank in the view. Any opponent piece on the square ahead counts as a
        // block; the term scales by end_opp, so a free pawn with f = 5 and end_opp 16 adds 512.
        const int* path = (v.opp[0] & square_bit(s + 8)) ? passed_pawn_blocked : passed_pawn_free;
        r.score += v.end_opp * path[f] / 16;
        // A passer with f = 5 or 6 and an own pawn in pawn_attack_masks[BLACK][s] gets 200 or 600.
        if ((f == 5 || f == 6) && (pawn_attack_masks[BLACK][s] & v.own[PAWN]))
            r.score += f == 5 ? 200 : 600;
        if (file < 7) {
            // Only the passer on the file to the right within one rank is looked at, so each
            // connected pair scores once, at the rank of the more advanced one.
            const SquareSet next =
                relative_set(passed, v.side) & file_masks[file + 1] & rank_window_masks[s];
            if (next)
                r.score += v.end_opp * connected_passer_bonus[std::max(f, square_rank(find_square(next)))] / 16;
        }
        const SquareSet behind =
            relative_set(pos->attacks_to[s ^ v.flip], v.side) & forward_file_spans[BLACK][s];
        if (behind & v.own[ROOK]) r.score += 12 * v.end_opp;
        else if (behind & v.opp[ROOK]) r.score -= 12 * v.end_opp;
        // Against a side with no non-pawn material the pawn is unstoppable when the enemy king is
        // farther from the promotion square than the pawn's 7 - f steps, plus one step when the
        // king's side moves next. Example: f = 4 needs a king distance of 4 or more with this side
        // to move, 5 or more otherwise.
        if (opponent_bare &&
            square_distance[v.opp_king][make_square(file, 7)] > 7 - f + tempo)
            r.unstoppable = std::min(r.unstoppable, std::min(7 - f, 5));
        // Outside means no pawn of either colour further out, some pawn on the inner side, and no
        // enemy pawn on its file or the neighbour towards the centre; when several qualify, the
        // last one visited sets the rank.
        const bool outside =
            file >= 4 ? !(pawns & files_right_of[file]) && (pawns & files_left_of[file]) &&
                            !(v.opp[PAWN] & (file_masks[file] | file_masks[file - 1]))
                      : !(pawns & files_left_of[file]) && (pawns & files_right_of[file]) &&
                            !(v.opp[PAWN] & (file_masks[file] | file_masks[file + 1]));
        if (outside) r.outside = f;
    });
    return r;
}

int trapped_bishop_terms(const SideView& v) {
    int score = 0;
    auto defended_pawn = [&](int s) {
        return (v.opp[PAWN] & square_bit(s)) && (v.opp[PAWN] & pawn_attack_masks[WHITE][s]);
    };
    // Each bishop on a7 or h7 of the view that faces an enemy pawn on b6 or g6 with an enemy pawn
    // in that square's pawn_attack_masks[WHITE] loses 1500.
    if ((v.own[BISHOP] & square_bit(A7)) && defended_pawn(B6)) score -= 1500;
    if ((v.own[BISHOP] & square_bit(H7)) && defended_pawn(G6)) score -= 1500;
    return score;
}

int development_terms(const SideView& v) {
    int score = 0;
    // An unmoved d- or e-pawn with any piece on the square in front costs 100.
    if ((v.own[PAWN] & square_bit(E2)) && (v.occupied & square_bit(E3))) score -= 100;
    if ((v.own[PAWN] & square_bit(D2)) && (v.occupied & square_bit(D3))) score -= 100;
    if (v.own_king == D1 || v.own_king == E1) score -= 100;
    for_each_square(v.own[QUEEN], [&](int s) { score += queen_development_table[s]; });
    return score;
}

int king_terms(const SideView& v, uint32_t flags) {
    const uint32_t wings = flags & (FLAG_PAWNS_KING_WING | FLAG_PAWNS_QUEEN_WING);
    const int table = wings == FLAG_PAWNS_KING_WING    ? KING_END_KING_WING
                      : wings == FLAG_PAWNS_QUEEN_WING ? KING_END_QUEEN_WING
                                                       : KING_END_CENTRE;
    const int k = v.own_king;
    // Since mid_opp + end_opp is 16, this blends the tables: at n = 18 both weights are 8 and the
    // result is their average.
    int score = (v.mid_opp * king_middle_table[k] + king_end_tables[table][k] * v.end_opp) >> 4;
    // A king on f1/g1 with an own rook on g1, h1 or h2, or on b1/c1 with one on a1, a2 or b1,
    // costs 300.
    if ((k == F1 || k == G1) && (v.own[ROOK] & bits({G1, H1, H2}))) score -= 300;
    if ((k == B1 || k == C1) && (v.own[ROOK] & bits({A1, A2, B1}))) score -= 300;
    return score;
}

// Pull towards the enemy king, scaled by the opponent's middle-game weight.
inline int tropism(const SideView& v, int s, int weight) {
    // 4 - distance goes negative beyond distance 4, so far pieces lose points. Example: mid_opp
    // 16, weight 7, distance 1 gives 16 * 7 * 3 >> 4 = 21; distance 7 gives -21.
    return (v.mid_opp * weight * (4 - square_distance[s][v.opp_king])) >> 4;
}

inline int mobility(const EnginePosition* pos, const SideView& v, int s) {
    // attacks_from is indexed by real square, hence s ^ flip; only squares held by own pieces are
    // left out, and a count needs no mirroring.
    return count_squares(pos->attacks_from[s ^ v.flip] & ~pos->pieces[v.side][0]);
}

int knight_terms(const SideView& v, uint32_t flags) {
    int score = 0;
    for_each_square(v.own[KNIGHT], [&](int s) {
        score += knight_table[s];
        // The outpost bonus needs no enemy pawn on a neighbouring file ahead. FLAG_D4_D5 is read
        // from real squares, so for both sides it means white d4 against black d5.
        if (!(adjacent_ahead_masks[WHITE][s] & v.opp[PAWN])) score += knight_outpost_table[s];
        score += tropism(v, s, 7);
        if ((flags & FLAG_D4_D5) && s == C3 && (v.own[PAWN] & square_bit(C2))) score -= 100;
    });
    return score;
}

int bishop_terms(const EnginePosition* pos, const SideView& v) {
    int score = 0;
    if ((v.own[BISHOP] & light_squares) && (v.own[BISHOP] & dark_squares))
        score += bishop_pair_bonus[std::min(count_squares(v.own[PAWN]), 8)];
    for_each_square(v.own[BISHOP], [&](int s) {
        // The 175 is cancelled by seven reachable squares (7 * 25), so mobility pays only above
        // that.
        score += ((v.mid_opp * bishop_table[s]) >> 4) + tropism(v, s, 7) +
                 25 * mobility(pos, v, s) - 175;
    });
    return score;
}

int rook_terms(const EnginePosition* pos, const SideView& v) {
    int score = 0;
    for_each_square(v.own[ROOK], [&](int s) {
        const SquareSet file = file_masks[square_file(s)];
        score += ((v.mid_opp * rook_table[s]) >> 4) + 10 * mobility(pos, v, s);
        // Own pawn on the file -70, only enemy pawns -45, no pawn at all +30.
        score += (v.own[PAWN] & file) ? -70 : (v.opp[PAWN] & file) ? -45 : 30;
        score += tropism(v, s, 5);
        // The attack set is mirrored into the view before it meets the view's own rooks and
        // forward_file_spans[WHITE][s].
        if (relative_set(pos->attacks_from[s ^ v.flip], v.side) & v.own[ROOK] &
            forward_file_spans[WHITE][s])
            score += 60;
        // A rook on the 7th rank of its view with the enemy king on the 8th gets 300.
        if (square_rank(s) == 6 && square_rank(v.opp_king) == 7) score += 300;
    });
    return score;
}

int queen_terms(const SideView& v) {
    int score = 0;
    for_each_square(v.own[QUEEN], [&](int s) { score += queen_table[s] + tropism(v, s, 8); });
    return score;
}

// Bishops of opposite colours as the only pieces: each side's bishops stand on one colour,
// the two colours differ.
bool opposite_bishops_only(const EnginePosition* pos) {
    for (int side = 0; side < 2; ++side) {
        const SquareSet* p = pos->pieces[side];
        if (!p[BISHOP] || (p[KNIGHT] | p[ROOK] | p[QUEEN])) return false;
    }
    const SquareSet w = pos->pieces[WHITE][BISHOP], b = pos->pieces[BLACK][BISHOP];
    // If white had bishops of both colours, both tests would need black to have none on either
    // colour, which its non-empty set rules out; true therefore means one colour each, and
    // different.
    return (!(w & light_squares) != !(b & light_squares)) &&
           (!(w & dark_squares) != !(b & dark_squares));
}

}  // namespace

void prepare_search(const EnginePosition* pos) {
    const int king_files[2] = {square_file(pos->king_square[WHITE]),
                               square_file(pos->king_square[BLACK])};
    // True when one king is on files a-c and the other on f-h.
    const bool kings_apart = (king_files[0] <= 2 && king_files[1] >= 5) ||
                             (king_files[1] <= 2 && king_files[0] >= 5);
    for (int side = 0; side < 2; ++side) {
        const bool king_wing = king_files[side] >= 4;
        // Row 0 when the opponent has under 14500 non-pawn material, else 1 while the side keeps a
        // castling right, else 2.
        const int row = pos->non_pawn_material[side ^ 1] < 14500 ? 0
                        : (pos->castling_rights & (castle_rights_mask[side][0] |
                                                   castle_rights_mask[side][1]))
                            ? 1
                            : 2;
        for (int s = 0; s < 64; ++s) {
            const int rank = square_rank(s), file = square_file(s);
            int value = 0;
            if (rank >= 1 && rank <= 6) {
                const int advance = side == WHITE ? rank - 1 : 6 - rank;
                // advance counts ranks moved from the start rank; the row is read by file with the
                // king on e-h and mirrored with it on a-d. Example: row 1, king g1, pawn h4:
                // advance 2, value 2 * -50 = -100.
                value = advance * pawn_advance_rows[row][king_wing ? file : 7 - file];
                // This bonus looks at real files a-c whichever wing the side's own king stands on.
                if (row == 2 && kings_apart && file <= 2) value += 10 * advance;
            }
            pawn_square_values[side][s] = value;
        }
    }
    // Unmoved d- and e-pawns pay 160 on top of their row value.
    pawn_square_values[WHITE][D2] -= 160;
    pawn_square_values[WHITE][E2] -= 160;
    pawn_square_values[BLACK][D7] -= 160;
    pawn_square_values[BLACK][E7] -= 160;
    // Cached pawn records and evaluations were built from the old pawn_square_values and
    // development_switch, so both caches are cleared here.
    clear_eval_caches();
    const SquareSet undeveloped = ((pos->pieces[WHITE][KNIGHT] | pos->pieces[WHITE][BISHOP]) & rank_masks[0]) |
                                  ((pos->pieces[BLACK][KNIGHT] | pos->pieces[BLACK][BISHOP]) & rank_masks[7]);
    // Development terms run only while the sides together keep more than 37 thousand non-pawn
    // material and a castling right remains or a knight or bishop still stands on its back rank.
    development_switch = (pos->non_pawn_material[WHITE] + pos->non_pawn_material[BLACK]) / 1000 > 37 &&
                         (pos->castling_rights != 0 || undeveloped != 0);
    lazy_margin = LAZY_MARGIN_START;
}

int evaluate_traced(const EnginePosition* pos, EvalTrace* trace) {
    const PawnHashEntry& pawns = pawn_record(pos);
    const SideView view[2] = {side_view(pos, WHITE), side_view(pos, BLACK)};
    EvalTrace t{};
    t.pawn_structure = pawns.score;
    t.material = pos->material[WHITE] - pos->material[BLACK];
    {
        const int e = king_shelter(view[WHITE], pawns), l = king_shelter(view[BLACK], pawns);
        const int queen_w = pos->pieces[WHITE][QUEEN] ? 2 : 1;
        const int queen_b = pos->pieces[BLACK][QUEEN] ? 2 : 1;
        // e is white's shelter weakness and l black's; each is weighted by the attacker's middle
        // weight and doubled when the attacker has a queen. Example: l = 5, white weight 16 with a
        // queen: 4 * 16 * 5 * 2 = 640.
        t.king_safety = 4 * (view[BLACK].mid_opp * l * queen_w - view[WHITE].mid_opp * e * queen_b);
    }
    const PassedResult white_passed = passed_pawn_terms(pos, view[WHITE], pawns.passed[WHITE]);
    const PassedResult black_passed = passed_pawn_terms(pos, view[BLACK], pawns.passed[BLACK]);
    t.passed_pawns = white_passed.score - black_passed.score;

    const int dw = white_passed.unstoppable, db = black_passed.unstoppable;
    if (dw != 99 && db != 99) {
        // With unstoppable pawns on both sides, the side to move wins when strictly nearer, the
        // other side when more than one step nearer, else 0. Example: white to move, dw 3 and db 3
        // give 0; dw 2 and db 3 give +6000.
        if (pos->side_to_move == WHITE) t.unstoppable = dw < db ? 6000 : dw <= db + 1 ? 0 : -6000;
        else t.unstoppable = db < dw ? -6000 : db <= dw + 1 ? 0 : 6000;
    } else if (dw != 99) {
        t.unstoppable = 6000;
    } else if (db != 99) {
        t.unstoppable = -6000;
    }

    const int m = white_passed.outside, ov = black_passed.outside;
    // Only 14 bonuses are listed and the rest of the 32 are zero-initialised, so the term vanishes
    // once the opponent keeps 14000 or more. With outside passers on both sides the higher rank
    // wins; equal ranks give 0.
    const int white_bonus = outside_passer_bonus[phase_index(pos, BLACK)];
    const int black_bonus = outside_passer_bonus[phase_index(pos, WHITE)];
    if (m >= 0 && ov < 0) t.outside_passer = white_bonus;
    else if (ov >= 0 && m < 0) t.outside_passer = -black_bonus;
    else if (m >= 0 && ov >= 0) t.outside_passer = m > ov ? white_bonus : ov > m ? -black_bonus : 0;

    t.trapped_bishops = trapped_bishop_terms(view[WHITE]) - trapped_bishop_terms(view[BLACK]);
    if (development_switch)
        t.development = development_terms(view[WHITE]) - development_terms(view[BLACK]);
    t.kings = king_terms(view[WHITE], pawns.shelter_flags) - king_terms(view[BLACK], pawns.shelter_flags);
    t.knights = knight_terms(view[WHITE], pawns.shelter_flags) - knight_terms(view[BLACK], pawns.shelter_flags);
    t.bishops = bishop_terms(pos, view[WHITE]) - bishop_terms(pos, view[BLACK]);
    t.rooks = rook_terms(pos, view[WHITE]) - rook_terms(pos, view[BLACK]);
    t.queens = queen_terms(view[WHITE]) - queen_terms(view[BLACK]);

    int score = t.pawn_structure + t.material + t.king_safety + t.passed_pawns + t.unstoppable +
                t.outside_passer + t.trapped_bishops + t.development + t.kings + t.knights +
                t.bishops + t.rooks + t.queens;
    t.opposite_bishops = opposite_bishops_only(pos);
    // Example: 500 becomes 400; the division truncates towards zero for negative scores too.
    if (t.opposite_bishops) score = score * 4 / 5;
    t.total = score;
    // The score and trace are white's view and unrounded; evaluate_position rounds and orients
    // them.
    if (trace) *trace = t;
    return score;
}

int evaluate_position(const EnginePosition* pos) {
    const uint64_t key = pos->hash_key;
    EvalCacheEntry& entry = eval_cache[hash_index_word(key) & ((uint32_t(1) << eval_cache_size_log) - 1)];
    // The cache holds the rounded white-view score, so a hit is negated for black; lazy_margin
    // moves only on a miss.
    if (entry.check == hash_check_word(key) && entry.score != HASH_EMPTY_SCORE)
        return pos->side_to_move == WHITE ? entry.score : -entry.score;

    const int score = evaluate_traced(pos, nullptr);
    const int difference = std::abs(score - (pos->material[WHITE] - pos->material[BLACK]));
    // Example: margin 2000, full score 300 against material 2800: difference 2500, so the margin
    // becomes max(2500, 2100) = 2500. With a smaller difference, 3000 decays to (93000 + 2000) >>
    // 5 = 2968.
    if (lazy_margin < difference) lazy_margin = std::max(difference, lazy_margin + 100);
    else lazy_margin = (31 * lazy_margin + LAZY_MARGIN_START) >> 5;

    // Rounds to a multiple of 16, upward from a remainder of 9: 24 gives 16, 25 gives 32.
    const int rounded = (score + 7) & ~15;
    entry.check = hash_check_word(key);
    entry.score = rounded;
    return pos->side_to_move == WHITE ? rounded : -rounded;
}
