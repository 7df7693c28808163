#pragma once
// The records of one side's turn (one step, or the steps of a capture chain), oldest first.
#include <memory>
#include <vector>

#include "core/CheckerMove.h"

class CheckerRoutedMove {
public:
    CheckerRoutedMove() = default;
    explicit CheckerRoutedMove(std::shared_ptr<CheckerMove> move) { list_.push_back(std::move(move)); }

    std::vector<std::shared_ptr<CheckerMove>>& list() { return list_; }
    const std::vector<std::shared_ptr<CheckerMove>>& list() const { return list_; }
    void setList(std::vector<std::shared_ptr<CheckerMove>> moves) { list_ = std::move(moves); }

private:
    std::vector<std::shared_ptr<CheckerMove>> list_;
};
