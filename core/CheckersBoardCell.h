#pragma once
// One square of the board; it owns the piece standing on it.
//
// Threads: a square has no lock of its own. The board of a game belongs to its judge: what stands
// on its squares, and a piece's kind or crown, change only inside judge operations, under the
// judge's lock (the chess judge setting the board up for a new game included). The rules, which
// the judge calls with that lock held, read them directly; everyone else reads them only under
// the lock, through CheckersGameJudge::withBoard, the judge's delegates included, since the judge
// calls them without it. What never changes once a board is set up may be read without the lock:
// the cells themselves, their positions and whether they take a piece, and a piece's side and
// direction. A board no judge holds (a test's, a search's own) belongs to the one thread that
// made it.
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
