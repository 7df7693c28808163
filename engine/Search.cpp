#include "engine/Search.h"

#include <climits>
#include <cstdlib>

#include "engine/Evaluate.h"
#include "engine/HashTables.h"
#include "engine/MoveGen.h"
#include "engine/Recognizers.h"
#include "engine/RootSearch.h"
#include "engine/See.h"
#include "engine/Tables.h"

int max_ply = SEARCH_PLY_LIMIT;
std::atomic<bool> search_abort{false};
uint64_t search_nodes = 0;
uint64_t quiescence_nodes = 0;
bool collect_eval_stats = false;
EvalLookupStats eval_stats;

namespace {

// Depths count in sixteenths of a ply (ONE_PLY); margins in engine units (a pawn is 1000).

// The null move is searched this much shallower than the node.
constexpr int NULL_MOVE_REDUCTION = 3 * ONE_PLY;
// A null-move cut-off is trusted without verification when the side keeps at least this much
// non-pawn material (a queen's worth): with that much on the board zugzwang is unlikely.
constexpr int NULL_MOVE_TRUSTED_MATERIAL = 11000;
// A null move that fails high but not its verification hints at zugzwang: the node is extended.
constexpr int ZUGZWANG_EXTENSION = 3 * ONE_PLY / 4;
// Internal iterative deepening searches this much shallower for a first move.
constexpr int IID_REDUCTION = 2 * ONE_PLY;
// A move that gives check is extended by this much (half as much beyond twice the iteration).
constexpr int GIVES_CHECK_EXTENSION = ONE_PLY;
// A passed pawn's push to the seventh or eighth rank is extended by a ply while the enemy has at
// most this much non-pawn material (a queen's worth).
constexpr int PASSED_PAWN_EXTENSION = ONE_PLY;
constexpr int PASSED_PAWN_MAX_ENEMY_MATERIAL = 11000;
// Futility pruning of a move that gives no check, by the material it wins at once: with less
// than a ply left, one that cannot reach alpha even with FUTILITY_MARGIN more is not searched;
// with one to two plies left, one short by EXTENDED_FUTILITY_MARGIN is searched a ply shallower.
constexpr int FUTILITY_MARGIN = 3000;
constexpr int EXTENDED_FUTILITY_MARGIN = 6000;

// Loops over the squares of a set where the order does not matter.
#define FOR_EACH_SQUARE(sq, set) \
    for (SquareSet rest_##sq = (set); rest_##sq; rest_##sq &= rest_##sq - 1) \
        if (const int sq = any_square(rest_##sq); true)

SquareSet line_mask(int kind, int square) {
    return kind == BISHOP ? bishop_line_masks[square]
           : kind == ROOK ? rook_line_masks[square]
                          : queen_line_masks[square];
}

EngineMove previous_move(const EnginePosition* p) {
    return p->ply_count > 0 ? (p->undo_top - 1)->move : 0;
}

// True when a bishop/rook/queen of `side` stands behind `through` on the line from `origin` and
// sees `through` (the nearest piece beyond it on that line).
bool slider_behind(const EnginePosition* p, int origin, int through, int side) {
    const SquareSet beyond = beyond_masks[origin][through];
    if (!beyond) return false;
    const bool diagonal = (bishop_line_masks[origin] & square_bit(through)) != 0;
    const SquareSet kinds = p->pieces[side][QUEEN] | p->pieces[side][diagonal ? BISHOP : ROOK];
    return (p->attacks_to[through] & beyond & kinds) != 0;
}

// The piece of `side` on `square` is the only piece between its king and an enemy slider.
bool is_pinned(const EnginePosition* p, int square, int side) {
    const int king = p->king_square[side];
    if (between_masks[king][square] & occupied_squares(p)) return false;
    return slider_behind(p, king, square, side ^ 1);
}

// King moves out of check: squares next to the king without own pieces, not behind the king on a
// checking slider's line, not attacked by the enemy. Counting stops at `limit`.
int count_flights(const EnginePosition* p, int side, SquareSet checkers, int limit) {
    const int king = p->king_square[side];
    SquareSet flights = king_attack_masks[king] & ~p->pieces[side][0];
    FOR_EACH_SQUARE(checker, checkers & p->sliders) flights &= ~beyond_masks[checker][king];
    const SquareSet enemy = p->pieces[side ^ 1][0];
    int count = 0;
    FOR_EACH_SQUARE(sq, flights) {
        if (!(p->attacks_to[sq] & enemy) && ++count >= limit) break;
    }
    return count;
}

}  // namespace

int check_extension(const EnginePosition* p) {
    const int side = p->side_to_move;
    const int king = p->king_square[side];
    const SquareSet own = p->pieces[side][0];
    const SquareSet checkers = p->attacks_to[king] & p->pieces[side ^ 1][0];
    if (checkers & (checkers - 1))
        return count_flights(p, side, checkers, 2) < 2 ? ONE_REPLY_EXTENSION : CHECK_EXTENSION;

    const int checker = any_square(checkers);
    const int extension = checker == move_to(previous_move(p)) ? 0 : CHECK_EXTENSION;
    int replies = count_flights(p, side, checkers, 2);
    if (replies > 1) return extension;
    FOR_EACH_SQUARE(sq, p->attacks_to[checker] & own & ~square_bit(king)) {
        if (!is_pinned(p, sq, side) && ++replies > 1) return extension;
    }
    if (!(checkers & p->sliders)) return ONE_REPLY_EXTENSION;
    // Interpositions: pieces that can move to a square between, and a pawn that can step there.
    const SquareSet movers = own & ~p->pieces[side][KING] & ~p->pieces[side][PAWN];
    const int pawn_code = side == WHITE ? PAWN : -PAWN;
    FOR_EACH_SQUARE(sq, between_masks[checker][king]) {
        FOR_EACH_SQUARE(blocker, p->attacks_to[sq] & movers) {
            if (!is_pinned(p, blocker, side) && ++replies > 1) return extension;
        }
        const int from = side == WHITE ? sq - 8 : sq + 8;
        if (from >= 0 && from < 64 && p->board[from] == pawn_code && !is_pinned(p, from, side) &&
            ++replies > 1)
            return extension;
    }
    return ONE_REPLY_EXTENSION;
}

namespace {

// Recapture kinds: knight and bishop count as one; the king never matches.
int recapture_class(int kind) { return kind == BISHOP ? KNIGHT : kind; }

int recapture_extension(const EnginePosition* p, EngineMove move, EngineMove previous) {
    if (!(previous & MOVE_CAPTURE) || !(move & MOVE_CAPTURE) || move_to(move) != move_to(previous))
        return 0;
    const int taken_before = std::abs((p->undo_top - 1)->captured);
    const int taken_now = std::abs(p->board[move_to(move)]);
    if (taken_now == KING || recapture_class(taken_before) != recapture_class(taken_now)) return 0;
    // In sixteenths of a ply, by the kind taken.
    static constexpr int bonus[7] = {0, 6, 8, 8, 10, 12, 0};
    return bonus[taken_now];
}

// A pawn reaching its seventh or eighth rank with no enemy pawn ahead on its own or an adjacent
// file, against little enough material, and safe by SEE.
bool passed_pawn_push(const EnginePosition* p, EngineMove move, int side) {
    const int to = move_to(move);
    const int rank = square_rank(to);
    if (side == WHITE ? rank < 6 : rank > 1) return false;
    if (p->non_pawn_material[side ^ 1] > PASSED_PAWN_MAX_ENEMY_MATERIAL) return false;
    SquareSet ahead = forward_file_spans[side][to];
    if (square_file(to) > 0) ahead |= forward_file_spans[side][to - 1];
    if (square_file(to) < 7) ahead |= forward_file_spans[side][to + 1];
    if (p->pieces[side ^ 1][PAWN] & ahead) return false;
    return static_exchange_eval(p, move) >= 0;
}

// Classifies the coming evaluation the way evaluate_position looks its caches up.
void note_eval_lookup(const EnginePosition* p) {
    ++eval_stats.evaluations;
    const EvalCacheEntry& cached =
        eval_cache[hash_index_word(p->hash_key) & ((uint32_t(1) << eval_cache_size_log) - 1)];
    if (cached.check == hash_check_word(p->hash_key) && cached.score != HASH_EMPTY_SCORE) {
        ++eval_stats.eval_cache_hits;
        return;
    }
    ++eval_stats.pawn_probes;
    const PawnHashEntry& pawns =
        pawn_hash_table[hash_index_word(p->pawn_hash_key) & ((uint32_t(1) << pawn_hash_size_log) - 1)];
    if (pawns.check == hash_check_word(p->pawn_hash_key) && pawns.score != HASH_EMPTY_SCORE) ++eval_stats.pawn_hits;
}

void count_node_and_check_clock(uint64_t* counter) {
    ++*counter;
    if (search_nodes + quiescence_nodes > next_clock_check) clock_check();
}

int quiescence_body(SearchContext* c, int alpha, int beta) {
    EnginePosition* p = c->position;
    if (c->ply >= max_ply) return 0;
    if (repetition_count(p, false)) return 0;

    int stand_pat = 0;
    switch (probe_recognizers(p, &stand_pat)) {
    case RECOGNIZED_EXACT: return stand_pat;
    case RECOGNIZED_LOWER: if (stand_pat >= beta) return stand_pat; break;
    case RECOGNIZED_UPPER: if (stand_pat <= alpha) return stand_pat; break;
    default:
        if (collect_eval_stats) note_eval_lookup(p);
        stand_pat = evaluate_position(p);
        break;
    }
    if (stand_pat >= beta) return stand_pat;

    const int side = p->side_to_move;
    int best = stand_pat;
    int a = alpha > stand_pat ? alpha : stand_pat;
    while (const EngineMove move = pick_quiescence_move(c, alpha)) {
        make_move(p, move);
        if (side_in_check(p, side)) {
            unmake_move(p, move);
            continue;
        }
        const int score = -quiescence_search(c, -beta, -a);
        unmake_move(p, move);
        if (search_abort) return best;
        if (score >= beta) return score;
        if (score > best) {
            best = score;
            if (score > a) a = score;
        }
    }
    return best;
}

struct NodeResult {
    int score;
    EngineMove best_move;
};

NodeResult node_body(SearchContext* c, int alpha, int beta, int depth, int type) {
    EnginePosition* p = c->position;
    const int ply = c->ply;
    if (ply >= max_ply) return {0, 0};
    if (repetition_count(p, false)) return {0, 0};

    const int side = p->side_to_move;
    const int opponent = side ^ 1;
    const bool in_check = side_in_check(p, side);
    int extension = in_check && p->material[side] > 0 ? check_extension(p) : 0;

    // Transposition table.
    int stored = 0;
    EngineMove hash_move = 0;
    int threat = 0;
    const uint32_t check_word = hash_check_word(p->hash_key);
    const uint32_t index_word = hash_index_word(p->hash_key);
    switch (tt_probe(check_word, index_word, depth, ply, &stored, &hash_move, &threat)) {
    case TT_EXACT: return {stored, 0};
    case TT_LOWER: if (stored >= beta) return {stored, 0}; break;
    case TT_UPPER: if (stored <= alpha) return {stored, 0}; break;
    case TT_NOT_FOUND: if (!in_check) threat = mate_threat(p, opponent); break;
    default: break;
    }

    int recognized = 0;
    switch (probe_recognizers(p, &recognized)) {
    case RECOGNIZED_EXACT: return {recognized, 0};
    case RECOGNIZED_LOWER: if (recognized >= beta) return {recognized, 0}; break;
    case RECOGNIZED_UPPER: if (recognized <= alpha) return {recognized, 0}; break;
    default: break;
    }

    // Null move, verified when the side is short of material.
    if (type == NODE_ALL && !threat && !in_check) {
        make_null_move(p);
        const int score = depth >= NULL_MOVE_REDUCTION
                              ? -search_node(c, -beta, 1 - beta, depth - NULL_MOVE_REDUCTION, NODE_CUT)
                              : -quiescence_search(c, -beta, 1 - beta);
        unmake_null_move(p);
        if (search_abort) return {score, 0};
        if (score < beta) {
            if (score <= -MATE_BOUND) threat = 1;
        } else {
            if (p->non_pawn_material[side] >= NULL_MOVE_TRUSTED_MATERIAL) return {score, 0};
            const int verified = depth >= NULL_MOVE_REDUCTION
                                     ? search_node(c, beta - 1, beta, depth - NULL_MOVE_REDUCTION, NODE_VERIFY)
                                     : quiescence_search(c, beta - 1, beta);
            if (verified >= beta) return {verified, 0};
            extension += ZUGZWANG_EXTENSION;
        }
    }

    const bool futility = alpha > -MATE_BOUND && alpha < MATE_BOUND && !threat && !in_check;
    const int futility_base = lazy_margin + p->material[side] - p->material[opponent];

    // Internal iterative deepening finds a first move for a wide window without one.
    if (beta != alpha + 1 && depth > IID_REDUCTION && !move_is_pseudo_legal(p, hash_move)) {
        search_node(c, alpha, beta, depth - IID_REDUCTION, NODE_PV);
        hash_move = c->best_move_by_ply[ply + 1];
    }
    picker_set_hash_move(c, hash_move);

    // Beyond twice the iteration extensions are halved, which keeps the tree finite.
    const bool deep = ply > 2 * c->iteration;
    const int check_step = deep ? GIVES_CHECK_EXTENSION / 2 : GIVES_CHECK_EXTENSION;
    const EngineMove previous = previous_move(p);

    const int alpha_in = alpha;
    int best = -MATE_SCORE;
    EngineMove best_move = 0;
    bool best_is_estimate = false;
    bool first = true;
    int child_type = type == NODE_PV ? NODE_PV : type == NODE_CUT ? NODE_ALL : NODE_CUT;
    const int research_type = type == NODE_PV ? NODE_PV : NODE_CUT;

    while (const EngineMove move = in_check ? pick_evasion_move(c) : pick_search_move(c)) {
        if ((move & MOVE_CASTLE_MASK) && !castle_legal(p, move)) continue;

        int x = extension + recapture_extension(p, move, previous);
        if (std::abs(p->board[move_from(move)]) == PAWN && passed_pawn_push(p, move, side))
            x += PASSED_PAWN_EXTENSION;
        if (deep) x /= 2;
        int new_depth = depth - ONE_PLY + x;

        if (futility && !move_gives_check(p, move)) {
            const int gain = futility_base + material_gain(p, move);
            int estimate = INT_MIN;
            if (new_depth < 0 && gain <= alpha) estimate = gain;
            else if (new_depth >= 0 && new_depth < ONE_PLY && gain + FUTILITY_MARGIN <= alpha)
                estimate = gain + FUTILITY_MARGIN;
            if (estimate != INT_MIN) {
                if (estimate > best) {
                    best = estimate;
                    best_move = move;
                    best_is_estimate = true;
                }
                continue;
            }
            if (new_depth >= ONE_PLY && new_depth < 2 * ONE_PLY && gain + EXTENDED_FUTILITY_MARGIN <= alpha)
                new_depth -= ONE_PLY;
        }

        make_move(p, move);
        if (side_in_check(p, side)) {
            unmake_move(p, move);
            continue;
        }
        if (p->material[opponent] > 0 && side_in_check(p, opponent)) new_depth += check_step;

        int score;
        if (new_depth < 0) {
            score = -quiescence_search(c, -beta, -alpha);
        } else if (first || best_is_estimate) {
            score = -search_node(c, -beta, -alpha, new_depth, child_type);
        } else {
            score = -search_node(c, -alpha - 1, -alpha, new_depth, child_type);
            if (score > alpha && score < beta) score = -search_node(c, -beta, -score, new_depth, research_type);
        }
        unmake_move(p, move);
        first = false;
        if (search_abort) return {best, best_move};

        if (score >= beta) {
            if (move_is_quiet(move)) {
                record_killer(c, move);
                record_counter_move(c, move);
            }
            store_node(c, score, alpha_in, beta, move, depth, threat);
            return {score, move};
        }
        child_type = NODE_ALL;
        if (score > best) {
            best = score;
            best_move = move;
            best_is_estimate = false;
            if (score > alpha) alpha = score;
        }
    }

    const int result = best_move ? best : in_check ? ply - MATE_SCORE : 0;
    if (!best_is_estimate) store_node(c, result, alpha_in, beta, best_move, depth, threat);
    return {result, best_move};
}

}  // namespace

int search_node(SearchContext* c, int alpha, int beta, int depth, int node_type) {
    if (!search_enter_ply(c)) return 0;
    count_node_and_check_clock(&search_nodes);
    NodeResult result{-MATE_SCORE, 0};
    if (!search_abort) result = node_body(c, alpha, beta, depth, node_type);
    if (node_type == NODE_PV) c->best_move_by_ply[c->ply] = result.best_move;
    search_leave_ply(c);
    return result.score;
}

int quiescence_search(SearchContext* c, int alpha, int beta) {
    if (!search_enter_ply(c)) return 0;
    count_node_and_check_clock(&quiescence_nodes);
    const int score = search_abort ? -MATE_SCORE : quiescence_body(c, alpha, beta);
    search_leave_ply(c);
    return score;
}

void store_node(SearchContext* c, int score, int alpha, int beta, EngineMove move, int depth, int threat) {
    if (score > alpha && move && move_is_quiet(move)) record_history(c, move, depth);
    const uint64_t key = c->position->hash_key;
    tt_store(hash_check_word(key), hash_index_word(key), score, alpha, beta, move, depth, threat, c->ply);
}

int material_gain(const EnginePosition* p, EngineMove move) {
    const int to = move_to(move);
    int gain = (move & MOVE_EN_PASSANT) ? material_values[PAWN] : material_values[std::abs(p->board[to])];
    if (const int kind = promotion_kind(move)) {
        gain += material_values[kind] - material_values[PAWN];
    } else {
        const int code = p->board[move_from(move)];
        const int rank = square_rank(to);
        if (code == PAWN && rank >= 6) gain += SEVENTH_RANK_PAWN_GAIN;
        if (code == -PAWN && rank <= 1) gain += SEVENTH_RANK_PAWN_GAIN;
    }
    return gain;
}

bool mate_threat(const EnginePosition* p, int side) {
    const int enemy_side = side ^ 1;
    const int king = p->king_square[enemy_side];
    const SquareSet occupied = occupied_squares(p);
    const SquareSet own = p->pieces[side][0];
    const SquareSet enemy = p->pieces[enemy_side][0];
    const SquareSet king_zone = king_attack_masks[king];
    static constexpr int kinds[] = {QUEEN, ROOK, BISHOP, KNIGHT};

    for (const int kind : kinds) {
        const SquareSet checking_squares = kind == KNIGHT ? knight_attack_masks[king] : line_mask(kind, king);
        FOR_EACH_SQUARE(from, p->pieces[side][kind]) {
            const SquareSet others = own & ~square_bit(from);
            FOR_EACH_SQUARE(target, p->attacks_from[from] & ~own & checking_squares) {
                if (kind != KNIGHT && (between_masks[target][king] & occupied)) continue;

                // Every flight square must be covered, by the checker's lines from the target (on
                // an empty board, so through the king) or by another piece.
                const SquareSet lines = kind == KNIGHT ? knight_attack_masks[target] : line_mask(kind, target);
                bool covered = true;
                FOR_EACH_SQUARE(flight, king_zone & ~enemy & ~lines & ~square_bit(target)) {
                    if (!(p->attacks_to[flight] & others)) {
                        covered = false;
                        break;
                    }
                }
                if (!covered) continue;

                const SquareSet defenders = p->attacks_to[target] & enemy;
                if (kind == KNIGHT) {
                    if (defenders & (defenders - 1)) continue;
                    if (defenders) {
                        // The one defender may not take when it is pinned to its king.
                        const int defender = any_square(defenders);
                        const bool pinned = (queen_line_masks[king] & square_bit(defender)) &&
                                            !(between_masks[king][defender] & occupied) &&
                                            slider_behind(p, king, defender, side);
                        if (!pinned) continue;
                    }
                    return true;
                }
                if (king_zone & square_bit(target)) {
                    if (defenders & ~square_bit(king)) continue;
                    if (slider_behind(p, target, from, enemy_side)) continue;
                    if (!(p->attacks_to[target] & others) && !slider_behind(p, target, from, side)) continue;
                    return true;
                }
                if (defenders) continue;
                bool blockable = false;
                FOR_EACH_SQUARE(between, between_masks[target][king]) {
                    if (count_squares(p->attacks_to[between] & enemy) >= 2) {
                        blockable = true;
                        break;
                    }
                }
                if (!blockable) return true;
            }
        }
    }
    return false;
}
