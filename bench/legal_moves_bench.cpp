// Time of one engine_legal_moves / engine_is_check call from FEN text (the game's query path).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"

namespace {

// Google Benchmark timings of engine_legal_moves and engine_is_check on the start position and on
// kiwipete, with the FEN text parsed again in every iteration, as the game's queries do.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kiwipete_fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void BM_LegalMovesStart(benchmark::State& state) {
    // engine_init runs before the timed loop, so setup is not measured. The vector is reused
    // across iterations.
    engine_init();
    std::vector<int> moves;
    for (auto _ : state) {
        engine_legal_moves(moves, start_fen);
        // DoNotOptimize on the vector's data keeps the generated moves from being optimised away.
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_LegalMovesStart);

void BM_LegalMovesKiwipete(benchmark::State& state) {
    engine_init();
    std::vector<int> moves;
    for (auto _ : state) {
        engine_legal_moves(moves, kiwipete_fen);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_LegalMovesKiwipete);

void BM_IsCheckKiwipete(benchmark::State& state) {
    engine_init();
    for (auto _ : state) benchmark::DoNotOptimize(engine_is_check(kiwipete_fen));
}
BENCHMARK(BM_IsCheckKiwipete);

}  // namespace

BENCHMARK_MAIN();
