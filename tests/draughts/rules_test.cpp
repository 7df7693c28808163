// The draughts board and rules: set-up, board texts, step generation, chains with crowning and
// immediate removal, routed moves, make/undo invariance, results, the draw offer and the judge.
#include <gtest/gtest.h>

#include <random>

#include "core/CheckersGameHistory.h"
#include "core/CheckersPlayer.h"
#include "draughts/RChGameJudge.h"
#include "draughts/RChGameRules.h"
#include "tests/draughts/DraughtsTestSupport.h"

using namespace draughtstest;

namespace {

using Steps = std::vector<std::string>;

// Side 0 captures b2-d4-f6-d8, crowned on the last step; side 1 keeps a man on h8.
std::shared_ptr<ClassicCheckersBoardData> threeStepChain() {
    // Rows run from rank 8 down to rank 1, so row 0 is side 1's home edge. The h2 man gives side 0
    // a simple step, h2>g3, which the compulsory capture forbids.
    return boardFrom({
        ".......b",
        "....b...",
        "........",
        "....b...",
        "........",
        "..b.....",
        ".w.....w",
        "........",
    });
}

class RulesTest : public DraughtsTest {};

TEST_F(RulesTest, StandardSetUp) {
    const auto board = ClassicCheckersBoardData::create();
    // The text index is y * 8 + x, with y = 0 the top row. 'b' is side 1, 'w' is side 0, capitals
    // are kings, and '.' is an empty or light square.
    EXPECT_EQ(board->SaveToString(),
              ".b.b.b.b"
              "b.b.b.b."
              ".b.b.b.b"
              "........"
              "........"
              "w.w.w.w."
              ".w.w.w.w"
              "w.w.w.w.");
    // Only the 32 dark squares enter CellList, each of type 0. A light square such as (0, 0) has
    // type 1 and takes no piece.
    EXPECT_EQ(board->CellList().size(), 32u);
    for (const auto& cell : board->CellList()) {
        EXPECT_TRUE(cell->AcceptChecker());
        EXPECT_EQ(cell->CellType(), 0);
    }
    EXPECT_EQ(board->GetCellAtX(0, 0)->CellType(), 1);
    EXPECT_FALSE(board->GetCellAtX(0, 0)->AcceptChecker());
    // Side 1 starts at the top and moves towards higher y (orientation 1), while side 0 moves
    // towards lower y. Side 5 gets side 0's orientation.
    EXPECT_EQ(board->GetCellAtX(1, 0)->Checker()->CheckerOrientation(), 1);
    EXPECT_EQ(board->GetCellAtX(0, 7)->Checker()->CheckerOrientation(), -1);
    EXPECT_EQ(board->GetCheckerOrientation(1), 1);
    EXPECT_EQ(board->GetCheckerOrientation(0), -1);
    EXPECT_EQ(board->GetCheckerOrientation(5), -1);

    RChGameRules rules(board);
    // Forced capture is on by default. The opening moves are the seven forward steps of side 0's
    // front row, compared after sorting as text.
    EXPECT_TRUE(rules.forcedCapture());
    EXPECT_EQ(sortedSteps(rules.GetPossibleMovesForCheckerType(0)),
              (Steps{"a3>b4", "c3>b4", "c3>d4", "e3>d4", "e3>f4", "g3>f4", "g3>h4"}));
    EXPECT_EQ(sortedSteps(rules.GetPossibleMovesForCheckerType(1)),
              (Steps{"b6>a5", "b6>c5", "d6>c5", "d6>e5", "f6>e5", "f6>g5", "h6>g5"}));
    // create gives an empty pointer for a null board.
    EXPECT_FALSE(RChGameRules::create(nullptr));
}

TEST_F(RulesTest, BoardTexts) {
    const std::string dots(64, '.');
    // A text of any length other than 64 is rejected, and so is a piece on a light square.
    EXPECT_FALSE(ClassicCheckersBoardData::createWithDataString(std::string(63, '.')));
    EXPECT_FALSE(ClassicCheckersBoardData::createWithDataString(std::string(65, '.')));
    std::string light = dots;
    light[0] = 'w';  // a8 is a light square
    EXPECT_FALSE(ClassicCheckersBoardData::createWithDataString(light));

    const auto empty = ClassicCheckersBoardData::createWithDataString(dots);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->SaveToString(), dots);

