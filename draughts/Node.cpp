/*
 * Tracks which top-level turn each search node descends from, and provides the comparisons and
 * bound nodes that alpha-beta needs.
 */
#include "draughts/Node.h"

#include <limits>

Node::Node(std::shared_ptr<CheckerRoutedMove> move, int boardValue) : Move_(std::move(move)), BoardValue_(boardValue) {}

Node::Node(const std::shared_ptr<Node>& parent, std::shared_ptr<CheckerRoutedMove> move, int boardValue)
    : Node(std::move(move), boardValue) {
    // The top node has no moves, so its child gets no RootMove. A grandchild takes the child's
    // Move, and every deeper node inherits that.
    if (parent) RootMove_ = parent->RootMove_ ? parent->RootMove_ : parent->Move_;
}

std::shared_ptr<Node> Node::MinForNode(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
    // The comparison is strict, so on a tie a is returned.
    return b->BoardValue() < a->BoardValue() ? b : a;
}

std::shared_ptr<Node> Node::MaxForNode(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
    return b->BoardValue() > a->BoardValue() ? b : a;
}

std::shared_ptr<Node> Node::Alfa() { return std::make_shared<Node>(nullptr, std::numeric_limits<int>::min()); }

std::shared_ptr<Node> Node::Beta() { return std::make_shared<Node>(nullptr, std::numeric_limits<int>::max()); }
