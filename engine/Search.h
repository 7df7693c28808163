#pragma once
// Node search below the root: principal-variation alpha-beta over depths in sixteenths of a ply,
// with a captures-only quiescence search at the horizon. One search at a time: the counters and
// flags below are process-wide and belong to the search that runs.
#include <atomic>
#include <cstdint>

#include "engine/MovePicker.h"

// Node types: 0 principal variation, 1, 2 (null move allowed), 3 (null-move verification).
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = 2;
constexpr int NODE_VERIFY = 3;

// Plies below the root at which every node ends with score 0: max_ply, which the root sets to
// SEARCH_PLY_LIMIT before each search.
constexpr int SEARCH_PLY_LIMIT = 63;
extern int max_ply;
// Set to end the running search; each node then unwinds with what it has.
extern std::atomic<bool> search_abort;
// search_node calls and quiescence_search calls since the root reset them.
extern uint64_t search_nodes;
extern uint64_t quiescence_nodes;

// How the evaluation caches served the search's static evaluations; counted only while
// collect_eval_stats is set (for the benchmark).
struct EvalLookupStats {
    uint64_t evaluations = 0;
    uint64_t eval_cache_hits = 0;
    uint64_t pawn_probes = 0;  // evaluations that missed the evaluation cache
    uint64_t pawn_hits = 0;
};
extern bool collect_eval_stats;
extern EvalLookupStats eval_stats;

int search_node(SearchContext* context, int alpha, int beta, int depth, int node_type);
int quiescence_search(SearchContext* context, int alpha, int beta);

// Quick test whether `side` has a mate in one by a queen, rook, bishop or knight (pawn moves and
// discovered checks are not tried).
bool mate_threat(const EnginePosition* position, int side);

// Extensions of the side in check, in sixteenths of a ply.
constexpr int ONE_REPLY_EXTENSION = 3 * ONE_PLY / 4;
constexpr int CHECK_EXTENSION = ONE_PLY / 4;
// Extension for the side to move, which stands in check: ONE_REPLY_EXTENSION when it has at most
// one reply, else CHECK_EXTENSION (0 for a direct check by the piece that just moved).
int check_extension(const EnginePosition* position);

// What material_gain counts for a pawn reaching its seventh rank.
constexpr int SEVENTH_RANK_PAWN_GAIN = 3500;
// Material the move wins at once: the captured piece, a promotion's gain, and
// SEVENTH_RANK_PAWN_GAIN for a pawn reaching its seventh rank.
int material_gain(const EnginePosition* position, EngineMove move);

// History update for a quiet best move, then the transposition-table store at the context's ply.
void store_node(SearchContext* context, int score, int alpha, int beta, EngineMove move, int depth,
                int threat);
