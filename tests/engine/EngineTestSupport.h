/*
 * Shared helpers for the engine tests. Positions read from FEN are owned by a unique_ptr whose
 * deleter calls position_free. Legal moves are copied out of a fixed MAX_MOVES buffer into a
 * vector, and perft counts are taken on a freshly read position. read_position calls engine_init
 * before parsing, so callers need no setup of their own.
 */
#pragma once
// Small helpers shared by the engine tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Fen.h"
#include "engine/MoveGen.h"

namespace engine_test {

struct PositionDeleter {
    void operator()(EnginePosition* pos) const { position_free(pos); }
};
using PositionPtr = std::unique_ptr<EnginePosition, PositionDeleter>;

inline PositionPtr read_position(const char* fen) {
    engine_init();
    return PositionPtr(position_from_fen(fen));
}

inline std::vector<EngineMove> legal_moves(EnginePosition* pos) {
    EngineMove moves[MAX_MOVES];
    int count = generate_legal_moves(pos, moves);
    // generate_legal_moves fills the stack array and returns the count, and only that many entries
    // are copied.
    return {moves, moves + count};
}

// The legal moves as SAN texts, in generation order.
inline std::vector<std::string> legal_san(EnginePosition* pos) {
    std::vector<std::string> texts;
    for (EngineMove move : legal_moves(pos)) texts.emplace_back(format_san(pos, move));
    return texts;
}

// The temporary position lives until the end of the full expression, so perft runs on a live
// position, which is freed afterwards.
inline uint64_t perft_of(const char* fen, int depth) { return perft(read_position(fen).get(), depth); }

// One perft check: a label, the FEN, the depth and the expected leaf count.
struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* POSITION3_FEN = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* POSITION4_FEN =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* POSITION5_FEN = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* POSITION6_FEN =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

}  // namespace engine_test
