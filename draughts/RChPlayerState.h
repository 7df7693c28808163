#pragma once
// The counts of one side of a draughts position and its value: pieces, kings and the square values
// of men, with a small random term so that equal positions need not compare equal.
#include <array>

class CheckersBoardData;

class RChPlayerState {
public:
    static constexpr int kPieceWeight = 1024;
    static constexpr int kKingWeight = 16384;  // on top of the piece weight
    static constexpr int kSquareWeight = 8;
    static constexpr int kWonValue = 2147483646;
    static constexpr int kLostValue = -2147483647;

    RChPlayerState();
    // Counts the pieces of `side` on the cells in play of `board`.
    RChPlayerState(const CheckersBoardData& board, int side, int calcMode = 0);

    // The side's own value: pieces, kings and square values weighted, plus 0-7 at random.
    int GetValue(bool flag = false) const;
    // This side's value against the other's; a fixed large value (less a random 0-9) when one side
    // has no pieces left.
    int GetValueForPlayerState(const RChPlayerState& other) const;

    // Square values of men, index y * 8 + x; symmetric under turning the board.
    static const std::array<int, 64>& PosScoreTable();

    bool IsBeatPossible() const { return IsBeatPossible_; }
    void setIsBeatPossible(bool v) { IsBeatPossible_ = v; }
    int TotalQueens() const { return TotalQueens_; }
    void setTotalQueens(int v) { TotalQueens_ = v; }
    int TotalCheckers() const { return TotalCheckers_; }
    void setTotalCheckers(int v) { TotalCheckers_ = v; }
    int TotalPosScores() const { return TotalPosScores_; }
    void setTotalPosScores(int v) { TotalPosScores_ = v; }
    int TotalPossibleMoves() const { return TotalPossibleMoves_; }
    void setTotalPossibleMoves(int v) { TotalPossibleMoves_ = v; }
    int evaluationMove() const { return evaluationMove_; }
    void setEvaluationMove(int v) { evaluationMove_ = v; }

private:
    bool IsBeatPossible_ = false;
    int TotalQueens_ = 0;
    int TotalCheckers_ = 0;
    int TotalPosScores_ = 0;
    int TotalPossibleMoves_ = 0;
    int evaluationMove_ = 0;
};
