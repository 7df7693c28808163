#include "engine/RootSearch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Evaluate.h"
#include "engine/Fen.h"
#include "engine/HashTables.h"
#include "engine/MoveGen.h"
#include "engine/MovePicker.h"
#include "engine/Search.h"

int search_depth = 3;
int max_search_depth = 63;
int stop_mode = 1;
EngineMove best_move_result = 0;
std::string result_text;
EngineClockState engine_clock;
uint64_t next_clock_check = 1000;

namespace {

constexpr int MAX_ROOT_MOVES = 256;
// Half-width of the window around the last iteration's score, and the step a failed root
// re-search widens by, in engine units (a pawn is 1000).
constexpr int ASPIRATION = 250;
constexpr int WIDENED = 1500;
// The clock counts hundredths of a second. The soft limit (no new root move after it) is the
// target time; the panic limit 85% of it.
constexpr double TICKS_PER_SECOND = 100;
constexpr double PANIC_TICKS_PER_TARGET_SECOND = 85;
// From this iteration on, a confirmed mate score stops the search and the measured node rate
// sets how often the clock is read.
constexpr int SETTLED_ITERATION = 4;

std::function<int64_t()>& clock_source() {
    static std::function<int64_t()> source;
    return source;
}

int64_t read_clock() { return clock_source() ? clock_source()() : 0; }

bool is_mate_score(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

uint64_t total_nodes() { return search_nodes + quiescence_nodes; }

// The root move's child searched with the window (alpha, beta) from the root's view.
int search_root_child(SearchContext* c, int alpha, int beta, int depth, int type) {
    return depth < 0 ? -quiescence_search(c, -beta, -alpha) : -search_node(c, -beta, -alpha, depth, type);
}

// "12. " before a white move; "12. .. " before a black one when asked for, else nothing.
std::string move_number_prefix(const EnginePosition* p, bool with_dots) {
    char buffer[32];
    if (p->side_to_move == WHITE)
        std::snprintf(buffer, sizeof buffer, "%d. ", (p->ply_count + 1) / 2 + 1);
    else if (with_dots)
        std::snprintf(buffer, sizeof buffer, "%d. .. ", p->ply_count / 2 + 1);
    else
        return "";
    return buffer;
}

// The line that starts with the root move, then what the table holds.
std::string principal_variation(EnginePosition* p, EngineMove move) {
    std::string text = move_number_prefix(p, true);
    text += format_san(p, move);
    text += ' ';
    make_move(p, move);
    append_pv(p, 1, text);
    unmake_move(p, move);
    return text;
}

void set_result_text(int iteration, int score, const std::string& pv) {
    char head[48];
    std::snprintf(head, sizeof head, "%2d: (%7s) ", iteration, format_score(score).c_str());
    result_text = head + pv;
}

// Moves 1..n-1 by subtree size, largest first; the first of equal counts is taken.
void sort_root_moves(EngineMove* moves, uint64_t* counts, int n) {
    for (int i = 1; i < n; ++i) {
        int largest = i;
        for (int j = i + 1; j < n; ++j)
            if (counts[j] > counts[largest]) largest = j;
        std::swap(moves[i], moves[largest]);
        std::swap(counts[i], counts[largest]);
    }
}

// Moves entry i to the front, the ones before it shifting down one place.
void move_to_front(EngineMove* moves, uint64_t* counts, int i) {
    const EngineMove move = moves[i];
    const uint64_t count = counts[i];
    for (int j = i; j > 0; --j) {
        moves[j] = moves[j - 1];
        counts[j] = counts[j - 1];
    }
    moves[0] = move;
    counts[0] = count;
}

}  // namespace

void set_engine_clock_source(std::function<int64_t()> source) { clock_source() = std::move(source); }

void clock_check() {
    next_clock_check += engine_clock.check_interval;
    engine_clock.clock_now = read_clock();
    if (stop_mode == 1 && engine_clock.clock_now >= engine_clock.hard_limit) search_abort = true;
}

void allocate_time(const EnginePosition* p, double* target, double* maximum) {
    const EngineClockState& k = engine_clock;
    const int side = p->side_to_move;
    const double m = k.moves_to_go[side];
    const double t = k.time_left[side];
    const double inc = k.increment;
    if (k.moves_per_control < 0) {
        *target = *maximum = k.seconds_per_control;
        return;
    }
    if (m < 1)
        *target = std::min(0.0146 * t + 0.75 * inc, 0.0271 * t);
    else
        *target = std::min(0.75 * inc + 0.875 * t / m,
                           1.625 * k.seconds_per_control / k.moves_per_control + 0.75 * inc);
    *maximum = 4 * *target > t ? 0.5 * t : 4 * *target;
    if (*maximum < *target) *target = 0.67 * *maximum;
}

void charge_clock(const EnginePosition* p, double seconds_used) {
    EngineClockState& k = engine_clock;
    const int side = p->side_to_move;
    k.time_left[side] += k.increment - seconds_used;
    if (k.moves_to_go[side] >= 1 && --k.moves_to_go[side] == 0) {
        k.moves_to_go[side] = k.moves_per_control;
        k.time_left[side] += k.seconds_per_control;
    }
}

std::string format_score(int score) {
    char buffer[24];
    if (score > MATE_BOUND)
        std::snprintf(buffer, sizeof buffer, "+M%d", (MATE_SCORE - score) / 2 + 1);
    else if (score < -MATE_BOUND)
        std::snprintf(buffer, sizeof buffer, "-M%d", (score + MATE_SCORE) / 2);
    else if (score == MATE_BOUND)
        std::snprintf(buffer, sizeof buffer, "+Mate");
    else if (score == -MATE_BOUND)
        std::snprintf(buffer, sizeof buffer, "-Mate");
    else
        std::snprintf(buffer, sizeof buffer, "%c%d.%03d", score < 0 ? '-' : '+', std::abs(score) / 1000,
                      std::abs(score) % 1000);
    return buffer;
}

void append_pv(EnginePosition* p, int level, std::string& text) {
    // The walk ends at the ply limit and at the first repeated position, so it always ends.
    if (level >= max_ply) return;
    int score = 0;
    int threat = 0;
    EngineMove move = 0;
    const uint64_t key = p->hash_key;
    if (tt_probe(hash_check_word(key), hash_index_word(key), INT16_MIN, 0, &score, &move, &threat) == TT_NOT_FOUND)
        return;
    if (repetition_count(p, true) > 1) return;
    if (move & MOVE_NULL) {
        text += "<null>";
        return;
    }
    if (move & MOVE_PLACEHOLDER) {
        text += "..";
        return;
    }
    if (!move_is_pseudo_legal(p, move)) return;
    text += move_number_prefix(p, false);
    if (!move_is_legal(p, move)) {
        text += "<ill>";
        return;
    }
    text += format_san(p, move);
    text += ' ';
    make_move(p, move);
    append_pv(p, level + 1, text);
    unmake_move(p, move);
}

EngineMove iterative_root_search(EnginePosition* p) {
    EngineClockState& k = engine_clock;
    k.clock_start = k.clock_now = read_clock();
    double target = 0;
    double maximum = 0;
    allocate_time(p, &target, &maximum);
    EngineMove legal[MAX_MOVES];
    int n = generate_legal_moves(p, legal);
    search_abort = false;

    const int side = p->side_to_move;
    if (n == 0) {
        result_text = side_in_check(p, side) ? "mate" : "stalemate";
        return 0;
    }
    if (n == 1) {
        result_text = "forced move";
        return legal[0];
    }

    k.soft_limit = k.clock_start + static_cast<int64_t>(TICKS_PER_SECOND * target);
    k.panic_limit = k.clock_start + static_cast<int64_t>(PANIC_TICKS_PER_TARGET_SECOND * target);
    k.hard_limit = k.clock_start + static_cast<int64_t>(TICKS_PER_SECOND * maximum);

    prepare_search(p);
    tt_generation = (tt_generation + 1) & TT_GENERATION_MASK;
    SearchContext* c = search_new(p);
    search_nodes = quiescence_nodes = 0;
    next_clock_check = k.check_interval;

    if (n > MAX_ROOT_MOVES) n = MAX_ROOT_MOVES;
    EngineMove moves[MAX_ROOT_MOVES];
    uint64_t counts[MAX_ROOT_MOVES] = {};
    for (int i = 0; i < n; ++i) moves[i] = legal[i];
    c->root_move_count = n;
    int best = p->material[side] - p->material[side ^ 1];
    if (move_is_quiet(moves[0])) record_killer(c, moves[0]);
    max_ply = SEARCH_PLY_LIMIT;

    bool have_mate = false;
    int previous_mate = 0;
    bool stop = false;
    for (int t = 1; t < max_search_depth && !stop; ++t) {
        c->iteration = t;
        int alpha = best - ASPIRATION;
        int beta = best + ASPIRATION;
        for (int i = 0; i < n; ++i) {
            const EngineMove move = moves[i];
            const uint64_t before = total_nodes();
            make_move(p, move);
            // Checks are searched a ply deeper; quiet children of the first iteration go
            // straight to the quiescence search.
            const int depth = side_in_check(p, side ^ 1) ? ONE_PLY * (t - 1) : ONE_PLY * (t - 2);
            const int type = i == 0 ? NODE_PV : NODE_ALL;
            int score = search_root_child(c, alpha, beta, depth, type);
            if (search_abort) {
                unmake_move(p, move);
                break;
            }
            bool settled = false;
            bool failed_low = false;
            if (i == 0 && score <= alpha) {
                failed_low = true;
                const int low = score - WIDENED;
                score = search_root_child(c, low, score, depth, type);
                if (score <= low) score = search_root_child(c, -MATE_SCORE, score, depth, type);
                settled = true;
            } else if (score >= beta) {
                // The new best is a killer of the root ply before its re-search, so that the
                // re-search's nodes two plies down already try it.
                if (i > 0 && move_is_quiet(move)) record_killer(c, move);
                const int high = score + WIDENED;
                score = search_root_child(c, score, high, depth, NODE_PV);
                if (score >= high) score = search_root_child(c, score, MATE_SCORE, depth, NODE_PV);
                settled = true;
            } else if (i == 0) {
                settled = true;
            }
            unmake_move(p, move);
            // An unfinished re-search decides nothing: the iteration ends with what it had.
            if (search_abort) break;
            counts[i] = total_nodes() - before;
            if (i > 0 && settled) move_to_front(moves, counts, i);
            if (settled) {
                best = score;
                c->result_move = move;
                set_result_text(t, best, principal_variation(p, move));
                alpha = best;
                beta = best + 1;
            }
            if (i == 0 && !failed_low) {
                k.clock_now = read_clock();
                if (k.clock_now > k.soft_limit) {
                    stop = true;
                    break;
                }
            }
        }
        if (stop || search_abort) break;

        if (stop_mode == 1 && t >= SETTLED_ITERATION && is_mate_score(best)) {
            const int last = have_mate ? previous_mate : 0;
            if (have_mate && last > MATE_BOUND && best >= last) stop = true;
            if (best <= last && last < MATE_BOUND) stop = true;
        }
        if (is_mate_score(best)) {
            have_mate = true;
            previous_mate = best;
        }
        sort_root_moves(moves, counts, n);
        if (t >= SETTLED_ITERATION) {
            const int64_t elapsed = k.clock_now - k.clock_start;
            k.check_interval = elapsed > 0 ? std::max<uint64_t>(1, total_nodes() / elapsed) : 1000;
        }
    }

    const EngineMove result = moves[0];
    search_free(c);
    return result;
}

EngineMove play_best_move(EnginePosition* p) {
    stop_mode = 1;
    EnginePosition* copy = position_copy(p);
    const EngineMove move = iterative_root_search(copy);
    position_free(copy);
    if (move) {
        const double used = std::round((engine_clock.clock_now - engine_clock.clock_start) / TICKS_PER_SECOND);
        charge_clock(p, used);
        make_move(p, move);
        best_move_result = move;
    }
    return move;
}

void reset_search_state() {
    clear_transposition_table();
    best_move_result = 0;
    result_text.clear();
    engine_clock = EngineClockState{};
    next_clock_check = engine_clock.check_interval;
    search_abort = false;
}
