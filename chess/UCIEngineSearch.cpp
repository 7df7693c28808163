#include <atomic>

#include "chess/UCIEngine.h"
#include "engine/Engine.h"

namespace {

std::atomic<int> keptDepth{3};

}  // namespace

void UCIEngine::initialize() {
    engine_init();
    setDepth(3);
}

void UCIEngine::setDepth(int depth) {
    keptDepth = depth;
    engine_set_depth(depth);
}

std::shared_ptr<ChessFigureMove> UCIEngine::getBestMove(int side) {
    return getBestMove(board(), side, keptDepth.load());
}

std::shared_ptr<ChessFigureMove> UCIEngine::getBestMove(const std::shared_ptr<ChessBoardData>& board, int side,
                                                        int depth) {
    if (!board) return nullptr;
    const std::string fen = board->ToFenStringWithTurn(side);
    return moveFromInt(board, engine_best_move(fen.c_str(), depth));
}
