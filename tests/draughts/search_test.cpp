// The draughts search: whole turns only, the best evaluation against a plain minimax, the board left
// as found, the middle of a chain, depth and failure edges, bound nodes and the time share.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "draughts/AITimeLimitController.h"
#include "draughts/RChPositionState.h"
#include "draughts/RCh_AI.h"
#include "platform/foundation/Log.h"
#include "tests/draughts/DraughtsTestSupport.h"

using namespace draughtstest;

namespace {

// Plain minimax over whole turns, no pruning, the first of equal values kept.
struct Reference {
    // Reference makes and undoes each turn on the same board the AI's game uses, through the
    // shared rules object.
    RChGameRules& rules;
    int side;

    int value() { return RChPositionState(*rules.data()).GetValue(side); }

    // Depth below 1, or a side with no whole turn, gives the static value. The searching side
    // takes the maximum and the other side the minimum.
    int search(int depth, int toMove) {
        if (depth < 1) return value();
        const auto turns = CheckersMiniMaxAB_AI::WholeTurns(*rules.GetPossibleRoutedMoves(toMove));
        if (turns.empty()) return value();
        int best = toMove == side ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        for (const auto& turn : turns) {
            rules.MakeRoutedMove(turn);
            const int v = search(depth - 1, 1 - toMove);
            rules.UndoRoutedMove(turn);
            best = toMove == side ? std::max(best, v) : std::min(best, v);
        }
        return best;
    }

    // The chosen turn's text and value; empty when there is no turn.
    std::pair<std::string, int> root(int depth) {
        // A later turn replaces the kept one only with a strictly greater value, so among equal
        // values the first listed wins.
        std::pair<std::string, int> best{"", std::numeric_limits<int>::min()};
        for (const auto& turn : CheckersMiniMaxAB_AI::WholeTurns(*rules.GetPossibleRoutedMoves(side))) {
            rules.MakeRoutedMove(turn);
            const int v = search(depth - 1, 1 - side);
            rules.UndoRoutedMove(turn);
            if (best.first.empty() || v > best.second) best = {routeText(turn), v};
        }
        return best;
    }
};

class SearchTest : public DraughtsTest {};

TEST_F(SearchTest, WholeTurnsDropChainsCutShort) {
    RChGameRules rules(chainOrSingle());
    const auto routes = rules.GetPossibleRoutedMoves(0);
    // chainOrSingle gives side 0 four routes: three prefixes of one chain and a single capture.
    // WholeTurns keeps only the turns whose capturing has ended.
    ASSERT_EQ(routes->size(), 4u);
    auto whole = routeTexts(CheckersMiniMaxAB_AI::WholeTurns(*routes));
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(whole, (std::vector<std::string>{"a5xc7", "b2xd4 d4xf6 f6xd8"}));
    RChGameRules quiet(ClassicCheckersBoardData::create());
    // In the opening no route is a cut-short chain, so all seven steps of side 1 stay.
    EXPECT_EQ(CheckersMiniMaxAB_AI::WholeTurns(*quiet.GetPossibleRoutedMoves(1)).size(), 7u);
}

TEST_F(SearchTest, FindsTheMinimaxBestAndLeavesTheBoardAlone) {
    std::mt19937 random(77);
    int searched = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const std::string text = randomBoardText(random, 4);
        // The side to search is drawn at random too, so both colours get checked.
        const int side = static_cast<int>(random() % 2);
        BrainGame game(ClassicCheckersBoardData::createWithDataString(text), side);
        auto& rules = static_cast<RChGameRules&>(*game.judge->Rules());
        for (int depth = 1; depth <= 3; ++depth) {
            const auto expected = Reference{rules, side}.root(depth);
            RCh_AI ai(game.brain.get());
            const auto node = ai.InitialMinimaxAB(depth);
            ASSERT_EQ(game.board->SaveToString(), text);
            // At depth 1 the best node is a child of the top node, which has no root move, so the
            // node's own move is the chosen turn.
            const auto chosen = node->RootMove() ? node->RootMove() : node->Move();
            if (expected.first.empty()) {
                EXPECT_FALSE(chosen) << text;
                continue;
            }
            ++searched;
            ASSERT_TRUE(chosen) << text;
            EXPECT_EQ(routeText(chosen), expected.first) << text << " depth " << depth;
            // The search's value must match plain minimax exactly, so pruning may change the work
            // but not the answer.
            EXPECT_EQ(node->BoardValue(), expected.second) << text << " depth " << depth;
        }
    }
    // More than 100 of the 180 searches must have had a turn, so the comparison does not pass on
    // turnless positions alone.
    EXPECT_GT(searched, 100);
}

