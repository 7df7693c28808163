#pragma once
// Russian draughts on the framework's rules contract. Men step one square diagonally forward and
// capture in all four diagonal directions; kings fly along the diagonals; captures are compulsory.
// A capture chain is played one step per judge move: after a capture step the same piece must go on
// capturing (never straight back) while it can, and a man reaching its far row mid-chain is crowned
// at once and goes on as a king. A captured piece leaves the board as soon as its step is made, so a
// later step of the same chain may pass over or land on its square.
#include <memory>

#include "core/CheckersGameRules.h"

class RChGameRules : public CheckersGameRules {
public:
    using CheckersGameRules::GetPossibleMovesForCheckerType;

    // Rules for the board with captures compulsory (forcedCapture on).
    explicit RChGameRules(std::shared_ptr<CheckersBoardData> board);
    // None for no board.
    static std::shared_ptr<RChGameRules> create(std::shared_ptr<CheckersBoardData> board);

    // The legal steps of a side (no cell, no direction), or the further captures of the piece on
    // `cell` that went in direction `orientation`. Always a list: the captures when there are any,
    // else the simple steps.
    OptionalMoves GetPossibleMovesForCheckerType(int side, const std::shared_ptr<CheckersBoardCell>& cell,
                                                 CheckerMoveOrientation orientation) override;
    OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move) override;
    // Applies a step; after a capture (and with genNextMoves) returns the further captures the same
    // piece must make, or none when the turn is over.
    OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move, bool genNextMoves) override;
    void UndoMove(const std::shared_ptr<CheckerMove>& move) override;
    void MakeRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route) override;
    // Every turn and every prefix of every capture chain, longer prolongations before shorter ones.
    std::optional<RoutedMoveList> GetPossibleRoutedMoves(int side) override;
    // The side to move with no step loses; past 500 records with no capture to make it is a draw.
    int CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                         const std::shared_ptr<CheckersGameHistory>& history) override;
    // A draw may be offered past 240 records when none of the last 40 captured.
    bool CheckSuggestWithdrawWithPossibleMoves(const OptionalMoves& moves, int side,
                                               const std::shared_ptr<CheckersGameHistory>& history) override;
    // The leader by the position value (random terms included); a draw on equal values.
    int GetPredictedGameResult() override;

    // The capture of a man of `side` from `from` over `beat` to `to`, when `to` is an empty square
    // and `beat` holds an opponent's piece; else none.
    std::shared_ptr<CheckerMove> CheckPossibleCheckerBeatMove(int side, BoardPosition from, BoardPosition beat,
                                                              BoardPosition to);
    // Adds the captures of the man on `cell` in every direction but the one against `orientation`.
    void AddToArray(MoveList& moves, const CheckersBoardCell& cell, int side, CheckerMoveOrientation orientation);
    // The king's landing squares beyond the first opponent's piece in one direction.
    MoveList GetPossibleQueenOrientedBeatMoves(int side, const CheckersBoardCell& fromCell, int x, int y);
    // The same, kept to the landings from which the capture can go on when there are such.
    MoveList GetPossibleQueenBeatMoves(int side, const CheckersBoardCell& fromCell, int xTrans, int yTrans);
    // The king's slides in one direction, nearest first.
    void GetPossibleQueenSimpleMoves(MoveList& moves, const CheckersBoardCell& cell, int xToTranslate,
                                     int yToTranslate);
    // The chains that begin with a capture step: each prolongation first, then the step alone.
    RoutedMoveList GetPossibleRoutedBeatMoves(const std::shared_ptr<CheckerMove>& move);

private:
    // Whether a king of `side` standing on `from` could capture in direction (dx, dy).
    bool canQueenCaptureFrom(int side, BoardPosition from, int dx, int dy) const;
};
