/*
 * Generates the Zobrist keys from a fixed-seed generator and manages three process-wide tables:
 * transposition table, pawn hash and evaluation cache. alloc_hash_tables must run before any
 * clear, probe or store, because the table pointers start null. The transposition table looks a
 * key up in two neighbouring slots, index and index+1. A store replaces a matching slot first,
 * then a shallower one, then one from an older generation. Mate scores are shifted by ply on the
 * way in and back on the way out, so a stored mate is relative to the node that stored it.
 */
#include "engine/HashTables.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/foundation/Log.h"

uint64_t zobrist_piece_keys[2][8][64];
uint64_t zobrist_ep_keys[65];
uint64_t zobrist_castle_keys[16];

// Entry counts are powers of two: 2^17 = 131072 transposition entries and 2^15 = 32768 entries in
// each of the other two tables.
int tt_size_log = 17;
int pawn_hash_size_log = 15;
int eval_cache_size_log = 15;

TranspositionEntry* transposition_table = nullptr;
PawnHashEntry* pawn_hash_table = nullptr;
EvalCacheEntry* eval_cache = nullptr;

int tt_generation = 0;

namespace {

// Generator state: 27 words read through three indices that step down together and wrap from 0 to
// 26.
uint64_t random_words[27];
int random_i, random_j, random_k;

void* alloc_table(size_t count, size_t size) {
    // calloc gives zero-filled tables, so every transposition slot starts with no bound flag and
    // matches nothing.
    void* table = std::calloc(count, size);
    if (!table) {
        platform::Log("Engine: out of memory for the hash tables");
        std::exit(1);
    }
    return table;
}

}  // namespace

void seed_random(uint64_t seed) {
    uint64_t x = seed;
    for (uint64_t& word : random_words) {
        word = x;
        // Each seed word is derived from the one before by rotation and addition, so one 64-bit
        // seed fills all 27 words.
        x = std::rotl(x, 5) + 97;
    }
    random_i = 0;
    random_j = 10;
    random_k = 21;
    // The first 50000 outputs are thrown away so that the simple seed pattern is mixed away before
    // any key is drawn.
    for (int n = 0; n < 50000; ++n) next_random();
}

// Returns the word just computed (at the index before the three indices step down).
uint64_t next_random() {
    uint64_t& word = random_words[random_i];
    // The new word at i combines the words at i, j and k; because the indices are 10 and 21 apart,
    // each output depends on older outputs.
    word = std::rotl(word, 5) + std::rotl(random_words[random_j], 3) +
           std::rotr(random_words[random_k], 11);
    uint64_t result = word;
    random_i = random_i ? random_i - 1 : 26;
    random_j = random_j ? random_j - 1 : 26;
    random_k = random_k ? random_k - 1 : 26;
    return result;
}

void init_zobrist_keys() {
    // A fixed seed and a fixed drawing order give the same keys on every run; reordering the draws
    // below would change every key.
    seed_random(0);
    for (auto& side : zobrist_piece_keys)
        for (auto& kind : side)
            for (uint64_t& key : kind) key = next_random();
    // Entry 0 is drawn too, so "no en-passant square" has its own key.
    for (int s = 0; s < 64; ++s) zobrist_ep_keys[s] = next_random();
    for (uint64_t& key : zobrist_castle_keys) key = next_random();
    zobrist_ep_keys[ZOBRIST_SIDE_KEY] = next_random();
}

void alloc_hash_tables() {
    // Once per process; the tables are never freed, so a search still running at exit is safe.
    static std::once_flag once;
    std::call_once(once, [] {
        transposition_table = static_cast<TranspositionEntry*>(
            alloc_table(size_t(1) << tt_size_log, sizeof(TranspositionEntry)));
        pawn_hash_table = static_cast<PawnHashEntry*>(
            alloc_table(size_t(1) << pawn_hash_size_log, sizeof(PawnHashEntry)));
        eval_cache = static_cast<EvalCacheEntry*>(
            alloc_table(size_t(1) << eval_cache_size_log, sizeof(EvalCacheEntry)));
    });
}