// The game's board changes only under its judge: the search plays its turns on a copy, so at every
// position it weighs, the game's own board still shows where the game stands.
TEST_F(SearchTest, SearchNeverChangesTheGamesBoard) {
    struct Watching : RCh_AI {
        // game is declared before before, so before is read from the game's board once game is
        // bound.
        Watching(CheckersPlayerBrain* brain, const ClassicCheckersBoardData& game) : RCh_AI(brain), game(game) {}
        // Each call is one weighed position. It counts the position and compares the game's board
        // with the text it showed before the search.
        int GetStateValue() override {
            ++positions;
            if (game.SaveToString() != before) ++changed;
            return RCh_AI::GetStateValue();
        }
        const ClassicCheckersBoardData& game;
        const std::string before = game.SaveToString();
        int positions = 0, changed = 0;
    };
    BrainGame game(ClassicCheckersBoardData::create(), 0);
    Watching ai(game.brain.get(), *game.board);
    ASSERT_TRUE(ai.GetBestMove(3));
    EXPECT_GT(ai.positions, 50);
    EXPECT_EQ(ai.changed, 0);
}

// The search's copy of the board is made without setting a board up, which would reseed the
// process-wide generator and change every random draw of the game after it.
TEST(SearchBoardCopy, SamePositionAndCellOrderAndTheGeneratorLeftAlone) {
    const auto game = ClassicCheckersBoardData::create();
    // Reseeding with 5 and drawing once gives the value the next draw must show if copy() takes no
    // draw.
    platform::Random::seed(5);
    const int expected = platform::Random::next();
    platform::Random::seed(5);
    const auto copy = game->copy();
    EXPECT_EQ(platform::Random::next(), expected);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->SaveToString(), game->SaveToString());
    ASSERT_EQ(copy->CellList().size(), game->CellList().size());
    for (size_t i = 0; i < game->CellList().size(); ++i) {
        // The copy keeps the cell order, so index i names the same square in both boards, while
        // each piece is a new object.
        EXPECT_EQ(copy->CellList()[i]->Position(), game->CellList()[i]->Position());
        if (const auto& piece = game->CellList()[i]->Checker()) {
            EXPECT_NE(copy->CellList()[i]->Checker(), piece);
        }
    }
}

TEST_F(SearchTest, PrefersTheLongerChainAndContinuesTheJudgesCapture) {
    BrainGame game(chainOrSingle(), 0);
    // At depth 1 the three-capture chain outscores the single capture a5xc7.
    EXPECT_EQ(routeText(RCh_AI(game.brain.get()).GetBestMove(1)), "b2xd4 d4xf6 f6xd8");

    // In the middle of the chain only its own continuations are candidates, though a5xc7 is
    // also a capture of the side.
    ASSERT_TRUE(game.judge->PerformMoveFrom(square("b2"), square("d4")));
    // Once the judge has made b2xd4, the search offers only the rest of that chain, at every
    // depth.
    for (int depth = 1; depth <= 3; ++depth)
        EXPECT_EQ(routeText(RCh_AI(game.brain.get()).GetBestMove(depth)), "d4xf6 f6xd8") << depth;
}

TEST_F(SearchTest, DepthBelowOneAndNoAnswer) {
    BrainGame game(ClassicCheckersBoardData::create(), 0);
    const auto atOne = RCh_AI(game.brain.get()).GetBestMove(1);
    ASSERT_TRUE(atOne);
    // Depths 0 and -3 give the same turn as depth 1.
    for (const int depth : {0, -3}) {
        const auto route = RCh_AI(game.brain.get()).GetBestMove(depth);
        ASSERT_TRUE(route) << depth;
        EXPECT_EQ(routeText(route), routeText(atOne));
    }
    // No brain, or a brain with no game, gives no move.
    EXPECT_FALSE(RCh_AI(nullptr).GetBestMove(3));
    RChAutoPlayerBrain alone(3);
    EXPECT_FALSE(RCh_AI(&alone).GetBestMove(3));

    BrainGame stuck(boardFrom({"........", "........", "........", "..b.....", ".b......", "w.......", "........",
                                "........"}),
                     0);
    // Side 0 has no turn here, so there is no move, and the base class's state value is 0.
    EXPECT_FALSE(RCh_AI(stuck.brain.get()).GetBestMove(3));
    EXPECT_EQ(CheckersMiniMaxAB_AI(stuck.brain.get()).GetStateValue(), 0);
}

