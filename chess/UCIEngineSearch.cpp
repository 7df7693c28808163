/*
 * Runs the engine's best-move search for a board and turns its answer into a record of the
 * searching side. The engine is set up once, on the first call to initialize, setDepth or a
 * search, and the kept depth serves only the one-argument getBestMove.
 */
#include <atomic>
#include <mutex>

#include "chess/UCIEngine.h"
#include "engine/Engine.h"

namespace {

std::atomic<int> keptDepth{3};

}  // namespace

// Once per process, before the first search message.
void UCIEngine::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine_init();
        keptDepth = 3;
        engine_set_depth(3);
    });
}

void UCIEngine::setDepth(int depth) {
    // Initializing first matters: otherwise a later first search would run the one-time setup and
    // reset the engine's depth to 3, undoing this call.
    initialize();
    keptDepth = depth;
    engine_set_depth(depth);
}

std::shared_ptr<ChessFigureMove> UCIEngine::getBestMove(int side) {
    return getBestMove(board(), side, keptDepth.load());
}

std::shared_ptr<ChessFigureMove> UCIEngine::getBestMove(const std::shared_ptr<ChessBoardData>& board, int side,
                                                        int depth) {
    if (!board) return nullptr;
    return searchPosition(board, board->ToFenStringWithTurn(side), side, depth);
}

std::shared_ptr<ChessFigureMove> UCIEngine::searchPosition(const std::shared_ptr<ChessBoardData>& board,
                                                           const std::string& fen, int side, int depth) {
    if (!board) return nullptr;
    initialize();
    return moveFromInt(board, engine_best_move(fen.c_str(), depth), side);
}
