#pragma once
// The rules contract the judge relies on, with neutral defaults: no legal steps, a draw as the
// result, no draw offer, nothing applied or undone. Chess and draughts rules override it.
#include <memory>
#include <optional>
#include <vector>

#include "core/BoardTypes.h"
#include "core/CheckerMove.h"
#include "core/CheckerRoutedMove.h"

class CheckersBoardData;
class CheckersBoardCell;
class CheckersGameHistory;

class CheckersGameRules {
public:
    using MoveList = std::vector<std::shared_ptr<CheckerMove>>;
    // std::nullopt is "none", which differs from an empty list (e.g. a turn that goes on with no step).
    using OptionalMoves = std::optional<MoveList>;
    using RoutedMoveList = std::vector<std::shared_ptr<CheckerRoutedMove>>;

    explicit CheckersGameRules(std::shared_ptr<CheckersBoardData> data = nullptr) : data_(std::move(data)) {}
    virtual ~CheckersGameRules() = default;

    // Legal steps of a side: the three-argument form with no cell and no direction.
    OptionalMoves GetPossibleMovesForCheckerType(int side);
    virtual OptionalMoves GetPossibleMovesForCheckerType(int side, const std::shared_ptr<CheckersBoardCell>& cell,
                                                         CheckerMoveOrientation orientation);
    virtual int CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                                 const std::shared_ptr<CheckersGameHistory>& history);
    virtual bool CheckSuggestWithdrawWithPossibleMoves(const OptionalMoves& moves, int side,
                                                       const std::shared_ptr<CheckersGameHistory>& history);
    // The first record of the list whose squares are the two given; none when there is none.
    virtual std::shared_ptr<CheckerMove> FindMoveByPositions(const OptionalMoves& moves, BoardPosition from,
                                                             BoardPosition to);
    // The record of the list that stands for the step a caller describes; by its squares unless a
    // game's records differ in more (a chess promotion's kind).
    virtual std::shared_ptr<CheckerMove> FindMove(const OptionalMoves& moves, const CheckerMove& wanted);
    // Applies a step; returns the steps with which the same side must go on, or none when the turn is over.
    virtual OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move);
    virtual OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move, bool genNextMoves);
    // Calls UndoMove for each record of the route, newest first.
    virtual void UndoRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route);
    virtual void UndoMove(const std::shared_ptr<CheckerMove>& move);
    virtual std::optional<RoutedMoveList> GetPossibleRoutedMoves(int side);
    virtual void MakeRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route);
    virtual int GetPredictedGameResult();

    bool forcedCapture() const { return forcedCapture_; }
    void setForcedCapture(bool forced) { forcedCapture_ = forced; }
    const std::shared_ptr<CheckersBoardData>& data() const { return data_; }
    void setData(std::shared_ptr<CheckersBoardData> data) { data_ = std::move(data); }

private:
    bool forcedCapture_ = false;
    std::shared_ptr<CheckersBoardData> data_;
};