    // The text replaces the set-up square by square; unknown characters are empty squares.
    std::string text = ClassicCheckersBoardData::create()->SaveToString();
    // A white man on b8 stays a man: standing on the crowning row does not crown it at load. Its
    // orientation follows its colour, not its row.
    text[1] = 'w';
    text[3] = 'W';
    text[5] = 'x';
    // Index 40 is (0, 5), a3, where a black king replaces the set-up's white man and takes side
    // 1's orientation.
    text[40] = 'B';
    const auto board = ClassicCheckersBoardData::createWithDataString(text);
    ASSERT_TRUE(board);
    const auto& man = board->GetCellAtX(1, 0)->Checker();
    EXPECT_EQ(man->CheckerType(), 0);
    EXPECT_FALSE(man->IsQueen());
    EXPECT_EQ(man->CheckerOrientation(), -1);
    EXPECT_TRUE(board->GetCellAtX(3, 0)->Checker()->IsQueen());
    EXPECT_FALSE(board->GetCellAtX(5, 0)->Checker());
    EXPECT_EQ(board->GetCellAtX(0, 5)->Checker()->CheckerType(), 1);
    EXPECT_EQ(board->GetCellAtX(0, 5)->Checker()->CheckerOrientation(), 1);
    // SaveToString writes the unknown 'x' back as an empty square, so the expected text has '.' in
    // its place.
    text[5] = '.';
    EXPECT_EQ(board->SaveToString(), text);
}

// One generation case holds the board rows from top to bottom, the side to move, and that side's
// steps sorted as text.
struct GenerationCase {
    const char* name;
    std::vector<const char*> rows;
    int side;
    Steps expected;
};

// '>' marks a simple step and 'x' a capture. A king captures over a single piece at any distance
// and may land on any free square beyond it. When some of those landings lead to a further
// capture, only those landings are kept.
TEST_F(RulesTest, GenerationTable) {
    const std::vector<GenerationCase> cases = {
        {"quiet men step forward only",
         {".b......", "........", "........", "........", "........", "..w.....", ".......w", "........"},
         0,
         {"c3>b4", "c3>d4", "h2>g3"}},
        {"a capture hides every simple step",
         {".b......", "........", "........", "........", "...b....", "..w.....", ".......w", "........"},
         0,
         {"c3xe5"}},
        {"men capture backwards",
         {"........", "........", "........", "........", "........", "..w.....", "...b....", "........"},
         0,
         {"c3xe1"}},
        {"side 1 captures towards row 0 too",
         {"........", "........", "........", "........", "........", "..w.....", "...b....", "........"},
         1,
         {"d2xb4"}},
        {"king lands on every square behind the piece",
         {"........", "........", "........", "....b...", "........", "........", "........", "W......."},
         0,
         {"a1xf6", "a1xg7", "a1xh8"}},
        {"king keeps only landings that go on capturing",
         {"........", "........", "........", "....b.b.", "........", "........", "........", "W......."},
         0,
         {"a1xf6"}},
        {"two pieces in a row block the king",
         {"........", "........", "........", "........", "...b....", "..b.....", "........", "W......."},
         0,
         {"a1>b2"}},
        {"an own piece blocks the king",
         {"........", "........", "........", "....b...", "...b....", "..w.....", "........", "W......."},
         0,
         {"a1>b2", "c3>b4"}},
        {"king slides to the first piece",
         {"........", "........", "........", "........", "...W....", "........", ".w......", "........"},
         0,
         {"b2>a3", "b2>c3", "d4>a7", "d4>b6", "d4>c3", "d4>c5", "d4>e3", "d4>e5", "d4>f2", "d4>f6", "d4>g1",
          "d4>g7", "d4>h8"}},
        {"side with no pieces has no steps",
         {"........", "........", "........", "........", "...W....", "........", "........", "........"},
         1,
         {}},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const char* row : c.rows) text += row;
        const auto board = ClassicCheckersBoardData::createWithDataString(text);
        ASSERT_TRUE(board) << c.name;
        RChGameRules rules(board);
        EXPECT_EQ(sortedSteps(rules.GetPossibleMovesForCheckerType(c.side)), c.expected) << c.name;
        // Generating the moves must leave the board text exactly as it was.
        EXPECT_EQ(board->SaveToString(), text) << c.name;
    }
}

