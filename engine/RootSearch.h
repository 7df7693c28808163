#pragma once
// The root of the engine's thinking: iterative deepening with aspiration windows over the legal
// root moves, a simulated tournament clock, and the result texts. All of it is process-wide and
// belongs to the one search that runs (engine_best_move holds the search lock).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/EnginePosition.h"

// Depth set through engine_set_depth, and the iteration bound of the root search (a depth d runs
// the iterations 1 to d - 1).
extern int search_depth;
extern int max_search_depth;
// 1: a passed time limit or a confirmed mate stops the search.
extern int stop_mode;
// The move of the last search that found one.
extern EngineMove best_move_result;
// "mate", "stalemate", "forced move" or the last principal-variation line.
extern std::string result_text;

// Simulated time control: seconds and moves per control, per side what is left, an increment.
struct EngineClockState {
    int moves_per_control = 60;
    double seconds_per_control = 300;
    int moves_to_go[2] = {60, 60};
    double time_left[2] = {300, 300};
    double increment = 0;
    // In 1/100 s, read from the clock source.
    int64_t clock_start = 0;
    int64_t clock_now = 0;
    int64_t soft_limit = 0;
    int64_t panic_limit = 0;
    int64_t hard_limit = 0;
    // Nodes between two readings of the clock.
    uint64_t check_interval = 1000;
};
extern EngineClockState engine_clock;
// Node count (both counters) at which the clock is read next.
extern uint64_t next_clock_check;

// The engine's time source in 1/100 s. It reads 0, so no search is ever cut short by time; tests
// may install another (an empty function restores the default).
void set_engine_clock_source(std::function<int64_t()> source);
// Reads the clock and sets search_abort when the hard limit has passed.
void clock_check();

// Searches a copy of the position; a found move is charged to the clock, played on `position`
// and kept in best_move_result. Returns the move, 0 when there is none.
EngineMove play_best_move(EnginePosition* position);
EngineMove iterative_root_search(EnginePosition* position);

void allocate_time(const EnginePosition* position, double* target, double* maximum);
void charge_clock(const EnginePosition* position, double seconds_used);

// "+1.500", "-0.250", "+M3", "-M2", "+Mate".
std::string format_score(int score);
// Appends the principal variation stored in the transposition table from this position on.
void append_pv(EnginePosition* position, int level, std::string& text);

// Back to the state of a fresh process: empty transposition table and generation, no last
// result, a new clock. Used by tests and the benchmark so that a position and a depth always give
// the same move, score and node count.
void reset_search_state();
