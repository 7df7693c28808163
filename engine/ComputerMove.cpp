#include <atomic>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Fen.h"
#include "engine/RootSearch.h"

namespace {

// The search state (tables, counters, clock, result) belongs to one search at a time.
std::mutex& search_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<int> kept_depth{3};

}  // namespace

void engine_set_depth(int depth) { kept_depth = depth; }

int engine_best_move(const char* fen) { return engine_best_move(fen, kept_depth.load()); }

int engine_best_move(const char* fen, int depth) {
    engine_init();
    std::lock_guard lock(search_mutex());
    search_depth = depth;
    max_search_depth = depth;
    // An unreadable text gives an empty board, which has no move.
    EnginePosition* position = position_from_fen(fen);
    const EngineMove move = play_best_move(position);
    position_free(position);
    return move;
}

std::string engine_result_text() {
    std::lock_guard lock(search_mutex());
    return result_text;
}

void engine_reset_for_tests() {
    engine_init();
    std::lock_guard lock(search_mutex());
    reset_search_state();
}
