// perft "<FEN>" <depth>: counts the leaf nodes of the legal move tree, per root move, and the
// rate. Walks generate_legal_moves with make/unmake, as the engine itself does.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Fen.h"
#include "engine/MoveGen.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: perft \"<FEN>\" <depth>\n");
        return 2;
    }
    const int depth = std::atoi(argv[2]);
    if (depth < 1 || depth > 10) {
        std::fprintf(stderr, "depth must be 1 to 10\n");
        return 2;
    }
    engine_init();
    bool accepted = false;
    EnginePosition* pos = position_from_fen(argv[1], nullptr, &accepted);
    if (!accepted) {
        std::fprintf(stderr, "FEN text rejected\n");
        position_free(pos);
        return 1;
    }
    // A benchmark tool, not game code: it measures real time.
    const auto start = std::chrono::steady_clock::now();
    EngineMove moves[MAX_MOVES];
    const int count = generate_legal_moves(pos, moves);
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const char* san = format_san(pos, moves[i]);
        char name[16];
        std::snprintf(name, sizeof name, "%s", san);
        make_move(pos, moves[i]);
        const uint64_t nodes = depth > 1 ? perft(pos, depth - 1) : 1;
        unmake_move(pos, moves[i]);
        total += nodes;
        std::printf("%-8s %llu\n", name, static_cast<unsigned long long>(nodes));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::printf("Time: %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
    position_free(pos);
    return 0;
}
