/*
 * These tests cover how CheckerMove builds its text and its other fields from the board it is made
 * on. The side is taken from the piece on the from square, or on a8 for special moves. Crowning
 * applies when a piece that is not yet a queen reaches the row its side moves towards. A capture
 * keeps the piece found on the beat square. The file also covers ChessFigureMove's promotion
 * letter, the static orientation helpers, how CheckersGameHistory joins records and cuts the
 * trailing run of one side, and the CheckerRoutedMove constructors. TestBoard gives the sides
 * their directions, while the base board gives them none.
 */
#include <gtest/gtest.h>

#include "core/CheckerMove.h"
#include "core/CheckerRoutedMove.h"
#include "core/CheckersGameHistory.h"
#include "core/ChessFigureMove.h"
#include "platform/foundation/Clock.h"
#include "tests/core/ScriptedGame.h"

namespace {

BoardPosition sq(const char* text) { return MakeBoardPosition(text[0] - 'a', '8' - text[1]); }

struct RecordCase {
    const char* name;
    // A pieceSide of -1 leaves the board empty, which the expectations show reads as side 0.
    int pieceSide;  // side of the piece on the from square (or a8 for special moves); -1 for none
    bool queen;
    const char* from;
    const char* to;
    int type;
    const char* text;
    bool upgraded;
};

TEST(MoveString, RecordsTakeTheirSideAndCrowningFromTheBoard) {
    const RecordCase cases[] = {
        {"step of side 0", 0, false, "e2", "e4", MoveTypeMove, "W[e2>e4]", false},
        {"capture of side 1", 1, false, "e6", "d5", MoveTypeCapture, "B[e6xd5]", false},
        {"unknown type writes a space", 0, false, "e2", "e3", 7, "W[e2 e3]", false},
        {"empty square is side 0", -1, false, "c3", "c8", MoveTypeMove, "W[c3>c8]", false},
        {"skip takes the side on a8", 1, false, "a8", "a8", MoveTypeSkip, "B[a8-a8]", false},
        {"surrender with empty a8", -1, false, "a8", "a8", MoveTypeSurrender, "W[a8.a8]", false},
        {"draw with side 1 on a8", 1, false, "a8", "a8", MoveTypeDraw, "B[a8=a8]", false},
        {"surrender with side 1 on a8", 1, false, "a8", "a8", MoveTypeSurrender, "B[a8.a8]", false},
        {"side 0 reaches row 0", 0, false, "b7", "b8", MoveTypeMove, "W[b7>b8]", true},
        {"side 1 reaches row 7", 1, false, "g2", "h1", MoveTypeCapture, "B[g2xh1]", true},
        {"side 0 towards row 7 is no crowning", 0, false, "b2", "b1", MoveTypeMove, "W[b2>b1]", false},
        {"a crowned piece is not crowned again", 0, true, "b7", "b8", MoveTypeMove, "W[b7>b8]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = TestBoard::create();
        // setIsQueen lets the last case start from an already crowned piece.
        if (c.pieceSide >= 0) board->put(sq(c.from).HorPos, sq(c.from).VerPos, c.pieceSide)->setIsQueen(c.queen);
        CheckerMove move(board, sq(c.from), sq(c.to), c.type);
        EXPECT_EQ(move.ToString(), c.text);
        EXPECT_EQ(move.WasUpgraded(), c.upgraded);
        // Only a side-1 piece gives side 1; an empty square or a side-0 piece gives 0.
        EXPECT_EQ(move.CheckerType(), c.pieceSide == 1 ? 1 : 0);
        // Without a beat position the move has NoPosition and no captured piece.
        EXPECT_EQ(move.BeatPos(), NoPosition);
        EXPECT_FALSE(move.BeatChecker());
        // The move holds the very board it was built on.
        EXPECT_EQ(move.Data(), board);
    }
}

TEST(MoveString, BaseBoardHasNoDirectionSoNothingIsCrowned) {
    platform::ScopedVirtualClock clock;
    auto board = CheckersBoardData::create();
    // Cell (1, 1) is b7 in the sq naming, so moving to b8 reaches row 0, which would crown a
    // side-0 piece on TestBoard.
    board->GetCellAtX(1, 1)->setChecker(std::make_shared<Checker>(0, -1));
    EXPECT_FALSE(CheckerMove(board, sq("b7"), sq("b8"), MoveTypeMove).WasUpgraded());
}

TEST(MoveString, CapturedPieceIsKeptItself) {
    auto board = TestBoard::create();
    board->put(2, 2, 0);
    auto victim = board->put(3, 3, 1);
    // The captured piece is looked up at the beat position (3, 3) when the move is built. A beat
    // position on an empty cell, such as (5, 5), gives no piece.
    CheckerMove capture(board, MakeBoardPosition(2, 2), MakeBoardPosition(4, 4), MoveTypeCapture, MakeBoardPosition(3, 3));
    EXPECT_EQ(capture.BeatChecker(), victim);
    EXPECT_EQ(capture.BeatPos(), MakeBoardPosition(3, 3));
    CheckerMove emptyBeat(board, MakeBoardPosition(2, 2), MakeBoardPosition(4, 4), MoveTypeCapture, MakeBoardPosition(5, 5));
    EXPECT_FALSE(emptyBeat.BeatChecker());
}

// With the upgrade flag set, the promotion letter takes the tag slot. Figure type 0 and FigureKing
// both write 'p'.
TEST(MoveString, PromotionLetterReplacesTheTag) {
    struct Case {
        int kind;
        int type;
        const char* from;
        const char* text;
    };
    const Case cases[] = {
        {FigureQueen, MoveTypeMove, "e7", "W[e7qe8]"},   {FigureQueen, MoveTypeCapture, "d7", "W[d7qe8]"},
        {FigureRook, MoveTypeMove, "e7", "W[e7re8]"},    {FigureBishop, MoveTypeMove, "e7", "W[e7be8]"},
        {FigureKnight, MoveTypeCapture, "d7", "W[d7ne8]"}, {0, MoveTypeMove, "e7", "W[e7pe8]"},
        {FigureKing, MoveTypeMove, "e7", "W[e7pe8]"},
    };
    for (const auto& c : cases) {
        auto board = TestBoard::create();
        board->put(sq(c.from).HorPos, sq(c.from).VerPos, 0);
        ChessFigureMove move(board, sq(c.from), sq("e8"), c.type);
        move.setWasUpgraded(true);
        move.setUpgradeFigureType(c.kind);
        EXPECT_EQ(move.ToString(), c.text) << c.kind;
        move.setWasUpgraded(false);
        // Index 4 is the tag slot after "W[" and the two-letter from square; once the upgrade flag
        // is cleared, the plain tag for the move's type returns there.
        EXPECT_EQ(move.ToString().substr(4, 1), std::string(1, CheckerMove::TagForType(c.type)));
    }
}

// Orientation is the sign of each coordinate change: (2, 5) to (4, 3) gives (1, -1), and (3, 1) to
// (3, 6) gives (0, 1). A special move or a null pointer gives (0, 0).
TEST(MoveOrientation, SignsAndInverseDirections) {
    CheckerMove step(nullptr, MakeBoardPosition(2, 5), MakeBoardPosition(4, 3), MoveTypeMove);
    EXPECT_EQ(CheckerMove::MakeCheckerMoveOrientation(&step), (CheckerMoveOrientation{1, -1}));
    CheckerMove special(nullptr, MakeBoardPosition(0, 0), MakeBoardPosition(0, 0), MoveTypeSkip);
    EXPECT_EQ(CheckerMove::MakeCheckerMoveOrientation(&special), (CheckerMoveOrientation{0, 0}));
    EXPECT_EQ(CheckerMove::MakeCheckerMoveOrientation(nullptr), (CheckerMoveOrientation{0, 0}));
    CheckerMove straight(nullptr, MakeBoardPosition(3, 1), MakeBoardPosition(3, 6), MoveTypeMove);
    EXPECT_EQ(CheckerMove::MakeCheckerMoveOrientation(&straight), (CheckerMoveOrientation{0, 1}));

    const CheckerMoveOrientation o{1, -1};
    // A delta counts as inverse only when its signs exactly oppose the orientation. (-2, 3) has
    // signs (-1, 1) and matches (1, -1), while (-1, 0) fails on the zero. For (0, 1) the
    // horizontal delta must also be zero, and a (0, 0) orientation matches none of the deltas
    // tried.
    EXPECT_TRUE(CheckerMove::IsInverseOrientation(o, -1, 1));
    EXPECT_TRUE(CheckerMove::IsInverseOrientation(o, -2, 3));
    EXPECT_FALSE(CheckerMove::IsInverseOrientation(o, -1, 0));
    EXPECT_FALSE(CheckerMove::IsInverseOrientation(o, 1, -1));
    EXPECT_TRUE(CheckerMove::IsInverseOrientation({0, 1}, 0, -5));
    EXPECT_FALSE(CheckerMove::IsInverseOrientation({0, 1}, 1, -5));
    for (auto [h, v] : {std::pair<int16_t, int16_t>{0, 0}, {1, 1}, {-1, -1}})
        EXPECT_FALSE(CheckerMove::IsInverseOrientation({0, 0}, h, v));
}

class HistoryTest : public ::testing::Test {
protected:
    // Each record gets its own fresh board holding only the moving piece, so its side comes from
    // that piece.
    std::shared_ptr<CheckerMove> record(int side, const char* from, const char* to, int type = MoveTypeMove) {
        auto board = TestBoard::create();
        board->put(sq(from).HorPos, sq(from).VerPos, side);
        return std::make_shared<CheckerMove>(board, sq(from), sq(to), type);
    }
    CheckersGameHistory history;
};

TEST_F(HistoryTest, HistoryStringJoinsMoveStringsWithSingleSpaces) {
    EXPECT_EQ(history.ToString(), "");
    history.AddMove(record(0, "e2", "e4"));
    EXPECT_EQ(history.ToString(), "W[e2>e4]");
    history.AddMove(record(1, "e7", "e5"));
    history.AddMove(record(0, "d1", "h5", MoveTypeCapture));
    EXPECT_EQ(history.ToString(), "W[e2>e4] B[e7>e5] W[d1xh5]");
    // Three moves give three records, and the joined text has single spaces and no trailing space.
    EXPECT_EQ(history.Count(), 3u);
}

TEST_F(HistoryTest, LastRoutedMoveIsTheTrailingRunOfOneSide) {
    // On an empty history there is no routed move, and removing one leaves the history empty.
    EXPECT_FALSE(history.GetLastRoutedMove());
    history.RemoveLastRoutedMove();
    EXPECT_EQ(history.Count(), 0u);

    auto a = record(0, "c3", "d4");
    auto b = record(1, "f6", "d4", MoveTypeCapture);
    auto c = record(1, "d4", "b2", MoveTypeCapture);
    auto d = record(1, "a8", "a8", MoveTypeSkip);
    for (const auto& m : {a, b, c, d}) history.AddMove(m);

    auto route = history.GetLastRoutedMove();
    ASSERT_TRUE(route);
    // The trailing run of side 1 is b, c and the skip d, whose a8 piece is side 1; it stops at a,
    // which is side 0.
    EXPECT_EQ(route->list(), (std::vector<std::shared_ptr<CheckerMove>>{b, c, d}));
    EXPECT_EQ(history.Count(), 4u);  // reading the route removes nothing

    history.RemoveLastRoutedMove();
    // Removing the route drops the whole run b, c, d at once, leaving a.
    EXPECT_EQ(history.Moves(), (std::vector<std::shared_ptr<CheckerMove>>{a}));
    // Now a alone forms the trailing run, so the route has one record.
    EXPECT_EQ(history.GetLastRoutedMove()->list().size(), 1u);
    history.RemoveLastRoutedMove();
    EXPECT_EQ(history.ToString(), "");
}

TEST(RoutedMove, MadeEmptyOrFromOneRecord) {
    // A default-constructed route is empty, while the one-record constructor wraps exactly that
    // move.
    EXPECT_TRUE(CheckerRoutedMove().list().empty());
    auto move = std::make_shared<CheckerMove>(nullptr, MakeBoardPosition(1, 1), MakeBoardPosition(2, 2), MoveTypeMove);
    CheckerRoutedMove route(move);
    ASSERT_EQ(route.list().size(), 1u);
    EXPECT_EQ(route.list().front(), move);
}

}  // namespace
