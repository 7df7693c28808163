/*
 * Builds the 8 by 8 grid of cells, keeps an owning vector and a raw [row][column] index in step,
 * and fills the shuffled list of cells in play. create() constructs the object first and then
 * calls the virtual InitializeData, so a subclass's override takes effect, which a call from the
 * constructor would not. Only the history pointer is guarded by a mutex here.
 */
#include "core/CheckersBoardData.h"

#include <cstdint>

#include "core/CheckersGameHistory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"

// Table_ starts with 64 empty entries and TableArray_ holds null pointers, so CellAt gives null
// until setTable runs.
CheckersBoardData::CheckersBoardData() : Table_(64) {}

CheckersBoardData::~CheckersBoardData() = default;

std::shared_ptr<CheckersBoardData> CheckersBoardData::create() {
    auto board = std::make_shared<CheckersBoardData>();
    board->InitializeData();
    return board;
}

void CheckersBoardData::InitializeData() {
    std::vector<CellRef> table(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Cell (0, 0) gets type 1 and cell (1, 0) gets type 0, alternating like a chequered
            // board.
            table[y * 8 + x] = std::make_shared<CheckersBoardCell>(MakeBoardPosition(x, y), (x + y) % 2 == 0 ? 1 : 0, true);
        }
    }
    // setTable must run before InitializeCellList, which reads Table_.
    setTable(std::move(table));
    InitializeCellList();
}

void CheckersBoardData::InitializeCellList() {
    CellList_.clear();
    for (const auto& cell : Table_) {
        if (cell && cell->AcceptChecker()) CellList_.push_back(cell);
    }
    RanomizeCells();
}

void CheckersBoardData::RanomizeCells() {
    // The seed is the wall time in whole seconds, so two shuffles seeded within the same second
    // start from the same seed.
    platform::Random::seed(static_cast<uint32_t>(static_cast<int64_t>(platform::Clock::current()->wallTime())));
    std::vector<CellRef> shuffled;
    shuffled.reserve(CellList_.size());
    while (!CellList_.empty()) {
        // Each pass picks one remaining cell at random and removes it, so every cell appears
        // exactly once; an empty list skips the loop.
        const size_t index = static_cast<size_t>(platform::Random::next()) % CellList_.size();
        shuffled.push_back(CellList_[index]);
        CellList_.erase(CellList_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    CellList_ = std::move(shuffled);
}

void CheckersBoardData::setTable(std::vector<CellRef> table) {
    // A shorter vector is padded with empty entries and a longer one is cut to 64, so the indices
    // 0 to 63 below stay in range; padded entries become null pointers in TableArray_.
    table.resize(64);
    Table_ = std::move(table);
    // Entry i goes to row i / 8 and column i % 8; for example, i = 19 becomes row 2, column 3,
    // which matches y * 8 + x.
    for (int i = 0; i < 64; ++i) TableArray_[i / 8][i % 8] = Table_[i].get();
}

CheckersBoardData::CellRef CheckersBoardData::GetCellAtX(int x, int y) const {
    if (x < 0 || x > 7 || y < 0 || y > 7) return nullptr;
    return Table_[y * 8 + x];
}

CheckersBoardCell* CheckersBoardData::CellAt(BoardPosition p) const {
    if (!IsOnBoard(p)) return nullptr;
    // TableArray_ holds raw pointers into Table_, which stay valid only while those cells remain
    // in Table_.
    return TableArray_[p.VerPos][p.HorPos];
}

int CheckersBoardData::GetCheckerOrientation(int side) const {
    (void)side;
    return 0;
}

std::shared_ptr<CheckersGameHistory> CheckersBoardData::history() const {
    std::lock_guard lock(historyMutex_);
    return history_;
}

void CheckersBoardData::setHistory(std::shared_ptr<CheckersGameHistory> history) {
    std::lock_guard lock(historyMutex_);
    history_ = std::move(history);
}