void clear_eval_caches() {
    // Only the score is set; HASH_EMPTY_SCORE (65535) is odd, so it can never equal a score that
    // is a multiple of 16.
    for (size_t i = 0, n = size_t(1) << pawn_hash_size_log; i < n; ++i)
        pawn_hash_table[i].score = HASH_EMPTY_SCORE;
    for (size_t i = 0, n = size_t(1) << eval_cache_size_log; i < n; ++i)
        eval_cache[i].score = HASH_EMPTY_SCORE;
}

void clear_transposition_table() {
    // Zeroed flags carry no bound bit, so slot_holds rejects every slot afterwards.
    std::memset(static_cast<void*>(transposition_table), 0,
                (size_t(1) << tt_size_log) * sizeof(TranspositionEntry));
    tt_generation = 0;
}

namespace {

// A slot with no bound flag was never stored and matches nothing.
bool slot_holds(const TranspositionEntry& entry, uint32_t check) {
    return entry.check == check && (entry.flags & TT_BOUND_MASK);
}

}  // namespace

int tt_probe(uint32_t check, uint32_t index, int depth, int ply, int* score, EngineMove* move,
             int* threat) {
    // With tt_size_log 17 the mask is 0x1FFFF; index+1 on the last slot wraps to slot 0.
    uint32_t mask = (uint32_t(1) << tt_size_log) - 1;
    const TranspositionEntry* entry = &transposition_table[index & mask];
    if (!slot_holds(*entry, check)) {
        entry = &transposition_table[(index + 1) & mask];
        if (!slot_holds(*entry, check)) return TT_NOT_FOUND;
    }
    *move = entry->move;
    *threat = (entry->flags & TT_FLAG_THREAT) ? 1 : 0;
    // A too-shallow entry still yields its move and threat flag, but no score.
    if (entry->depth < depth) return TT_TOO_SHALLOW;
    int value = entry->score;
    // Example: a mate score S stored at ply 5 was saved as S+5, and probed at ply 3 it returns
    // S+2.
    if (value > MATE_BOUND) value -= ply;
    else if (value < -MATE_BOUND) value += ply;
    *score = value;
    if (entry->flags & TT_FLAG_EXACT) return TT_EXACT;
    return (entry->flags & TT_FLAG_LOWER) ? TT_LOWER : TT_UPPER;
}

void tt_store(uint32_t check, uint32_t index, int score, int alpha, int beta, EngineMove move,
              int depth, int threat, int ply) {
    uint32_t mask = (uint32_t(1) << tt_size_log) - 1;
    TranspositionEntry* slot1 = &transposition_table[index & mask];
    TranspositionEntry* slot2 = &transposition_table[(index + 1) & mask];
    TranspositionEntry* target = nullptr;
    // A slot with the same check word is overwritten regardless of its depth.
    if (slot1->check == check) target = slot1;
    else if (slot2->check == check) target = slot2;
    else {
        // On equal depths slot1 counts as the shallower one; if neither slot is replaceable, the
        // store is dropped.
        TranspositionEntry* shallower = slot2->depth < slot1->depth ? slot2 : slot1;
        if (depth >= shallower->depth) target = shallower;
        else if ((slot1->flags & TT_GENERATION_MASK) != tt_generation) target = slot1;
        else if ((slot2->flags & TT_GENERATION_MASK) != tt_generation) target = slot2;
        else return;
    }
    // The bound is decided on the node's own score; the stored score is made node-relative.
    uint16_t flags = uint16_t(tt_generation & TT_GENERATION_MASK);
    // Example with alpha 100 and beta 200: a score of 150 is exact, 200 or more is a lower bound,
    // and 100 or less is an upper bound.
    if (score > alpha && score < beta) flags |= TT_FLAG_EXACT;
    else if (score >= beta) flags |= TT_FLAG_LOWER;
    else flags |= TT_FLAG_UPPER;
    if (threat) flags |= TT_FLAG_THREAT;
    if (score > MATE_BOUND) score += ply;
    else if (score < -MATE_BOUND) score -= ply;
    target->check = check;
    target->move = move;
    target->score = score;
    target->flags = flags;
    target->depth = int16_t(depth);
}