TEST_F(SearchTest, BoundNodesAndTies) {
    const auto alfa = Node::Alfa();
    const auto beta = Node::Beta();
    EXPECT_EQ(alfa->BoardValue(), std::numeric_limits<int>::min());
    EXPECT_EQ(beta->BoardValue(), std::numeric_limits<int>::max());
    EXPECT_FALSE(alfa->Move());
    const auto a = std::make_shared<Node>(nullptr, 5);
    const auto b = std::make_shared<Node>(nullptr, 5);
    const auto c = std::make_shared<Node>(nullptr, 9);
    // On equal values, MaxForNode and MinForNode both return their first argument.
    EXPECT_EQ(Node::MaxForNode(a, b), a);
    EXPECT_EQ(Node::MinForNode(a, b), a);
    EXPECT_EQ(Node::MaxForNode(a, c), c);
    EXPECT_EQ(Node::MinForNode(c, a), a);

    const auto top = std::make_shared<Node>();
    const auto m1 = std::make_shared<CheckerRoutedMove>();
    const auto m2 = std::make_shared<CheckerRoutedMove>();
    const auto child = std::make_shared<Node>(top, m1, 1);
    const auto grandchild = std::make_shared<Node>(child, m2, 2);
    const auto deeper = std::make_shared<Node>(grandchild, m2, 3);
    // A child of the top node has no root move. From the second level down, the root move is the
    // move of the top node's child on that path.
    EXPECT_FALSE(child->RootMove());
    EXPECT_EQ(grandchild->RootMove(), m1);
    EXPECT_EQ(deeper->RootMove(), m1);
}

TEST_F(SearchTest, TimeShareCutsTheRemainingMovesOnAVirtualClock) {
    struct Case {
        const char* name;
        int depth;
        int jobs;
        std::vector<double> secondsPerMove;
        std::vector<int> depths;
    };
    const std::vector<Case> cases = {
        {"on time", 6, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {6, 6, 6, 6, 6, 6, 6, 6, 6}},
        {"slow first third", 6, 9, {6, 0, 0, 0, 0, 0, 0, 0, 0}, {5, 4, 3, 3, 3, 3, 3, 3, 3}},
        {"second third allows ten seconds", 6, 9, {4, 0, 0, 5, 2, 0, 0, 0, 0}, {6, 6, 6, 6, 5, 4, 4, 4, 4}},
        {"last third allows fifteen seconds", 5, 9, {0, 0, 0, 0, 0, 0, 15, 1, 0}, {5, 5, 5, 5, 5, 5, 5, 4, 3}},
        {"two moves are never cut", 6, 2, {20, 20}, {6, 6}},
        {"depth three is never cut", 3, 9, {20, 20, 20}, {3, 3, 3}},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        AITimeLimitController controller(3, c.depth, c.jobs, 15.0);
        controller.Start();
        std::vector<int> depths;
        for (const double seconds : c.secondsPerMove) {
            // The virtual clock moves only by advance, so each check sees exactly the listed
            // seconds added up. In "slow first third", 6 seconds after the first move cuts depth 6
            // to 5, and each later check cuts one more, down to 3. In "second third allows ten
            // seconds", 9 seconds after four moves keeps depth 6, while 11 after five moves cuts
            // to 5, then 4.
            clock->advance(seconds);
            depths.push_back(controller.CheckTimeLimit());
        }
        EXPECT_EQ(depths, c.depths) << c.name;
        const bool cut = c.depths.back() < c.depth;
        // The log line appears exactly when some check lowered the depth below the starting one.
        EXPECT_EQ(log.contains("STOPPING SEARCH!!"), cut) << c.name;
    }
}

}  // namespace
