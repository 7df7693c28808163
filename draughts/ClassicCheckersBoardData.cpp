/*
 * Builds the 8x8 board's cells and pieces, reads and writes the 64-character board text, and
 * copies a board into a separate one. Text index i stands for column i % 8 and row i / 8. That is
 * the same order as the cell table's y * 8 + x, so SaveToString and createWithDataString agree
 * square for square.
 */
#include "draughts/ClassicCheckersBoardData.h"

#include <vector>

#include "platform/foundation/Log.h"

namespace {
constexpr size_t kBoardTextLength = 64;

// Any other character, '.' included, reads as an empty square.
bool isPieceLetter(char c) { return c == 'b' || c == 'B' || c == 'w' || c == 'W'; }
}  // namespace

std::shared_ptr<ClassicCheckersBoardData> ClassicCheckersBoardData::create() {
    auto board = std::make_shared<ClassicCheckersBoardData>();
    board->InitializeData();
    return board;
}

std::shared_ptr<ClassicCheckersBoardData> ClassicCheckersBoardData::createWithDataString(std::string_view text) {
    if (text.size() != kBoardTextLength) {
        platform::Log("Draughts board text of the wrong length");
        return nullptr;
    }
    // The whole text is checked before a board is built, so a bad text creates nothing. Example:
    // index 9 is column 1, row 1, with 1 + 1 even, a light square, so a piece letter there is
    // refused.
    for (size_t i = 0; i < kBoardTextLength; ++i) {
        if (isPieceLetter(text[i]) && !IsDarkSquare(static_cast<int>(i % 8), static_cast<int>(i / 8))) {
            platform::Log("Draughts board text with a piece on a light square");
            return nullptr;
        }
    }
    // Starts from the standard set-up and its cell list, then overwrites every square from the
    // text.
    auto board = create();
    for (size_t i = 0; i < kBoardTextLength; ++i) {
        const char c = text[i];
        const auto cell = board->GetCellAtX(static_cast<int>(i % 8), static_cast<int>(i / 8));
        if (!isPieceLetter(c)) {
            cell->RemoveChecker();
            continue;
        }
        const int side = (c == 'b' || c == 'B') ? CheckerTypeBlack : CheckerTypeWhite;
        auto piece = std::make_shared<Checker>(side, board->GetCheckerOrientation(side));
        // Capitals are kings of the same side as their lowercase letter.
        piece->setIsQueen(c == 'B' || c == 'W');
        cell->setChecker(std::move(piece));
    }
    return board;
}

std::shared_ptr<ClassicCheckersBoardData> ClassicCheckersBoardData::copy() const {
    // Built square by square rather than set up: setting a board up shuffles its cell list, which
    // reseeds the process-wide generator that the evaluation's random terms draw from.
    auto board = std::make_shared<ClassicCheckersBoardData>();
    std::vector<CellRef> table;
    table.reserve(Table().size());
    for (const auto& cell : Table()) {
        // A null entry stays null at the same index, so every cell keeps its index.
        if (!cell) {
            table.push_back(nullptr);
            continue;
        }
        auto twin = std::make_shared<CheckersBoardCell>(cell->Position(), cell->CellType(), cell->AcceptChecker());
        // Each piece is copied with Checker's copy constructor, so making moves on the copy leaves
        // this board's pieces untouched.
        if (const auto& piece = cell->Checker()) twin->setChecker(std::make_shared<Checker>(*piece));
        table.push_back(std::move(twin));
    }
    board->setTable(std::move(table));
    std::vector<CellRef> order;
    order.reserve(CellList().size());
    for (const auto& cell : CellList())
        order.push_back(board->GetCellAtX(cell->Position().HorPos, cell->Position().VerPos));
    board->setCellList(std::move(order));
    return board;
}

void ClassicCheckersBoardData::InitializeData() {
    std::vector<CellRef> table(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool dark = IsDarkSquare(x, y);
            // Dark squares get cell type 0 and accept pieces; light squares get type 1 and refuse
            // them.
            auto cell = std::make_shared<CheckersBoardCell>(MakeBoardPosition(x, y), dark ? 0 : 1, dark);
            // Each row has four dark squares, so three rows make 12 men a side, and rows 3 and 4
            // stay empty.
            if (dark && (y <= 2 || y >= 5)) {
                const int side = y <= 2 ? CheckerTypeBlack : CheckerTypeWhite;
                cell->setChecker(std::make_shared<Checker>(side, GetCheckerOrientation(side)));
            }
            table[y * 8 + x] = std::move(cell);
        }
    }
    setTable(std::move(table));
    InitializeCellList();
}

int ClassicCheckersBoardData::GetCheckerOrientation(int side) const { return side == CheckerTypeBlack ? 1 : -1; }

std::string ClassicCheckersBoardData::SaveToString() const {
    std::string text(kBoardTextLength, '.');
    for (size_t i = 0; i < kBoardTextLength; ++i) {
        const auto& cell = Table()[i];
        const auto& piece = cell ? cell->Checker() : nullptr;
        if (!piece) continue;
        const char letter = piece->CheckerType() == CheckerTypeBlack ? 'b' : 'w';
        // Kings are written in uppercase: 'b' becomes 'B'. Any piece that is not CheckerTypeBlack
        // is written as 'w'.
        text[i] = piece->IsQueen() ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    return text;
}
