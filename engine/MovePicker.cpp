/*
 * Hands out moves one at a time for each search node, from a move stack that all plies of a
 * SearchContext share. Each ply has a PlyPicker whose part of the list starts where the parent's
 * part ends; search_enter_ply sets this up and search_leave_ply returns to the parent. pick_staged
 * goes through the hash move, captures ordered by exchange score, killer, counter and two-ply-up
 * killer moves, losing captures, and quiet moves ordered by history. It generates each group only
 * when that stage is reached. Moves already handed out are kept on the picker so later stages skip
 * them. The record_ functions fill the killer, counter and history tables that the stages read.
 */
#include "engine/MovePicker.h"

#include <cstdlib>
#include <utility>

#include "engine/EvalTables.h"
#include "engine/Evaluate.h"
#include "engine/MoveGen.h"
#include "engine/See.h"
#include "engine/Tables.h"

namespace {

inline bool on_last_rank(int square) { return square < 8 || square >= 56; }

// Pawn set moved one rank towards the side's promotion rank.
inline SquareSet pawn_push(SquareSet pawns, int side) { return side == WHITE ? pawns >> 8 : pawns << 8; }
inline int pawn_step(int side) { return side == WHITE ? 8 : -8; }

// Returns the move stored on the last undo entry, or 0 when no move has been made. The
// counter-move code treats 0 as having no previous move.
inline EngineMove previous_move(const EnginePosition* pos) {
    return pos->undo_top > pos->undo_stack ? pos->undo_top[-1].move : 0;
}

// A generating stage needs room for a full move list above the current end; without it the
// node ends (never with a stack as large as ours, but never writing past it either).
inline bool room_for_list(const PlyPicker* p) { return MOVE_STACK_SIZE - p->end >= MAX_MOVES; }

// Index of the highest score in the picker's list (the first of equal scores), -1 when empty.
int best_scored(const SearchContext* c, const PlyPicker* p) {
    int best = -1;
    // A linear scan over the range next..end that has not been picked yet. With the strict
    // comparison, the earliest of several equal scores wins.
    for (int i = p->next; i < p->end; ++i)
        if (best < 0 || c->scores[i] > c->scores[best]) best = i;
    return best;
}

// Works like best_scored but ranks moves by the side to move's history table. The table is indexed
// by the move word masked with 4095, the same index record_history adds to.
int best_history(const SearchContext* c, const PlyPicker* p) {
    const int64_t* history = c->history[c->position->side_to_move];
    int best = -1;
    for (int i = p->next; i < p->end; ++i)
        if (best < 0 || history[c->moves[i] & 4095] > history[c->moves[best] & 4095]) best = i;
    return best;
}

// Takes entry i out of the list by moving the last entry into its place.
EngineMove take(SearchContext* c, PlyPicker* p, int i) {
    const EngineMove move = c->moves[i];
    // Order is not kept: the last entry fills the gap, so removal takes constant time and end
    // shrinks by one. Example: taking index 2 of five entries copies entry 4, with its score, into
    // slot 2.
    --p->end;
    c->moves[i] = c->moves[p->end];
    c->scores[i] = c->scores[p->end];
    return move;
}

bool handed_out(const PlyPicker* p, EngineMove move) {
    return move == p->hash_move || move == p->killer1_tried || move == p->killer2_tried ||
           move == p->counter_tried || move == p->killer_two_above_tried;
}

// A remembered quiet move for the current node: non-zero, not handed out yet, playable here.
bool fresh_candidate(const SearchContext* c, const PlyPicker* p, EngineMove move) {
    return move && !handed_out(p, move) && move_is_pseudo_legal(c->position, move);
}

// Scores each move in [from, to) by its static exchange value. A negative score marks a capture
// that the good-capture stage leaves until after the killers.
void score_with_see(SearchContext* c, int from, int to) {
    for (int i = from; i < to; ++i) c->scores[i] = static_exchange_eval(c->position, c->moves[i]);
}

void add_ep_captures(SearchContext* c, PlyPicker* p, SquareSet checkers) {
    const EnginePosition* pos = c->position;
    // Read from where the captures were written: the kept ones close up behind them.
    const int start = p->end;
    // The captures are written at p->end and compacted in place. The write index never passes the
    // read index start+i, so no capture is overwritten before it is read.
    const int count = gen_ep_captures(pos, c->moves + start);
    for (int i = 0; i < count; ++i) {
        const EngineMove move = c->moves[start + i];
        // In check only the capture of a checking pawn can help.
        if (checkers && !(checkers & square_bit(ep_square_table[move_to(move)]))) continue;
        c->moves[p->end] = move;
        // Kept moves get a score of 0. The good-capture stage stops only at negative scores, so it
        // hands these out.
        c->scores[p->end++] = 0;
    }
}

// Returns the enemy pieces attacking the mover's king, which is empty when the king is not in
// check.
SquareSet checkers_of(const EnginePosition* pos) {
    const int us = pos->side_to_move;
    return pos->attacks_to[pos->king_square[us]] & pos->pieces[us ^ 1][0];
}

// Captures victim by victim, the promotions of the seventh-rank pawns, en passant.
void generate_captures(SearchContext* c, PlyPicker* p) {
    const EnginePosition* pos = c->position;
    const int us = pos->side_to_move, them = us ^ 1;
    const int start = p->end;
    for_each_square(pos->pieces[them][0] & ~pos->pieces[them][KING],
                    [&](int v) { p->end += gen_captures_to(pos, v, c->moves + p->end); });
    // A seventh-rank pawn's only non-captures are its four promotions.
    for_each_square(pos->pieces[us][PAWN] & seventh_rank_masks[us],
                    [&](int s) { p->end += gen_piece_moves(pos, s, c->moves + p->end); });
    // Both parts are scored by exchange value. En passant is appended after scoring, with a fixed
    // score.
    score_with_see(c, start, p->end);
    add_ep_captures(c, p, 0);
}

// Captures of the pieces that attack the king or that the king attacks; en passant of a
// checking pawn.
void generate_evasion_captures(SearchContext* c, PlyPicker* p) {
    const EnginePosition* pos = c->position;
    const int us = pos->side_to_move, them = us ^ 1, king = pos->king_square[us];
    const int start = p->end;
    // attacks_to[king] gives the checkers, and attacks_from[king] gives the pieces next to the
    // king. Every own attacker of each such victim is generated, not only the king.
    const SquareSet victims = (pos->attacks_to[king] | pos->attacks_from[king]) &
                              pos->pieces[them][0] & ~pos->pieces[them][KING];
    for_each_square(victims, [&](int v) { p->end += gen_captures_to(pos, v, c->moves + p->end); });
    score_with_see(c, start, p->end);
    const SquareSet checkers = checkers_of(pos);
    // En passant can only answer a check from a pawn, so it is skipped unless one of the checkers
    // is a pawn.
    if (checkers & pos->pieces[them][PAWN]) add_ep_captures(c, p, checkers);
}

// Single pushes (target squares in bit-scan order, four promotions on the last rank), then
// double steps.
EngineMove* add_pawn_pushes(const EnginePosition* pos, SquareSet pawns, EngineMove* out) {
    const int us = pos->side_to_move, step = pawn_step(us);
    const SquareSet empty = ~occupied_squares(pos);
    const SquareSet single = pawn_push(pawns, us) & empty;
    for_each_square(single, [&](int to) {
        // gen_piece_moves on the pawn's own square writes its four promotion words, with the queen
        // first.
        if (on_last_rank(to)) out += gen_piece_moves(pos, to - step, out);  // four promotions
        else *out++ = make_move_word(to - step, to);
    });
    // A double step starts only from a pawn whose single push reached the third rank, and the next
    // square must also be empty. A blocked single push therefore also blocks the double step.
    const SquareSet doubles = pawn_push(single & third_rank_masks[us], us) & empty;
    for_each_square(doubles, [&](int to) {
        *out++ = make_move_word(to - 2 * step, to, MOVE_DOUBLE_STEP);
    });
    return out;
}

// Castling words are written on the rights alone, followed by non-pawn moves to empty squares and
// then pawn pushes. Seventh-rank pawns are left out because generate_captures already produced
// their promotions.
void generate_quiets(SearchContext* c, PlyPicker* p) {
    const EnginePosition* pos = c->position;
    const int us = pos->side_to_move;
    EngineMove* out = c->moves + p->end;
    if (pos->castling_rights & castle_rights_mask[us][0])
        *out++ = us == WHITE ? WHITE_CASTLE_KING_MOVE : BLACK_CASTLE_KING_MOVE;
    if (pos->castling_rights & castle_rights_mask[us][1])
        *out++ = us == WHITE ? WHITE_CASTLE_QUEEN_MOVE : BLACK_CASTLE_QUEEN_MOVE;
    const SquareSet empty = ~occupied_squares(pos);
    for_each_square(pos->pieces[us][0] & ~pos->pieces[us][PAWN], [&](int s) {
        for_each_square(pos->attacks_from[s] & empty, [&](int to) { *out++ = make_move_word(s, to); });
    });
    out = add_pawn_pushes(pos, pos->pieces[us][PAWN] & ~seventh_rank_masks[us], out);
    p->end = int(out - c->moves);
}

// Produces king steps to empty squares that no enemy piece attacks now. Then come knight, bishop,
// rook and queen moves onto the line of a checking slider, then every pawn push. Seventh-rank
// pawns are included here because generate_evasion_captures does not add their promotions.
void generate_evasion_quiets(SearchContext* c, PlyPicker* p) {
    const EnginePosition* pos = c->position;
    const int us = pos->side_to_move, them = us ^ 1, king = pos->king_square[us];
    EngineMove* out = c->moves + p->end;
    const SquareSet empty = ~occupied_squares(pos);
    for_each_square(pos->attacks_from[king] & empty, [&](int to) {
        if (!(pos->attacks_to[to] & pos->pieces[them][0])) *out++ = make_move_word(king, to);
    });
    const SquareSet slider_checkers = checkers_of(pos) & pos->sliders;
    int checker = -1;
    // Keeps the last slider checker in scan order. When no slider gives check, there is no line to
    // block.
    for_each_square(slider_checkers, [&](int s) { checker = s; });
    if (checker >= 0) {
        const SquareSet between = between_masks[checker][king];
        const SquareSet* own = pos->pieces[us];
        for_each_square(own[KNIGHT] | own[BISHOP] | own[ROOK] | own[QUEEN], [&](int s) {
            for_each_square(pos->attacks_from[s] & between, [&](int to) { *out++ = make_move_word(s, to); });
        });
    }
    out = add_pawn_pushes(pos, pos->pieces[us][PAWN], out);
    p->end = int(out - c->moves);
}

// Each case either returns a move or moves to another stage and loops again. STAGE_DONE, like any
// stage not listed, returns 0 on this and every later call.
EngineMove pick_staged(SearchContext* c, bool evasion) {
    PlyPicker* p = c->current_picker;
    const EnginePosition* pos = c->position;
    for (;;) {
        switch (p->stage) {
        case STAGE_HASH:
            p->stage = STAGE_GENERATE_CAPTURES;
            if (p->hash_move && move_is_pseudo_legal(pos, p->hash_move)) return p->hash_move;
            // Clearing an unplayable hash move stops the later duplicate checks from comparing
            // against it.
            p->hash_move = 0;
            break;
        case STAGE_GENERATE_CAPTURES:
            if (!room_for_list(p)) {
                p->stage = STAGE_DONE;
                break;
            }
            if (evasion) generate_evasion_captures(c, p);
            else generate_captures(c, p);
            p->stage = STAGE_GOOD_CAPTURES;
            break;
        case STAGE_GOOD_CAPTURES: {
            const int i = best_scored(c, p);
            // Captures with a negative exchange score stay in the list for the bad-capture stage,
            // which comes after the killers.
            if (i < 0 || c->scores[i] < 0) {
                p->stage = STAGE_KILLER_1;
                break;
            }
            const EngineMove move = take(c, p, i);
            // The hash move was already returned, so the generator's copy of it is dropped and the
            // loop picks again.
            if (move != p->hash_move) return move;
            break;
        }
        case STAGE_KILLER_1: {
            p->stage = STAGE_KILLER_2;
            const EngineMove move = c->current_killers->first;
            // The assignment both records the killer and returns it, so later candidates and the
            // quiet stage skip it.
            if (fresh_candidate(c, p, move)) return p->killer1_tried = move;
            break;
        }
        case STAGE_KILLER_2: {
            p->stage = STAGE_COUNTER;
            const EngineMove move = c->current_killers->second;
            if (fresh_candidate(c, p, move)) return p->killer2_tried = move;
            break;
        }
        case STAGE_COUNTER: {
            p->stage = STAGE_KILLER_TWO_ABOVE;
            const EngineMove previous = previous_move(pos);
            // No counter move applies after a null move or before the first move. The table is
            // indexed by the side to move and the previous move masked with 4095.
            if (!previous || (previous & MOVE_NULL)) break;
            const EngineMove move = c->counter_moves[pos->side_to_move][previous & 4095];
            if (fresh_candidate(c, p, move)) return p->counter_tried = move;
            break;
        }
        case STAGE_KILLER_TWO_ABOVE: {
            p->stage = STAGE_BAD_CAPTURES;
            // The killers two plies above belong to the same side to move. At most one of that
            // pair is returned, and ply 0 or 1 has no such ply.
            if (c->ply <= 1) break;
            const KillerPair& above = c->killers[c->ply - 2];
            if (fresh_candidate(c, p, above.first)) return p->killer_two_above_tried = above.first;
            if (fresh_candidate(c, p, above.second)) return p->killer_two_above_tried = above.second;
            break;
        }
        case STAGE_BAD_CAPTURES: {
            const int i = best_scored(c, p);
            // Every capture still in the list now has a negative score, and they are handed out
            // best first.
            if (i < 0) {
                p->stage = STAGE_GENERATE_QUIETS;
                break;
            }
            const EngineMove move = take(c, p, i);
            if (move != p->hash_move) return move;
            break;
        }
        case STAGE_GENERATE_QUIETS:
            if (!room_for_list(p)) {
                p->stage = STAGE_DONE;
                break;
            }
            // quiet_start records where this node's quiet moves begin in the shared list.
            p->quiet_start = p->end;
            if (evasion) generate_evasion_quiets(c, p);
            else generate_quiets(c, p);
            p->stage = STAGE_QUIETS;
            break;
        case STAGE_QUIETS: {
            const int i = best_history(c, p);
            if (i < 0) {
                p->stage = STAGE_DONE;
                break;
            }
            const EngineMove move = take(c, p, i);
            // A quiet move equal to the hash move, or to a killer or counter move already
            // returned, is dropped here.
            if (!handed_out(p, move)) return move;
            break;
        }
        default:
            return 0;
        }
    }
}

// Keeps a quiescence candidate whose exchange does not lose material.
inline void keep_if_safe(SearchContext* c, PlyPicker* p, EngineMove move) {
    const int see = static_exchange_eval(c->position, move);
    if (see < 0) return;
    c->moves[p->end] = move;
    c->scores[p->end++] = see;
}

// Builds a single scored list for quiescence. It holds queen promotions of seventh-rank pawns, by
// push or by capture, then captures of queens, rooks, minor pieces and pawns by every other own
// piece. Each move is kept only if its exchange score is not negative.
void generate_quiescence(SearchContext* c, PlyPicker* p, int alpha) {
    const EnginePosition* pos = c->position;
    const int us = pos->side_to_move, them = us ^ 1;
    const SquareSet* enemy = pos->pieces[them];
    const SquareSet victims_all = enemy[0] & ~enemy[KING];
    const SquareSet promoting = pos->pieces[us][PAWN] & seventh_rank_masks[us];
    for_each_square(promoting, [&](int s) {
        const int to = s + pawn_step(us);
        if (!pos->board[to]) keep_if_safe(c, p, make_move_word(s, to, MOVE_PROMOTE_QUEEN));
        for_each_square(pos->attacks_from[s] & victims_all, [&](int v) {
            keep_if_safe(c, p, make_move_word(s, v, MOVE_CAPTURE | MOVE_PROMOTE_QUEEN));
        });
    });
    // Victim classes that cannot lift the score above alpha are not even generated.
    const int optimism = lazy_margin + pos->material[us] - pos->material[them];
    // A victim class is included only while alpha is below lazy_margin plus the material balance
    // plus that class's margin. Example: with equal material, pawns are captured only while alpha
    // < lazy_margin + 1000, and queens while alpha < lazy_margin + 11000.
    const SquareSet classes[4] = {
        alpha < optimism + 11000 ? enemy[QUEEN] : 0,
        alpha < optimism + 5500 ? enemy[ROOK] : 0,
        alpha < optimism + 3500 ? enemy[KNIGHT] | enemy[BISHOP] : 0,
        alpha < optimism + 1000 ? enemy[PAWN] : 0,
    };
    // Seventh-rank pawns are left out as attackers, since their captures were already added as
    // queen promotions.
    const SquareSet attackers_all = pos->pieces[us][0] & ~promoting;
    for (SquareSet victims : classes) {
        for_each_square(victims, [&](int v) {
            for_each_square(pos->attacks_to[v] & attackers_all, [&](int a) {
                keep_if_safe(c, p, make_move_word(a, v, MOVE_CAPTURE));
            });
        });
    }
}

}  // namespace

