#pragma once
// Depth-limited minimax with alpha-beta pruning over whole turns, played on a board of the
// search's own: a copy of the game's board taken under the judge's lock (the game's squares change
// only inside judge operations), with rules of its own over it. The value compared is always the searching
// side's; a subclass supplies the evaluation.
//
// A turn is a complete capture chain (or one simple step): a chain cut short is not a legal turn,
// so the search never considers one. At the top, only turns that begin with a step the judge
// accepts now are candidates, which in the middle of a chain means its possible continuations.
#include <memory>

#include "core/CheckersGameRules.h"
#include "draughts/Node.h"

class CheckersGameJudge;
class CheckersPlayerBrain;

class CheckersMiniMaxAB_AI {
public:
    static constexpr int kTimeShareMinDepth = 3;
    static constexpr double kTimeShareSeconds = 15.0;

    // The brain is not owned: the search lives within one of its calls.
    explicit CheckersMiniMaxAB_AI(CheckersPlayerBrain* brain = nullptr) : brain_(brain) {}
    virtual ~CheckersMiniMaxAB_AI() = default;

    // The evaluation of the current board for the searching side; 0 here.
    virtual int GetStateValue();

    // The best turn for the brain's side, or none (no brain, no judge, no turn). A depth below 1
    // searches at depth 1.
    std::shared_ptr<CheckerRoutedMove> GetBestMove(int depth);
    std::shared_ptr<Node> InitialMinimaxAB(int depth);
    std::shared_ptr<Node> MinimaxABForNode(const std::shared_ptr<Node>& node, int depth, int checkerType,
                                           const std::shared_ptr<Node>& alfaNode,
                                           const std::shared_ptr<Node>& betaNode);

    // The routed moves that no other routed move of the list prolongs: the whole turns.
    static CheckersGameRules::RoutedMoveList WholeTurns(const CheckersGameRules::RoutedMoveList& routes);

    CheckersPlayerBrain* brain() const { return brain_; }
    void setBrain(CheckersPlayerBrain* brain) { brain_ = brain; }

protected:
    // Rules over a copy of the judge's board, taken through CheckersGameJudge::withBoard; none
    // here, since only a game's own AI knows its board and rules, and without them nothing is searched.
    virtual std::shared_ptr<CheckersGameRules> rulesForSearch(const CheckersGameJudge& judge);
    // The rules and the side of the search under way (set by InitialMinimaxAB).
    const std::shared_ptr<CheckersGameRules>& rules() const { return rules_; }
    int searchingSide() const { return side_; }

private:
    CheckersGameRules::RoutedMoveList wholeTurnsOf(int side);
    std::shared_ptr<Node> searchChild(const std::shared_ptr<Node>& parent, const std::shared_ptr<CheckerRoutedMove>& move,
                                      int depth, int side, const std::shared_ptr<Node>& alfa,
                                      const std::shared_ptr<Node>& beta);

    CheckersPlayerBrain* brain_;
    std::shared_ptr<CheckersGameRules> rules_;
    int side_ = 0;
};
