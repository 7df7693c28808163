#include "chess/ChessBrain.h"

#include <algorithm>
#include <atomic>

#include "chess/ChessGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/ChessBoardData.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"

namespace {

// Process-wide level-1 counter, cycling through 0 to 3 and shared by every ChessBrain.
std::atomic<int> levelCounter{0};

// (counter + 1) modulo 4, as one step even when two games' brains think at once.
int advanceLevelCounter() {
    int current = levelCounter.load();
    // compare_exchange_weak reloads `current` whenever it fails, so the loop retries until one
    // increment lands. Example: at 2 it stores 3 and returns 3, so that choice searches; the next
    // call stores 0.
    while (!levelCounter.compare_exchange_weak(current, (current + 1) % 4)) {
    }
    return (current + 1) % 4;
}

}  // namespace

bool ChessBrain::Front::isCheck(const std::shared_ptr<ChessBoardData>& board) { return UCIEngine::isCheck(board); }

UCIEngine::MoveList ChessBrain::Front::getLegalMoves(const std::shared_ptr<ChessBoardData>& board, int side) {
    return UCIEngine::getLegalMoves(board, side);
}

std::shared_ptr<ChessFigureMove> ChessBrain::Front::getBestMove(const std::shared_ptr<ChessBoardData>& board,
                                                                const std::string& fen, int side, int depth) {
    return UCIEngine::searchPosition(board, fen, side, depth);
}

ChessBrain::ChessBrain(int level) : ChessBrain(nullptr, level) {}

ChessBrain::ChessBrain(std::shared_ptr<ChessGameJudge> judge, int level)
    : Judge_(std::move(judge)), front_(std::make_shared<Front>()) {
    setDepth(level);
}

void ChessBrain::MakeMove() { MakeMoveInternal(); }

std::shared_ptr<ChessFigureMove> ChessBrain::chooseMove(const CheckersGameJudge& judge,
                                                        const std::shared_ptr<ChessBoardData>& board, int side) {
    std::shared_ptr<Front> front;
    {
        std::lock_guard lock(brainMutex_);
        // The front is copied under the lock and then used without it, so a setFront during a
        // search does not change the front this move uses.
        front = front_;
    }
    auto search = [&](int depth) {
        // Only writing the FEN holds the judge's lock; getBestMove runs outside it on the copied
        // text.
        const std::string fen = judge.withBoard([&](const auto&) { return board->ToFenStringWithTurn(side); });
        return front->getBestMove(board, fen, side, depth);
    };
    // A depth below 1 plays as level 1, and one above 8 plays as level 8.
    const int level = std::clamp(Depth(), kMinLevel, kMaxLevel);
    if (level > kMinLevel) return search(level);
    // The counter is advanced first, so every level-1 choice moves it on, including those made
    // while in check.
    if (advanceLevelCounter() == 3 || judge.withBoard([&](const auto&) { return front->isCheck(board); }))
        return search(kLevelOneDepth);
    const auto moves = judge.withBoard([&](const auto&) { return front->getLegalMoves(board, side); });
    // With no legal moves the brain returns nullptr, and MakeMoveInternal still passes it to the
    // judge.
    if (moves.empty()) return nullptr;
    // A random index in 0 to size-1, taken from platform::Random, so a hook installed there
    // decides the pick.
    return moves[platform::Random::next() % static_cast<int>(moves.size())];
}

void ChessBrain::MakeMoveInternal() {
    // The start time is recorded before the choice, so the time the choice takes falls within the
    // span measured from it.
    setBeginMoveTime(platform::Clock::current()->now());
    const auto player = Player();
    if (!player) return;
    const auto judge = player->judge();
    const auto board = std::dynamic_pointer_cast<ChessBoardData>(player->data());
    // Without a player, a judge or a chess board, the brain returns without moving.
    if (!judge || !board) return;

    const auto move = chooseMove(*judge, board, player->MyCheckerType());
    AutoSleep();
    // The step carries its promotion kind; none is a step from (0, 0), which the judge refuses.
    judge->PerformMove(move);
}

std::shared_ptr<ChessGameJudge> ChessBrain::Judge() const {
    std::lock_guard lock(brainMutex_);
    return Judge_;
}

void ChessBrain::setJudge(std::shared_ptr<ChessGameJudge> judge) {
    std::lock_guard lock(brainMutex_);
    Judge_ = std::move(judge);
}

void ChessBrain::setFront(std::shared_ptr<Front> front) {
    std::lock_guard lock(brainMutex_);
    // A null front restores the default Front that asks UCIEngine.
    front_ = front ? std::move(front) : std::make_shared<Front>();
}

int ChessBrain::LevelCounter() { return levelCounter.load(); }

// A plain store of 0, outside the compare-exchange loop.
void ChessBrain::resetLevelCounterForTests() { levelCounter = 0; }
