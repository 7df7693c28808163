#include "engine/Engine.h"

#include <mutex>

#include "engine/EvalTables.h"
#include "engine/Fen.h"
#include "engine/HashTables.h"
#include "engine/MoveGen.h"
#include "engine/Tables.h"

namespace {

// A query needs only a few undo records (one move made at a time); keeping them on the stack
// saves an allocation per call.
struct QueryPosition {
    EnginePosition position;
    UndoRecord undo[4];

    explicit QueryPosition(const char* fen) {
        position.undo_stack = position.undo_top = undo;
        undo[0].fifty_count = 0;
        parse_fen(&position, fen);
    }
};

}  // namespace

void engine_init() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Tables and keys come first: parsing and every query read them.
        init_square_tables();
        init_bitboard_tables();
        init_eval_tables();
        init_zobrist_keys();
        alloc_hash_tables();
    });
}

int engine_is_check(const char* fen) {
    engine_init();
    QueryPosition query(fen);
    const EnginePosition* pos = &query.position;
    return side_in_check(pos, WHITE) || side_in_check(pos, BLACK) ? 1 : 0;
}

void engine_legal_moves(std::vector<int>& out, const char* fen) {
    engine_init();
    QueryPosition query(fen);
    EngineMove moves[MAX_MOVES];
    const int count = generate_legal_moves(&query.position, moves);
    out.assign(moves, moves + count);
}
