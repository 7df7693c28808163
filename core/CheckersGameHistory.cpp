/*
 * Stores a game's records under one mutex and treats a routed move as the trailing run of records
 * that share one side, read from CheckerType. GetLastRoutedMove copies that run and
 * RemoveLastRoutedMove cuts it off. Both use lastRouteStart, so they agree on where the run
 * begins. Every accessor takes the lock and returns copies rather than references to the vector.
 */
#include "core/CheckersGameHistory.h"

void CheckersGameHistory::AddMove(std::shared_ptr<CheckerMove> move) {
    std::lock_guard lock(mutex_);
    Moves_.push_back(std::move(move));
}

namespace {
// Index of the first record of the trailing run of one side.
size_t lastRouteStart(const CheckersGameHistory::MoveList& moves) {
    // A null record counts as side 0, so it joins a run of side-0 records.
    const auto side = [](const std::shared_ptr<CheckerMove>& m) { return m ? m->CheckerType() : 0; };
    // The caller must rule out an empty list first, since back() on an empty vector is undefined.
    const int last = side(moves.back());
    // For example, sides 1, 2, 2 give start 1; sides 1, 1 give start 0; a single record gives
    // start 0.
    size_t start = moves.size() - 1;
    while (start > 0 && side(moves[start - 1]) == last) --start;
    return start;
}
}  // namespace

std::shared_ptr<CheckerRoutedMove> CheckersGameHistory::GetLastRoutedMove() const {
    std::lock_guard lock(mutex_);
    if (Moves_.empty()) return nullptr;
    auto route = std::make_shared<CheckerRoutedMove>();
    route->setList(MoveList(Moves_.begin() + static_cast<std::ptrdiff_t>(lastRouteStart(Moves_)), Moves_.end()));
    return route;
}

void CheckersGameHistory::RemoveLastRoutedMove() {
    std::lock_guard lock(mutex_);
    if (Moves_.empty()) return;
    // Keeps only the records before the run; for example, 5 records whose last two share a side
    // leave 3.
    Moves_.resize(lastRouteStart(Moves_));
}

std::string CheckersGameHistory::ToString() const {
    std::lock_guard lock(mutex_);
    std::string text;
    text.reserve(1161);
    for (size_t i = 0; i < Moves_.size(); ++i) {
        // Records are separated by single spaces with none at the ends; a null record adds no text
        // but still gets its separator.
        if (i > 0) text += ' ';
        if (Moves_[i]) text += Moves_[i]->ToString();
    }
    return text;
}

CheckersGameHistory::MoveList CheckersGameHistory::Moves() const {
    std::lock_guard lock(mutex_);
    return Moves_;
}

CheckersGameHistory::MoveList CheckersGameHistory::MovesFrom(size_t first) const {
    std::lock_guard lock(mutex_);
    // When first equals Count(), the result is also an empty list.
    if (first >= Moves_.size()) return {};
    return MoveList(Moves_.begin() + static_cast<std::ptrdiff_t>(first), Moves_.end());
}

void CheckersGameHistory::setMoves(MoveList moves) {
    std::lock_guard lock(mutex_);
    Moves_ = std::move(moves);
}

size_t CheckersGameHistory::Count() const {
    std::lock_guard lock(mutex_);
    return Moves_.size();
}

std::shared_ptr<CheckerMove> CheckersGameHistory::LastMove() const {
    std::lock_guard lock(mutex_);
    return Moves_.empty() ? nullptr : Moves_.back();
}
