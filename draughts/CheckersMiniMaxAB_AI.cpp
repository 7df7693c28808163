/*
 * Searches the draughts game tree for the brain's side with minimax and alpha-beta pruning, on
 * rules that a subclass supplies. GetBestMove calls InitialMinimaxAB, which sets rules_ and side_
 * for the search and keeps only the whole turns the judge accepts now. It scores each candidate
 * through searchChild, which plays the turn on the search rules, builds a child node valued by
 * GetStateValue and recurses through MinimaxABForNode for the other side. searchChild then undoes
 * the turn, so the board is as before once each call returns.
 */
#include "draughts/CheckersMiniMaxAB_AI.h"

#include <algorithm>
#include <unordered_set>

#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/CheckersPlayerBrain.h"
#include "draughts/AITimeLimitController.h"

// Every node scores 0 here, so the first candidate's result is kept: later results are not
// strictly greater, and MaxForNode only replaces on a strictly greater value.
int CheckersMiniMaxAB_AI::GetStateValue() { return 0; }

// Returning null makes InitialMinimaxAB hand back an empty node, and GetBestMove then returns
// null.
std::shared_ptr<CheckersGameRules> CheckersMiniMaxAB_AI::rulesForSearch(const CheckersGameJudge&) { return nullptr; }

std::shared_ptr<CheckerRoutedMove> CheckersMiniMaxAB_AI::GetBestMove(int depth) {
    if (!brain_) return nullptr;
    const auto node = InitialMinimaxAB(depth);
    // At depth 1 the result is the child node itself, whose Move is the turn and whose RootMove is
    // empty. Deeper, RootMove carries the top-level turn down. A bound node from Alfa or Beta has
    // neither, which gives null.
    return node->RootMove() ? node->RootMove() : node->Move();
}

// Example: one chain yields the routes [A,B] and [A], which share the step object A. A is a
// non-last step of [A,B], so only [A,B] is kept.
CheckersGameRules::RoutedMoveList CheckersMiniMaxAB_AI::WholeTurns(const CheckersGameRules::RoutedMoveList& routes) {
    // A step object belongs to one chain context, so a route is cut short exactly when its last
    // step stands before the end of some other route.
    std::unordered_set<const CheckerMove*> continued;
    for (const auto& route : routes) {
        const auto& steps = route->list();
        for (size_t i = 0; i + 1 < steps.size(); ++i) continued.insert(steps[i].get());
    }
    CheckersGameRules::RoutedMoveList whole;
    for (const auto& route : routes) {
        if (!route->list().empty() && !continued.count(route->list().back().get())) whole.push_back(route);
    }
    return whole;
}

CheckersGameRules::RoutedMoveList CheckersMiniMaxAB_AI::wholeTurnsOf(int side) {
    const auto routes = rules_->GetPossibleRoutedMoves(side);
    return routes ? WholeTurns(*routes) : CheckersGameRules::RoutedMoveList{};
}

std::shared_ptr<Node> CheckersMiniMaxAB_AI::searchChild(const std::shared_ptr<Node>& parent,
                                                        const std::shared_ptr<CheckerRoutedMove>& move, int depth,
                                                        int side, const std::shared_ptr<Node>& alfa,
                                                        const std::shared_ptr<Node>& beta) {
    rules_->MakeRoutedMove(move);
    // The child is evaluated after the turn is made and before the recursion, so its value is the
    // one for the board the turn produced.
    const auto child = std::make_shared<Node>(parent, move, GetStateValue());
    auto result = MinimaxABForNode(child, depth, side, alfa, beta);
    // Undoing before returning restores the board for the next sibling.
    rules_->UndoRoutedMove(move);
    return result;
}

std::shared_ptr<Node> CheckersMiniMaxAB_AI::InitialMinimaxAB(int depth) {
    const auto player = brain_ ? brain_->Player() : nullptr;
    const auto judge = player ? player->judge() : nullptr;
    rules_ = judge ? rulesForSearch(*judge) : nullptr;
    if (!rules_) return std::make_shared<Node>();
    side_ = player->MyCheckerType();
    depth = std::max(depth, 1);

    // Only turns whose first step the judge takes now.
    const auto accepted = judge->PossibleMoves();
    CheckersGameRules::RoutedMoveList candidates;
    // Each turn is compared with the judge's list by its first step's from and to squares.
    for (const auto& route : wholeTurnsOf(side_)) {
        const auto& first = route->list().front();
        if (rules_->FindMoveByPositions(accepted, first->FromPos(), first->ToPos())) candidates.push_back(route);
    }
    if (candidates.empty()) return std::make_shared<Node>();

    // The controller receives the minimum depth, the requested depth, the candidate count and the
    // seconds. After each candidate, CheckTimeLimit supplies the depth used for the ones that
    // follow.
    AITimeLimitController timeShare(kTimeShareMinDepth, depth, static_cast<int>(candidates.size()), kTimeShareSeconds);
    timeShare.Start();
    auto best = Node::Alfa();
    const auto beta = Node::Beta();
    const auto top = std::make_shared<Node>();
    const int opponent = CheckerTypeExtension::GetOpponentType(side_);
    for (const auto& route : candidates) {
        // The best result so far is the lower bound for every later candidate, so a reply that
        // cannot beat it is cut off early. The upper bound stays at Beta.
        const auto result = searchChild(top, route, depth - 1, opponent, best, beta);
        best = Node::MaxForNode(best, result);
        depth = timeShare.CheckTimeLimit();
    }
    return best;
}

std::shared_ptr<Node> CheckersMiniMaxAB_AI::MinimaxABForNode(const std::shared_ptr<Node>& node, int depth,
                                                             int checkerType, const std::shared_ptr<Node>& alfaNode,
                                                             const std::shared_ptr<Node>& betaNode) {
    // At depth 0 the node is a leaf and keeps the value it was created with.
    if (depth < 1 || !rules_) return node;
    const auto turns = wholeTurnsOf(checkerType);
    // A side with no turn ends the line with the node's own evaluation; no win or loss score is
    // given here.
    if (turns.empty()) return node;
    const int next = CheckerTypeExtension::GetOpponentType(checkerType);
    // Values are always the searching side's, so the opponent's level minimizes.
    if (checkerType != side_) {
        auto current = betaNode;
        for (const auto& route : turns) {
            current = Node::MinForNode(current, searchChild(node, route, depth - 1, next, alfaNode, current));
            // Cut-off: the maximizer above already holds alfaNode, which is at least this good.
            // Returning alfaNode itself lets that maximizer's MaxForNode keep it, since an equal
            // value is not taken.
            if (alfaNode->BoardValue() >= current->BoardValue()) return alfaNode;
        }
        return current;
    }
    auto current = alfaNode;
    for (const auto& route : turns) {
        current = Node::MaxForNode(current, searchChild(node, route, depth - 1, next, current, betaNode));
        // This is the symmetric cut-off: returning betaNode leaves the minimizer above with the
        // node it already holds.
        if (current->BoardValue() >= betaNode->BoardValue()) return betaNode;
    }
    return current;
}