// calloc zeroes every table, counter and picker, and an allocation failure ends the process with
// status 1. The current picker and killer pointers start at ply 0.
SearchContext* search_new(EnginePosition* position) {
    auto* context = static_cast<SearchContext*>(std::calloc(1, sizeof(SearchContext)));
    if (!context) std::exit(1);
    context->position = position;
    context->current_picker = &context->pickers[0];
    context->current_killers = &context->killers[0];
    context->text_flag = 1;
    return context;
}

void search_free(SearchContext* context) { std::free(context); }

// The child's picker starts empty at the parent's end, so its moves sit above the parent's
// unpicked ones and the parent can resume after search_leave_ply. When one more ply would reach
// SEARCH_MAX_PLY, it returns false and changes nothing.
bool search_enter_ply(SearchContext* c) {
    if (c->ply + 1 >= SEARCH_MAX_PLY) return false;
    const int parent_end = c->current_picker->end;
    ++c->ply;
    PlyPicker* p = &c->pickers[c->ply];
    *p = PlyPicker{};
    p->next = p->quiet_start = p->end = parent_end;
    c->current_picker = p;
    c->current_killers = &c->killers[c->ply];
    return true;
}

// Ply 0 has no parent, so leaving it does nothing.
void search_leave_ply(SearchContext* c) {
    if (c->ply == 0) return;
    --c->ply;
    c->current_picker = &c->pickers[c->ply];
    c->current_killers = &c->killers[c->ply];
}

