#pragma once
// One position of the draughts search: the turn that led to it, the top-level turn above it and
// its value for the searching side.
#include <memory>

#include "core/CheckerRoutedMove.h"

class Node {
public:
    Node() = default;
    Node(std::shared_ptr<CheckerRoutedMove> move, int boardValue);
    // RootMove is the parent's RootMove, or the parent's Move for a child of a top-level node.
    Node(const std::shared_ptr<Node>& parent, std::shared_ptr<CheckerRoutedMove> move, int boardValue);

    // The node of smaller / greater value; on equal values the first, the one already held.
    static std::shared_ptr<Node> MinForNode(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b);
    static std::shared_ptr<Node> MaxForNode(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b);
    // Bound nodes with no moves, below / above every value the evaluation gives.
    static std::shared_ptr<Node> Alfa();
    static std::shared_ptr<Node> Beta();

    const std::shared_ptr<CheckerRoutedMove>& RootMove() const { return RootMove_; }
    void setRootMove(std::shared_ptr<CheckerRoutedMove> move) { RootMove_ = std::move(move); }
    const std::shared_ptr<CheckerRoutedMove>& Move() const { return Move_; }
    void setMove(std::shared_ptr<CheckerRoutedMove> move) { Move_ = std::move(move); }
    int BoardValue() const { return BoardValue_; }
    void setBoardValue(int value) { BoardValue_ = value; }

private:
    std::shared_ptr<CheckerRoutedMove> RootMove_;
    std::shared_ptr<CheckerRoutedMove> Move_;
    int BoardValue_ = 0;
};
