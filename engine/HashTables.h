#pragma once
// Zobrist keys from the engine's own generator (the same keys on every run) and the three hash
// tables: transposition table, pawn hash and evaluation cache. Process-wide; the tables are
// allocated once by engine_init and never freed while the process runs.
#include <cstdint>

#include "engine/EngineTypes.h"

void seed_random(uint64_t seed);
uint64_t next_random();

// [side][kind 0-7][square]; kinds 0 and 7 are drawn but unused.
extern uint64_t zobrist_piece_keys[2][8][64];
// 0-63 en-passant keys (entry 0 is the key of "no en-passant square"), 64 the side key.
extern uint64_t zobrist_ep_keys[65];
constexpr int ZOBRIST_SIDE_KEY = 64;
// Indexed by the castling-rights value (0 included).
extern uint64_t zobrist_castle_keys[16];

void init_zobrist_keys();

struct TranspositionEntry {
    uint32_t check;   // low 32 bits of the hash key
    EngineMove move;  // best or refuting move, 0 for none
    int32_t score;    // mate scores relative to this node
    uint16_t flags;   // TT_GENERATION_MASK | TT_FLAG_*
    int16_t depth;    // remaining depth in sixteenths of a ply
};

constexpr uint16_t TT_GENERATION_MASK = 0x3F;
constexpr uint16_t TT_FLAG_THREAT = 0x1000;
constexpr uint16_t TT_FLAG_EXACT = 0x2000;
constexpr uint16_t TT_FLAG_LOWER = 0x4000;
constexpr uint16_t TT_FLAG_UPPER = 0x8000;
constexpr uint16_t TT_BOUND_MASK = TT_FLAG_EXACT | TT_FLAG_LOWER | TT_FLAG_UPPER;

// tt_probe results.
constexpr int TT_EXACT = 0;
constexpr int TT_LOWER = 1;
constexpr int TT_UPPER = 2;
constexpr int TT_TOO_SHALLOW = 3;
constexpr int TT_NOT_FOUND = 4;

struct PawnHashEntry {
    uint32_t check;             // low 32 bits of the pawn hash key
    int32_t score;              // pawn-structure score; HASH_EMPTY_SCORE marks an empty entry
    SquareSet passed[2];        // passed pawns per side
    uint32_t shelter_flags;
    uint8_t shelter_values[4];  // per side and wing: [side * 2 + wing]
};

struct EvalCacheEntry {
    uint32_t check;  // low 32 bits of the hash key
    int32_t score;   // white's view, a multiple of 16; HASH_EMPTY_SCORE marks an empty entry
};

constexpr int32_t HASH_EMPTY_SCORE = 0xFFFF;

// Base-2 logarithms of the entry counts.
extern int tt_size_log;          // 17
extern int pawn_hash_size_log;   // 15
extern int eval_cache_size_log;  // 15

extern TranspositionEntry* transposition_table;
extern PawnHashEntry* pawn_hash_table;
extern EvalCacheEntry* eval_cache;

// 6-bit search generation, raised at the start of every search that is run.
extern int tt_generation;

// Slot of a key in a table of 2^size_log entries: the high 32 bits masked.
inline uint32_t hash_index_word(uint64_t key) { return uint32_t(key >> 32); }
inline uint32_t hash_check_word(uint64_t key) { return uint32_t(key); }

// Allocates the three tables zero-filled, once; a failed allocation ends the process (status 1).
void alloc_hash_tables();
// Marks every pawn-hash and evaluation-cache entry empty.
void clear_eval_caches();
// Zero-fills the transposition table and resets the generation (tests and new-engine resets).
void clear_transposition_table();

// Returns TT_EXACT, TT_LOWER, TT_UPPER, TT_TOO_SHALLOW or TT_NOT_FOUND. The move and threat
// flag are set for every found entry (also when too shallow); the score only for 0-2.
int tt_probe(uint32_t check, uint32_t index, int depth, int ply, int* score, EngineMove* move,
             int* threat);
void tt_store(uint32_t check, uint32_t index, int score, int alpha, int beta, EngineMove move,
              int depth, int threat, int ply);