// Must be called before the first pick at this ply, because the hash stage reads it once and later
// stages compare against it.
void picker_set_hash_move(SearchContext* c, EngineMove move) { c->current_picker->hash_move = move; }

EngineMove pick_search_move(SearchContext* c) { return pick_staged(c, false); }

EngineMove pick_evasion_move(SearchContext* c) { return pick_staged(c, true); }

// The first call generates and scores the whole list, using STAGE_HASH to mean "not yet
// generated". Later calls take the highest exchange score until none remain; there is no hash,
// killer or quiet stage here.
EngineMove pick_quiescence_move(SearchContext* c, int alpha) {
    PlyPicker* p = c->current_picker;
    if (p->stage == STAGE_HASH) {
        if (!room_for_list(p)) {
            p->stage = STAGE_DONE;
            return 0;
        }
        generate_quiescence(c, p, alpha);
        p->stage = STAGE_GOOD_CAPTURES;
    }
    if (p->stage == STAGE_DONE) return 0;
    const int i = best_scored(c, p);
    if (i < 0) {
        p->stage = STAGE_DONE;
        return 0;
    }
    return take(c, p, i);
}

// Counts hits for each slot. When the second slot repeats and its count had reached the first's,
// the two slots swap. Example: first has 3 hits and second has 3; one more hit on second makes it
// 4 and moves it to first. An unseen move replaces the second slot with count 1, or fills the
// first slot if it is empty.
void record_killer(SearchContext* c, EngineMove move) {
    KillerPair* k = c->current_killers;
    if (move == k->first) {
        ++k->first_count;
    } else if (move == k->second) {
        const int old_count = k->second_count++;
        if (old_count >= k->first_count) {
            std::swap(k->first, k->second);
            std::swap(k->first_count, k->second_count);
        }
    } else if (k->first) {
        k->second = move;
        k->second_count = 1;
    } else {
        k->first = move;
        k->first_count = 1;
    }
}

// Skipped after a null move or when no move has been made yet, as in pick_staged's counter stage.
void record_counter_move(SearchContext* c, EngineMove move) {
    const EnginePosition* pos = c->position;
    const EngineMove previous = previous_move(pos);
    if (!previous || (previous & MOVE_NULL)) return;
    c->counter_moves[pos->side_to_move][previous & 4095] = move;
}

// Only quiet moves score. The bonus is depth squared, so a call at depth 6 adds 36 and deeper
// results outweigh shallow ones; the 64-bit entries give the sums plenty of range.
void record_history(SearchContext* c, EngineMove move, int depth) {
    if (!move_is_quiet(move)) return;
    c->history[c->position->side_to_move][move & 4095] += int64_t(depth) * depth;
}