TEST_F(RulesTest, ManCrownedMidChainGoesOnAsKing) {
    const auto board = boardFrom({
        "........",
        "..b.....",
        ".w......",
        "......b.",
        "........",
        "........",
        "........",
        "........",
    });
    const std::string before = board->SaveToString();
    RChGameRules rules(board);
    const auto moves = rules.GetPossibleMovesForCheckerType(0);
    ASSERT_EQ(sortedSteps(moves), (Steps{"b6xd8"}));
    // WasUpgraded is already set on the generated capture before it is made, because b6xd8 ends on
    // the crowning row.
    const auto capture = moves->front();
    EXPECT_TRUE(capture->WasUpgraded());
    const auto man = board->GetCellAtX(1, 2)->Checker();

    // MakeSingleMove returns the moved piece's continuations. The man is crowned within this same
    // step, so its next capture is generated as a king's.
    const auto next = rules.MakeSingleMove(capture);
    EXPECT_TRUE(board->CellAt(square("d8"))->Checker() == man);
    EXPECT_TRUE(man->IsQueen());
    // As a man it could only capture next to it; as a king it reaches g5 from d8.
    EXPECT_EQ(sortedSteps(next), (Steps{"d8xh4"}));

    // UndoMove demotes the piece and puts the same captured object back on c7, not a new one.
    rules.UndoMove(capture);
    EXPECT_FALSE(man->IsQueen());
    EXPECT_EQ(board->SaveToString(), before);
    EXPECT_TRUE(board->CellAt(square("b6"))->Checker() == man);
    EXPECT_TRUE(board->CellAt(square("c7"))->Checker() == capture->BeatChecker());
}

TEST_F(RulesTest, KingChainNeverTurnsBack) {
    // After d4xf6 the man on c3 lies straight behind the king: not a continuation.
    const auto board = boardFrom({
        "........",
        "........",
        "........",
        "....b...",
        "...W....",
        "..b.....",
        "........",
        "........",
    });
    RChGameRules rules(board);
    const auto moves = rules.GetPossibleMovesForCheckerType(0);
    // The king can land beyond c3 on b2 or a1, or beyond e5 on f6, g7 or h8.
    EXPECT_EQ(sortedSteps(moves), (Steps{"d4xa1", "d4xb2", "d4xf6", "d4xg7", "d4xh8"}));
    const auto step = rules.FindMoveByPositions(moves, square("d4"), square("f6"));
    ASSERT_TRUE(step);
    // A falsy continuation list ends the chain. c3 lies on the diagonal the king came along, so it
    // is not offered.
    EXPECT_FALSE(rules.MakeSingleMove(step));
    // FindMoveByPositions gives an empty pointer for a pair that is not among the moves.
    EXPECT_FALSE(rules.FindMoveByPositions(moves, square("d4"), square("d5")));
}

TEST_F(RulesTest, CapturedPiecesLeaveTheBoardAtOnce) {
    // The king's fourth capture passes over d4, whose piece the first capture took.
    const auto board = boardFrom({
        "........",
        "........",
        ".W......",
        "......b.",
        "...b....",
        "..b...b.",
        "........",
        "........",
    });
    const std::string before = board->SaveToString();
    RChGameRules rules(board);
    const auto first = rules.GetPossibleMovesForCheckerType(0);
    // Beyond d4 the king could land on e3, f2 or g1. g1 leads to no further capture, so only e3
    // and f2 remain.
    ASSERT_EQ(sortedSteps(first), (Steps{"b6xe3", "b6xf2"}));
    const auto s1 = rules.FindMoveByPositions(first, square("b6"), square("f2"));
    const auto after1 = rules.MakeSingleMove(s1);
    // The captured piece leaves d4 as soon as the first step is made, not at the end of the turn.
    EXPECT_FALSE(board->CellAt(square("d4"))->Checker());
    ASSERT_EQ(sortedSteps(after1), (Steps{"f2xh4"}));
    const auto after2 = rules.MakeSingleMove(after1->front());
    ASSERT_EQ(sortedSteps(after2), (Steps{"h4xf6"}));
    const auto s3 = after2->front();
    const auto after3 = rules.MakeSingleMove(s3);
    // From f6 the diagonal runs e5, d4, c3. With d4 already empty, the king jumps c3 and lands on
    // b2 or a1. Had d4 kept its piece, d4 and c3 side by side would block the king.
    EXPECT_EQ(sortedSteps(after3), (Steps{"f6xa1", "f6xb2"}));

    // Undone newest first, every piece is back on its own square.
    rules.UndoMove(s3);
    rules.UndoMove(after1->front());
    rules.UndoMove(s1);
    EXPECT_EQ(board->SaveToString(), before);
    // The piece back on d4 is the very object the first step captured.
    EXPECT_TRUE(board->CellAt(square("d4"))->Checker() == s1->BeatChecker());
    EXPECT_TRUE(board->CellAt(square("b6"))->Checker()->IsQueen());
}

