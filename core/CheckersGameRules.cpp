/*
 * Supplies the neutral rules the judge falls back on, and the lookup and undo helpers that build
 * on them. The helpers call the virtual members, so a subclass that overrides only
 * FindMoveByPositions or UndoMove changes FindMove or UndoRoutedMove too.
 */
#include "core/CheckersGameRules.h"

CheckersGameRules::OptionalMoves CheckersGameRules::GetPossibleMovesForCheckerType(int side) {
    // A null cell and a default orientation ask for the whole side's steps, not one cell's or one
    // direction's.
    return GetPossibleMovesForCheckerType(side, nullptr, CheckerMoveOrientation{});
}

CheckersGameRules::OptionalMoves CheckersGameRules::GetPossibleMovesForCheckerType(
    int side, const std::shared_ptr<CheckersBoardCell>& cell, CheckerMoveOrientation orientation) {
    (void)side, (void)cell, (void)orientation;
    return std::nullopt;
}

int CheckersGameRules::CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                                        const std::shared_ptr<CheckersGameHistory>& history) {
    (void)moves, (void)side, (void)history;
    return ResultDraw;
}

bool CheckersGameRules::CheckSuggestWithdrawWithPossibleMoves(const OptionalMoves& moves, int side,
                                                              const std::shared_ptr<CheckersGameHistory>& history) {
    (void)moves, (void)side, (void)history;
    return false;
}

std::shared_ptr<CheckerMove> CheckersGameRules::FindMoveByPositions(const OptionalMoves& moves, BoardPosition from,
                                                                    BoardPosition to) {
    // Both none and an empty list give none; the loop reaches its end without a match.
    if (!moves) return nullptr;
    for (const auto& move : *moves) {
        // Null records are skipped, and the first match wins, so of two records with the same
        // squares the earlier one is returned.
        if (move && move->FromPos() == from && move->ToPos() == to) return move;
    }
    return nullptr;
}

std::shared_ptr<CheckerMove> CheckersGameRules::FindMove(const OptionalMoves& moves, const CheckerMove& wanted) {
    return FindMoveByPositions(moves, wanted.FromPos(), wanted.ToPos());
}

CheckersGameRules::OptionalMoves CheckersGameRules::MakeSingleMove(const std::shared_ptr<CheckerMove>& move) {
    (void)move;
    return std::nullopt;
}

CheckersGameRules::OptionalMoves CheckersGameRules::MakeSingleMove(const std::shared_ptr<CheckerMove>& move,
                                                                   bool genNextMoves) {
    (void)genNextMoves;
    // The flag is dropped, so a subclass that overrides only the one-argument form still applies
    // steps made through this one.
    return MakeSingleMove(move);
}

void CheckersGameRules::UndoRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route) {
    if (!route) return;
    const auto& moves = route->list();
    // Each undo expects the board its own step left behind; for a route A then B, B is undone
    // before A.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) UndoMove(*it);
}

void CheckersGameRules::UndoMove(const std::shared_ptr<CheckerMove>& move) { (void)move; }

std::optional<CheckersGameRules::RoutedMoveList> CheckersGameRules::GetPossibleRoutedMoves(int side) {
    (void)side;
    return std::nullopt;
}

void CheckersGameRules::MakeRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route) { (void)route; }

int CheckersGameRules::GetPredictedGameResult() { return ResultNone; }
