#pragma once
// The board: 64 cells, the cells in play in the order move generators visit them, and the game's
// history. It has no rules of its own. Make boards with create() (or a subclass's create()), which
// runs the overridable set-up after construction.
//
// Threads: the squares follow the rule written in CheckersBoardCell.h (a game's board changes only
// under its judge's lock and is read through CheckersGameJudge::withBoard outside the judge).
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "core/BoardTypes.h"
#include "core/CheckersBoardCell.h"

class CheckersGameHistory;

class CheckersBoardData : public std::enable_shared_from_this<CheckersBoardData> {
public:
    using CellRef = std::shared_ptr<CheckersBoardCell>;

    // An empty board: no cells yet, an empty cell list. Call InitializeData() before use.
    CheckersBoardData();
    virtual ~CheckersBoardData();
    CheckersBoardData(const CheckersBoardData&) = delete;
    CheckersBoardData& operator=(const CheckersBoardData&) = delete;

    // A set-up base board (64 cells in play, shuffled cell list).
    static std::shared_ptr<CheckersBoardData> create();

    // Makes the 64 cells, then InitializeCellList().
    virtual void InitializeData();
    // Collects the cells in play row by row; the base version then shuffles them.
    virtual void InitializeCellList();
    // Puts CellList in random order (generator seeded from the time in whole seconds).
    void RanomizeCells();

    // The cell at column x, row y; none off the board.
    CellRef GetCellAtX(int x, int y) const;
    // The grid access of the rules and records: none off the board.
    CheckersBoardCell* CellAt(BoardPosition p) const;

    // Row direction in which pieces of a side travel; the base has none (0).
    virtual int GetCheckerOrientation(int side) const;

    // Entry y * 8 + x is the cell (x, y); empty entries until the cells are made.
    const std::vector<CellRef>& Table() const { return Table_; }
    void setTable(std::vector<CellRef> table);
    std::vector<CellRef>& CellList() { return CellList_; }
    const std::vector<CellRef>& CellList() const { return CellList_; }
    void setCellList(std::vector<CellRef> cells) { CellList_ = std::move(cells); }

    // The game's history; the judge sets it when a game begins.
    std::shared_ptr<CheckersGameHistory> history() const;
    void setHistory(std::shared_ptr<CheckersGameHistory> history);

private:
    std::vector<CellRef> Table_;
    std::array<std::array<CheckersBoardCell*, 8>, 8> TableArray_{};  // [row][column], non-owning
    std::vector<CellRef> CellList_;
    mutable std::mutex historyMutex_;
    std::shared_ptr<CheckersGameHistory> history_;
};