TEST_F(RulesTest, RoutedMovesListEveryPrefixLongestFirst) {
    const auto board = threeStepChain();
    RChGameRules rules(board);
    const std::string before = board->SaveToString();
    // The routes are every prefix of the one chain, longest first, and building them leaves the
    // board unchanged.
    const auto routes = rules.GetPossibleRoutedMoves(0);
    ASSERT_TRUE(routes);
    EXPECT_EQ(routeTexts(*routes), (Steps{"b2xd4 d4xf6 f6xd8", "b2xd4 d4xf6", "b2xd4"}));
    EXPECT_EQ(board->SaveToString(), before);

    // The full route crowns the man on d8 and removes the three black men it jumped.
    rules.MakeRoutedMove(routes->front());
    EXPECT_EQ(board->SaveToString(),
              "...W...b"
              "........"
              "........"
              "........"
              "........"
              "........"
              ".......w"
              "........");
    rules.UndoRoutedMove(routes->front());
    EXPECT_EQ(board->SaveToString(), before);
    // A null route changes nothing.
    rules.MakeRoutedMove(nullptr);
    EXPECT_EQ(board->SaveToString(), before);
}

// Every routed move of random positions: generating them, and making and undoing each, leaves the
// same piece objects on the same squares; each step of a route is a continuation of the one before.
TEST_F(RulesTest, MakeUndoInvarianceOverRandomPositions) {
    // The fixed seed makes every run see the same 150 positions.
    std::mt19937 random(20261212);
    for (int trial = 0; trial < 150; ++trial) {
        const std::string text = randomBoardText(random, 3);
        const auto board = ClassicCheckersBoardData::createWithDataString(text);
        ASSERT_TRUE(board);
        std::vector<std::shared_ptr<Checker>> identity;
        // identity records the piece object on each of the 64 squares. The check therefore catches
        // a piece restored as a copy, as well as a piece on the wrong square.
        for (const auto& cell : board->Table()) identity.push_back(cell->Checker());
        const auto unchanged = [&] {
            for (size_t i = 0; i < 64; ++i) {
                if (board->Table()[i]->Checker() != identity[i]) return false;
            }
            return board->SaveToString() == text;
        };
        RChGameRules rules(board);
        for (const int side : {0, 1}) {
            const auto routes = rules.GetPossibleRoutedMoves(side);
            ASSERT_TRUE(routes);
            ASSERT_TRUE(unchanged()) << text;
            for (const auto& route : *routes) {
                const auto& steps = route->list();
                for (size_t i = 0; i < steps.size(); ++i) {
                    // Each step is made on its own. Every step but the last must return
                    // continuations that include the route's next step.
                    const auto next = rules.MakeSingleMove(steps[i]);
                    if (i + 1 < steps.size()) {
                        ASSERT_TRUE(next) << text;
                        EXPECT_TRUE(rules.FindMoveByPositions(next, steps[i + 1]->FromPos(), steps[i + 1]->ToPos()));
                    }
                }
                // UndoRoutedMove takes back all the route's steps at once, even though they were
                // made one at a time above.
                rules.UndoRoutedMove(route);
                ASSERT_TRUE(unchanged()) << text << " " << routeText(route);
            }
        }
    }
}

// --- Results ---

