#pragma once
// One square of the board; it owns the piece standing on it.
//
// Threads: a square has no lock of its own. The board of a game belongs to its judge: its squares
// and pieces change only inside judge operations, under the judge's lock, and whoever reads them
// outside one does so through CheckersGameJudge::withBoard. A board no judge holds (a test's, a
// search's own) belongs to the one thread that made it.
#include <memory>

#include "core/BoardTypes.h"
#include "core/Checker.h"

class CheckersBoardCell {
public:
    // cellType: 1 when column + row is even, else 0 (kept, never read).
    CheckersBoardCell(BoardPosition position, int cellType, bool acceptChecker = true)
        : AcceptChecker_(acceptChecker), CellType_(cellType), Position_(position) {}

    // Puts the piece down only on an empty square and only when there is a piece; else nothing
    // changes (the rules rely on this when putting a piece back on a taken square).
    void AddChecker(const std::shared_ptr<::Checker>& checker);
    void RemoveChecker() { Checker_.reset(); }
    void UpgradeChecker();
    void DowngradeChecker();

    const std::shared_ptr<::Checker>& Checker() const { return Checker_; }
    // Replaces whatever stands here, without any test.
    void setChecker(std::shared_ptr<::Checker> checker) { Checker_ = std::move(checker); }

    bool AcceptChecker() const { return AcceptChecker_; }
    void setAcceptChecker(bool accept) { AcceptChecker_ = accept; }
    int CellType() const { return CellType_; }
    void setCellType(int type) { CellType_ = type; }
    BoardPosition Position() const { return Position_; }
    void setPosition(BoardPosition position) { Position_ = position; }

private:
    std::shared_ptr<::Checker> Checker_;
    bool AcceptChecker_;
    int CellType_;
    BoardPosition Position_;
};
