#pragma once

#include <cstdint>

#include "engine/EnginePosition.h"

// Plies a search can open; the search's ply limit stays below it.
constexpr int SEARCH_MAX_PLY = 64;
// Room for every ply's list at once, each as wide as the widest move list.
constexpr int MOVE_STACK_PER_PLY = MAX_MOVES;
constexpr int MOVE_STACK_SIZE = SEARCH_MAX_PLY * MOVE_STACK_PER_PLY;

// Picker stages; the main and evasion pickers run 0-6, then 8, then 7 and 9.
enum PickerStage {
    STAGE_HASH = 0,
    STAGE_GENERATE_CAPTURES = 1,
    STAGE_GOOD_CAPTURES = 2,
    STAGE_KILLER_1 = 3,
    STAGE_KILLER_2 = 4,
    STAGE_COUNTER = 5,
    STAGE_KILLER_TWO_ABOVE = 6,
    STAGE_GENERATE_QUIETS = 7,
    STAGE_BAD_CAPTURES = 8,
    STAGE_QUIETS = 9,
    STAGE_DONE = 10,
};

struct PlyPicker {
    int stage;
    int next;               // first unread list entry
    int quiet_start;        // start of the quiet moves
    int end;                // end of the list
    EngineMove hash_move;
    EngineMove killer1_tried;      // each "tried" field holds the move handed out in that stage, or 0
    EngineMove killer2_tried;
    EngineMove counter_tried;
    EngineMove killer_two_above_tried;
};

struct KillerPair {
    EngineMove first;
    EngineMove second;
    int first_count;
    int second_count;
};

struct SearchContext {
    EnginePosition* position;
    PlyPicker* current_picker;
    PlyPicker pickers[SEARCH_MAX_PLY];
    KillerPair* current_killers;
    KillerPair killers[SEARCH_MAX_PLY];
    EngineMove moves[MOVE_STACK_SIZE];
    int scores[MOVE_STACK_SIZE];
    EngineMove counter_moves[2][4096];
    // Sums of squared depths grow without bound over a long search; 64 bits never wrap.
    int64_t history[2][4096];
    int ply;
    int text_flag;
    EngineMove result_move;
    int iteration;
    int root_move_count;
    EngineMove best_move_by_ply[SEARCH_MAX_PLY];
};

// A zeroed context on the position, ply 0, the root picker and killer pair current.
SearchContext* search_new(EnginePosition* position);
void search_free(SearchContext* context);

// Node entry and exit: ply + 1 with a fresh picker (stage 0, list starting where the parent's
// ends) and the next killer pair; search_leave_ply undoes it. search_enter_ply returns false,
// changing nothing, when no ply is left (the node must then end).
bool search_enter_ply(SearchContext* context);
void search_leave_ply(SearchContext* context);

// Sets the current node's hash move (before its first pick).
void picker_set_hash_move(SearchContext* context, EngineMove move);

// Next move of the current node, 0 when none is left. Moves are pseudo-legal: the caller makes
// each and rejects those that leave its king attacked, and tests castling with castle_legal.
EngineMove pick_search_move(SearchContext* context);
EngineMove pick_evasion_move(SearchContext* context);
EngineMove pick_quiescence_move(SearchContext* context, int alpha);

// Ordering memory, written by the node search.
void record_killer(SearchContext* context, EngineMove move);
// The quiet move that refuted the previous move, for the side to move.
void record_counter_move(SearchContext* context, EngineMove move);
// A quiet best move at the given depth (1/16 ply): history grows by depth squared.
void record_history(SearchContext* context, EngineMove move, int depth);