std::shared_ptr<CheckersGameHistory> historyOf(size_t quiet, bool captureAtFortiethFromEnd = false) {
    // The moves refer to the chain board but are only recorded, never made. Each entry is the same
    // h2>g3 object, except that the entry at index quiet - 40 is the capture b2xd4. With fewer
    // than 40 entries the unsigned index wraps, and no entry is the capture.
    auto history = std::make_shared<CheckersGameHistory>();
    const auto board = threeStepChain();
    const auto step = std::make_shared<CheckerMove>(board, square("h2"), square("g3"), MoveTypeMove);
    const auto capture = std::make_shared<CheckerMove>(board, square("b2"), square("d4"), MoveTypeCapture, square("c3"));
    for (size_t i = 0; i < quiet; ++i) history->AddMove(captureAtFortiethFromEnd && i == quiet - 40 ? capture : step);
    return history;
}

TEST_F(RulesTest, Results) {
    // Side 1 has only simple steps, side 0 must capture.
    RChGameRules rules(boardFrom({".b......", "........", "........", "........", "...b....", "..w.....", ".w......",
                                  "........"}));
    const auto side1 = rules.GetPossibleMovesForCheckerType(1);
    const auto side0 = rules.GetPossibleMovesForCheckerType(0);
    // Side 1 has only simple steps. With no history or 500 entries the game goes on, and 501
    // entries make it a draw. Side 0, which has a capture to make, gets no draw at 501.
    EXPECT_EQ(rules.CheckGameResultWithPossibleMoves(side1, 1, nullptr), ResultNone);
    EXPECT_EQ(rules.CheckGameResultWithPossibleMoves(side1, 1, historyOf(500)), ResultNone);
    EXPECT_EQ(rules.CheckGameResultWithPossibleMoves(side1, 1, historyOf(501)), ResultDraw);
    EXPECT_EQ(rules.CheckGameResultWithPossibleMoves(side0, 0, historyOf(501)), ResultNone);  // a capture to make

    // No pieces, or every piece blocked: the side to move loses.
    const auto onlyWhite = boardFrom({"........", "........", "........", "........", "...W....", "........",
                                      "........", "........"});
    RChGameRules whiteRules(onlyWhite);
    // The side to move has no pieces, so it loses: here black, and white wins.
    EXPECT_EQ(whiteRules.CheckGameResultWithPossibleMoves(whiteRules.GetPossibleMovesForCheckerType(1), 1, nullptr),
              ResultWhiteWon);
    const auto blocked = boardFrom({"........", "........", "........", "..b.....", ".b......", "w.......",
                                    "........", "........"});
    RChGameRules blockedRules(blocked);
    // The white man on a3 has b4 and c5 in line ahead of it, so it can neither step nor jump.
    const auto none = blockedRules.GetPossibleMovesForCheckerType(0);
    EXPECT_EQ(sortedSteps(none), Steps{});
    EXPECT_EQ(blockedRules.CheckGameResultWithPossibleMoves(none, 0, nullptr), ResultBlackWon);
    // An absent move list counts as no moves.
    EXPECT_EQ(blockedRules.CheckGameResultWithPossibleMoves(std::nullopt, 0, nullptr), ResultBlackWon);
}

TEST_F(RulesTest, DrawOffer) {
    RChGameRules rules(threeStepChain());
    const auto moves = rules.GetPossibleMovesForCheckerType(1);
    // The draw offer needs more than 240 history entries: 240 gives none and 241 gives one. A
    // capture standing 40 entries from the end withholds the offer.
    EXPECT_FALSE(rules.CheckSuggestWithdrawWithPossibleMoves(moves, 1, nullptr));
    EXPECT_FALSE(rules.CheckSuggestWithdrawWithPossibleMoves(moves, 1, historyOf(240)));
    EXPECT_TRUE(rules.CheckSuggestWithdrawWithPossibleMoves(moves, 1, historyOf(241)));
    EXPECT_FALSE(rules.CheckSuggestWithdrawWithPossibleMoves(moves, 1, historyOf(241, true)));
    EXPECT_TRUE(rules.CheckSuggestWithdrawWithPossibleMoves(moves, 1, historyOf(300)));
}

// --- The judge ---

