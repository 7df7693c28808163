// Static evaluation speed over the positions of perft trees, with the evaluation caches cleared
// before each run. Two figures: evaluate_position (positions met again within a run hit the
// evaluation cache, as transpositions do in a search) and the full evaluation of every position
// (evaluation cache bypassed, pawn hash used). The time of the tree walk itself is subtracted.
//   eval-bench [depth]   (default 4)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Evaluate.h"
#include "engine/Fen.h"
#include "engine/HashTables.h"
#include "engine/MoveGen.h"

namespace {

long long sink = 0;

enum Mode { WALK_ONLY, CACHED, FULL };

long long walk(EnginePosition* pos, int depth, Mode mode) {
    if (mode == CACHED) sink += evaluate_position(pos);
    else if (mode == FULL) sink += evaluate_traced(pos, nullptr);
    if (depth == 0) return 1;
    EngineMove moves[MAX_MOVES];
    const int count = generate_legal_moves(pos, moves);
    long long nodes = 1;
    for (int i = 0; i < count; ++i) {
        make_move(pos, moves[i]);
        nodes += walk(pos, depth - 1, mode);
        unmake_move(pos, moves[i]);
    }
    return nodes;
}

double seconds_for(EnginePosition* pos, int depth, Mode mode, long long* nodes) {
    prepare_search(pos);
    const auto start = std::chrono::steady_clock::now();
    *nodes = walk(pos, depth, mode);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : 4;
    engine_init();
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    long long total_nodes = 0;
    double total_cached = 0, total_full = 0;
    for (const char* fen : fens) {
        EnginePosition* pos = position_from_fen(fen);
        if (!pos) return 1;
        const int d = fen == fens[3] ? depth + 1 : depth - (fen == fens[0] ? 0 : 1);
        long long nodes = 0, again = 0;
        const double walk_only = seconds_for(pos, d, WALK_ONLY, &nodes);
        const double cached = seconds_for(pos, d, CACHED, &again) - walk_only;
        const double full = seconds_for(pos, d, FULL, &again) - walk_only;
        std::printf("%-40.40s depth %d: %8lld positions, %10.0f/s with cache, %10.0f/s full\n",
                    fen, d, nodes, nodes / cached, nodes / full);
        total_nodes += nodes;
        total_cached += cached;
        total_full += full;
        position_free(pos);
    }
    std::printf("total: %lld positions: %.0f evaluations/s with the evaluation cache, %.0f/s full "
                "(checksum %lld)\n",
                total_nodes, total_nodes / total_cached, total_nodes / total_full, sink);
    return 0;
}
