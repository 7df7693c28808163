/*
 * Turns chess boards into FEN text, asks the engine for legal moves and for check, and turns the
 * engine's move words back into records on the board that was asked about. A board kept by
 * setBoard serves the forms without a board argument; each of those reads the kept board once and
 * then calls the board form.
 */
#include "chess/UCIEngine.h"

#include <mutex>
#include <optional>

#include "core/CheckersGameHistory.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"

namespace {

// One lock guards only the kept board pointer and is held just long enough to copy or replace it.
std::mutex keptMutex;
std::shared_ptr<ChessBoardData> keptBoard;

}  // namespace

void UCIEngine::setBoard(std::shared_ptr<ChessBoardData> board) {
    std::lock_guard<std::mutex> lock(keptMutex);
    keptBoard = std::move(board);
}

std::shared_ptr<ChessBoardData> UCIEngine::board() {
    std::lock_guard<std::mutex> lock(keptMutex);
    return keptBoard;
}

UCIEngine::MoveList UCIEngine::getLegalMoves(int side) {
    return getLegalMoves(board(), side);
}

UCIEngine::MoveList UCIEngine::getLegalMoves(const std::shared_ptr<ChessBoardData>& board, int side) {
    MoveList moves;
    if (!board) return moves;
    engine_init();
    // The FEN names `side` as the side to move, so the engine lists that side's moves.
    const std::string fen = board->ToFenStringWithTurn(side);
    std::vector<int> words;
    engine_legal_moves(words, fen.c_str());
    moves.reserve(words.size());
    // The records come from the same board that was written, in the engine's order, and each takes
    // its side from the piece on its from square.
    for (int word : words) moves.push_back(moveFromInt(board, word));
    return moves;
}

bool UCIEngine::isCheck() {
    return isCheck(board());
}

bool UCIEngine::isCheck(const std::shared_ptr<ChessBoardData>& board) {
    if (!board) return false;
    engine_init();
    return engine_is_check(board->ToFenStringWithTurn(checkSide(*board)).c_str()) != 0;
}

int UCIEngine::checkSide(const ChessBoardData& board) {
    if (const auto history = board.history())
        if (const auto last = history->LastMove()) return last->CheckerType() == 0 ? 1 : 0;
    return 0;
}

std::shared_ptr<ChessFigureMove> UCIEngine::moveFromInt(int move) {
    return moveFromInt(board(), move);
}

BoardPosition UCIEngine::squareToPosition(int square, bool swapped) {
    // Worked: engine square 12 (e2) gives column 4 and row 7 - 1 = 6, so model (4,6); on a turned
    // board it becomes (3,1). Square 0 gives (0,7).
    int column = square % 8;
    int row = 7 - square / 8;
    if (swapped) {
        column = 7 - column;
        row = 7 - row;
    }
    return MakeBoardPosition(column, row);
}

namespace {

// The record of an engine move word on `board`: its side is `side` when given, else that of the
// piece on its from square.
std::shared_ptr<ChessFigureMove> recordOf(const std::shared_ptr<ChessBoardData>& board, int move,
                                          std::optional<int> side) {
    if (!board) return nullptr;
    // Only the board's turned flag is read here, so the squares are turned the same way as the
    // board's setup.
    const bool swapped = board->swapped();
    const EngineMove word = static_cast<EngineMove>(move);
    // Made on no board when the side is known, so that nothing reads the squares.
    auto record = std::make_shared<ChessFigureMove>(side ? nullptr : board,
                                                    UCIEngine::squareToPosition(move_from(word), swapped),
                                                    UCIEngine::squareToPosition(move_to(word), swapped), MoveTypeMove);
    // The board and side are set after construction, so the record still refers to its board.
    if (side) {
        record->setData(board);
        record->setCheckerType(*side);
    }
    // The flag is cleared first, so only the word's promotion bits decide whether the record
    // promotes.
    record->setWasUpgraded(false);
    if (word & MOVE_PROMOTION_MASK) {
        record->setWasUpgraded(true);
        // The knight, bishop and rook bits are tested in that order; a promotion word with none of
        // them set makes a queen.
        if (word & MOVE_PROMOTE_KNIGHT) record->setUpgradeFigureType(FigureKnight);
        else if (word & MOVE_PROMOTE_BISHOP) record->setUpgradeFigureType(FigureBishop);
        else if (word & MOVE_PROMOTE_ROOK) record->setUpgradeFigureType(FigureRook);
        else record->setUpgradeFigureType(FigureQueen);
    }
    return record;
}

}  // namespace

std::shared_ptr<ChessFigureMove> UCIEngine::moveFromInt(const std::shared_ptr<ChessBoardData>& board, int move) {
    return recordOf(board, move, std::nullopt);
}

std::shared_ptr<ChessFigureMove> UCIEngine::moveFromInt(const std::shared_ptr<ChessBoardData>& board, int move,
                                                        int side) {
    return recordOf(board, move, side);
}