struct JudgedGame {
    // The body runs after every member is set, since first and second are initialized in their
    // declarations. The judge starts the game with side 0 to move.
    explicit JudgedGame(std::shared_ptr<ClassicCheckersBoardData> b) : board(std::move(b)) {
        judge = RChGameJudge::create(board, first, second);
        judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    }
    std::shared_ptr<ClassicCheckersBoardData> board;
    std::shared_ptr<CheckersPlayer> first = std::make_shared<CheckersPlayer>();
    std::shared_ptr<CheckersPlayer> second = std::make_shared<CheckersPlayer>();
    std::shared_ptr<RChGameJudge> judge;
};

TEST_F(RulesTest, ChainThroughTheJudgeKeepsTheTurnAndUndoesExactly) {
    JudgedGame game(threeStepChain());
    const std::string before = game.board->SaveToString();
    std::vector<std::shared_ptr<Checker>> identity;
    for (const auto& cell : game.board->Table()) identity.push_back(cell->Checker());
    auto& judge = *game.judge;

    EXPECT_EQ(sortedSteps(judge.PossibleMoves()), (Steps{"b2xd4"}));
    // A simple step is refused while a capture is available.
    EXPECT_FALSE(judge.PerformMoveFrom(square("h2"), square("g3")));  // the capture is compulsory
    ASSERT_TRUE(judge.PerformMoveFrom(square("b2"), square("d4")));
    // After a step that can go on capturing, the turn stays with side 0, and only that same
    // piece's continuation is offered.
    EXPECT_EQ(judge.TurnCheckerType(), 0);
    EXPECT_EQ(sortedSteps(judge.PossibleMoves()), (Steps{"d4xf6"}));
    // CanSkipMove is false while captures are forced. With forcing off, the side in mid-chain may
    // stop, but the side not to move may not skip. Forcing is then restored before the chain goes
    // on.
    EXPECT_FALSE(judge.CanSkipMove(0));
    game.judge->Rules()->setForcedCapture(false);
    EXPECT_TRUE(judge.CanSkipMove(0));
    EXPECT_FALSE(judge.CanSkipMove(1));
    game.judge->Rules()->setForcedCapture(true);

    ASSERT_TRUE(judge.PerformMoveFrom(square("d4"), square("f6")));
    EXPECT_EQ(judge.TurnCheckerType(), 0);
    ASSERT_TRUE(judge.PerformMoveFrom(square("f6"), square("d8")));
    // The last step passes the turn to side 1. The history lists each step separately, and the
    // piece stands as a king on d8.
    EXPECT_EQ(judge.TurnCheckerType(), 1);
    EXPECT_EQ(judge.Status(), StatusPlaying);
    EXPECT_EQ(sortedSteps(judge.PossibleMoves()), (Steps{"h8>g7"}));
    EXPECT_EQ(judge.History()->ToString(), "W[b2xd4] W[d4xf6] W[f6xd8]");
    EXPECT_TRUE(game.board->CellAt(square("d8"))->Checker()->IsQueen());
    EXPECT_FALSE(judge.CanSkipMove(1));

    // One call undoes the whole three-step turn, hands the turn back to side 0 and empties the
    // history.
    judge.UndoLastRoutedMove();
    EXPECT_EQ(judge.TurnCheckerType(), 0);
    EXPECT_EQ(judge.History()->Count(), 0u);
    EXPECT_EQ(game.board->SaveToString(), before);
    // The same piece objects, not copies, are back on every square.
    for (size_t i = 0; i < 64; ++i) EXPECT_TRUE(game.board->Table()[i]->Checker() == identity[i]) << i;
    EXPECT_EQ(sortedSteps(judge.PossibleMoves()), (Steps{"b2xd4"}));
}

TEST_F(RulesTest, TakingTheLastPieceEndsTheGame) {
    JudgedGame game(boardFrom({"........", "........", "........", "........", "........", "..b.....", ".w......",
                               "........"}));
    // Capturing black's only piece ends the game at once with white the winner, and a finished
    // game allows no skip.
    ASSERT_TRUE(game.judge->PerformMoveFrom(square("b2"), square("d4")));
    EXPECT_EQ(game.judge->Status(), StatusOver);
    EXPECT_EQ(game.judge->Result(), ResultWhiteWon);
    EXPECT_FALSE(game.judge->CanSkipMove(0));
}

}  // namespace
