#pragma once
// Every record of a game, oldest first. It locks itself, so the game screen can write the history
// string on its thread while a computer move appends on another.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CheckerMove.h"
#include "core/CheckerRoutedMove.h"

class CheckersGameHistory {
public:
    using MoveList = std::vector<std::shared_ptr<CheckerMove>>;

    CheckersGameHistory() = default;

    void AddMove(std::shared_ptr<CheckerMove> move);
    // The trailing run of records of the last record's side, in recorded order; none when empty.
    std::shared_ptr<CheckerRoutedMove> GetLastRoutedMove() const;
    // Removes that trailing run; nothing on an empty history.
    void RemoveLastRoutedMove();
    // The history string: the move strings joined by single spaces.
    std::string ToString() const;

    // A copy of the records, oldest first.
    MoveList Moves() const;
    // A copy of the records from index `first` on; empty when there are no more.
    MoveList MovesFrom(size_t first) const;
    void setMoves(MoveList moves);
    size_t Count() const;
    // The newest record, or none.
    std::shared_ptr<CheckerMove> LastMove() const;

private:
    mutable std::mutex mutex_;
    MoveList Moves_;
};
