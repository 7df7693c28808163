/*
 * Checks the plain board model: every square of the 8 by 8 grid is reachable in the same way
 * through every accessor, and off-board access gives no cell. It also checks that the cell order
 * follows the clock's whole second, how one square accepts, replaces and crowns pieces, and how
 * sides and squares become text and packed words.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/CheckersBoardData.h"
#include "platform/foundation/Clock.h"

namespace {

std::vector<BoardPosition> order(const CheckersBoardData& board) {
    std::vector<BoardPosition> positions;
    for (const auto& cell : board.CellList()) positions.push_back(cell->Position());
    return positions;
}

TEST(BoardData, FreshBoardHasSixtyFourCellsInPlayAndConsistentViews) {
    platform::ScopedVirtualClock clock;
    auto board = CheckersBoardData::create();
    ASSERT_EQ(board->Table().size(), 64u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            auto cell = board->GetCellAtX(x, y);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell.get(), board->Table()[y * 8 + x].get());
            EXPECT_EQ(cell.get(), board->CellAt(MakeBoardPosition(x, y)));
            EXPECT_EQ(cell->Position(), MakeBoardPosition(x, y));
            EXPECT_TRUE(cell->AcceptChecker());
            EXPECT_FALSE(cell->Checker());
        }
    }
    // The checked squares fit type 1 where x+y is even and type 0 where it is odd.
    EXPECT_EQ(board->GetCellAtX(0, 0)->CellType(), 1);
    EXPECT_EQ(board->GetCellAtX(7, 7)->CellType(), 1);
    EXPECT_EQ(board->GetCellAtX(1, 0)->CellType(), 0);
    // The base board gives side 0 no direction of travel; subclasses such as TestBoard override
    // it.
    EXPECT_EQ(board->GetCheckerOrientation(0), 0);

    // A set of pointers holding 64 entries shows that all 64 distinct cells appear in the list.
    std::set<const CheckersBoardCell*> listed;
    for (const auto& cell : board->CellList()) listed.insert(cell.get());
    EXPECT_EQ(listed.size(), 64u);
}

TEST(BoardData, CellAccessOffTheBoardGivesNoCell) {
    platform::ScopedVirtualClock clock;
    auto board = CheckersBoardData::create();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 8}, {-1, -1}, {100, 3}}) {
        EXPECT_FALSE(board->GetCellAtX(x, y)) << x << "," << y;
        EXPECT_EQ(board->CellAt(MakeBoardPosition(x, y)), nullptr) << x << "," << y;
    }
    EXPECT_EQ(board->CellAt(NoPosition), nullptr);
}

TEST(BoardData, CellOrderDependsOnTheSecondOfSetUp) {
    platform::ScopedVirtualClock clock;
    auto first = CheckersBoardData::create();
    // The virtual clock moves 0.4 s and then 1.0 s further. The first two boards share a whole
    // second and get the same order; the third, 1.4 s after the first, does not.
    clock->advance(0.4);  // same whole second of wall time
    auto sameSecond = CheckersBoardData::create();
    clock->advance(1.0);
    auto nextSecond = CheckersBoardData::create();
    EXPECT_EQ(order(*first), order(*sameSecond));
    EXPECT_NE(order(*first), order(*nextSecond));
}

TEST(BoardCell, AddCheckerOnlyFillsAnEmptySquareAndSetCheckerReplaces) {
    CheckersBoardCell cell(MakeBoardPosition(2, 3), 0);
    EXPECT_TRUE(cell.AcceptChecker());
    auto first = std::make_shared<Checker>(0, -1);
    auto second = std::make_shared<Checker>(1, 1);
    // AddChecker ignores null and never replaces a piece that is already there; setChecker does
    // replace it.
    cell.AddChecker(nullptr);
    EXPECT_FALSE(cell.Checker());
    cell.AddChecker(first);
    cell.AddChecker(second);
    EXPECT_EQ(cell.Checker(), first);
    cell.setChecker(second);
    EXPECT_EQ(cell.Checker(), second);
}

TEST(BoardCell, EmptySquareIgnoresRemoveAndCrowning) {
    // Removing, crowning and uncrowning on an empty square do nothing. Once a piece is added,
    // crowning and uncrowning act on the piece object itself.
    CheckersBoardCell cell(MakeBoardPosition(0, 0), 1, false);
    EXPECT_FALSE(cell.AcceptChecker());
    cell.RemoveChecker();
    cell.UpgradeChecker();
    cell.DowngradeChecker();
    EXPECT_FALSE(cell.Checker());

    auto piece = std::make_shared<Checker>(0, -1);
    cell.AddChecker(piece);
    cell.UpgradeChecker();
    EXPECT_TRUE(piece->IsQueen());
    cell.DowngradeChecker();
    EXPECT_FALSE(piece->IsQueen());
    cell.RemoveChecker();
    EXPECT_FALSE(cell.Checker());
}

TEST(BoardTypes, SidesSquaresAndPacking) {
    // Only 1 maps to 0; every other value, including 7 and -1, maps to 1.
    EXPECT_EQ(CheckerTypeExtension::GetOpponentType(0), 1);
    EXPECT_EQ(CheckerTypeExtension::GetOpponentType(1), 0);
    EXPECT_EQ(CheckerTypeExtension::GetOpponentType(7), 1);
    EXPECT_EQ(CheckerTypeExtension::GetOpponentType(-1), 1);
    EXPECT_EQ(Checker(0, -1).OpponentCheckerType(), 1);
    EXPECT_EQ(Checker(1, 1).OpponentCheckerType(), 0);
    Checker plain;
    EXPECT_EQ(plain.CheckerType(), 1);
    EXPECT_EQ(plain.CheckerOrientation(), 0);
    EXPECT_FALSE(plain.IsQueen());

    // x gives the file a to h and y=0 is rank 8, so (4,6) becomes "e2".
    EXPECT_EQ(BoardPositionToString(MakeBoardPosition(0, 0)), "a8");
    EXPECT_EQ(BoardPositionToString(MakeBoardPosition(7, 0)), "h8");
    EXPECT_EQ(BoardPositionToString(MakeBoardPosition(4, 6)), "e2");
    EXPECT_EQ(BoardPositionToString(MakeBoardPosition(7, 7)), "h1");

    // The word holds y in the upper 16 bits and x in the lower, so (3,5) packs to 0x00050003.
    // NoPosition turns into all ones and back again.
    EXPECT_EQ(BoardPositionToWord(MakeBoardPosition(3, 5)), 0x00050003u);
    EXPECT_EQ(BoardPositionToWord(NoPosition), 0xffffffffu);
    EXPECT_EQ(BoardPositionFromWord(0xffffffffu), NoPosition);
    EXPECT_EQ(BoardPositionFromWord(0x00020006u), MakeBoardPosition(6, 2));
}

}  // namespace
