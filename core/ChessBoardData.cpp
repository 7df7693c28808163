#include "core/ChessBoardData.h"

#include <array>
#include <cctype>

#include "core/CheckersGameHistory.h"
#include "core/ChessFigureMove.h"
#include "core/MoveRecord.h"
#include "platform/foundation/Log.h"

namespace {

// The four corners, in the order of the castling letters on a board that is not turned:
// K (h1), Q (a1), k (h8), q (a8). A turned board names the opposite corners.
constexpr std::array<BoardPosition, 4> kCorners = {MakeBoardPosition(7, 7), MakeBoardPosition(0, 7),
                                                   MakeBoardPosition(7, 0), MakeBoardPosition(0, 0)};
constexpr std::array<BoardPosition, 4> kTurnedCorners = {MakeBoardPosition(0, 0), MakeBoardPosition(7, 0),
                                                         MakeBoardPosition(0, 7), MakeBoardPosition(7, 7)};
constexpr const char* kCastlingLetters = "KQkq";

int cornerIndex(const std::array<BoardPosition, 4>& corners, BoardPosition p) {
    for (size_t i = 0; i < corners.size(); ++i)
        if (corners[i] == p) return static_cast<int>(i);
    return -1;
}

char swapCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

// The record's moving piece; none for the special moves, which move no piece.
const ChessFigure* movingPiece(const std::shared_ptr<CheckerMove>& move) {
    const auto* chessMove = dynamic_cast<const ChessFigureMove*>(move.get());
    return chessMove != nullptr ? chessMove->checker().get() : nullptr;
}

}  // namespace

std::shared_ptr<ChessBoardData> ChessBoardData::create() {
    auto board = std::make_shared<ChessBoardData>();
    board->InitializeData();
    board->applyFen(kChessStartFen);
    return board;
}

void ChessBoardData::InitializeCellList() {
    std::vector<CellRef> cells;
    cells.reserve(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            CellRef cell = GetCellAtX(x, y);
            if (cell && cell->AcceptChecker()) cells.push_back(std::move(cell));
        }
    setCellList(std::move(cells));
}

int ChessBoardData::GetCheckerOrientation(int side) const {
    return side == 1 ? 1 : -1;
}

void ChessBoardData::applyFen(std::string_view fen) {
    for (const CellRef& cell : CellList()) cell->RemoveChecker();

    int row = 0;
    int column = 0;
    bool outside = false;
    for (char c : fen) {
        if (c == ' ') break;
        if (c == '/') {
            ++row;
            column = 0;
        } else if (c >= '1' && c <= '8') {
            column += c - '0';
        } else if (auto figure = ChessFigure::Parse(c)) {
            if (row < 8 && column < 8) {
                figure->setCheckerOrientation(GetCheckerOrientation(figure->CheckerType()));
                if (CheckersBoardCell* cell = CellAt(MakeBoardPosition(column, row))) cell->AddChecker(figure);
            } else {
                outside = true;
            }
            ++column;
        } else {
            platform::Log("Invalid figure");
        }
    }
    if (outside) platform::Log("FEN placement reaches beyond the board; extra pieces ignored");
}

std::array<bool, 4> ChessBoardData::castlingRights(const std::shared_ptr<CheckersGameHistory>& history, bool turned,
                                                   std::shared_ptr<CheckerMove>& last) const {
    std::lock_guard lock(scanMutex_);
    CheckersGameHistory::MoveList records;
    // Go on from the last scan when this history still begins with the records it read (the
    // last of them, kept alive by the scan, is still in its place); otherwise read it all again.
    bool resume = history && scan_.history.lock() == history && scan_.turned == turned && scan_.count > 0;
    if (resume) {
        records = history->MovesFrom(scan_.count - 1);
        resume = !records.empty() && records.front() == scan_.last;
    }
    if (resume) {
        records.erase(records.begin());
    } else {
        scan_ = CastlingScan{};
        scan_.history = history;
        scan_.turned = turned;
        if (history) records = history->Moves();
    }

    // A right closes for good once its king or rook moves or the rook is taken.
    const auto& corners = turned ? kTurnedCorners : kCorners;
    auto close = [&](BoardPosition p) {
        const int i = cornerIndex(corners, p);
        if (i >= 0) scan_.open[static_cast<size_t>(i)] = false;
    };
    for (const auto& record : records) {
        const ChessFigure* piece = movingPiece(record);
        if (piece == nullptr) continue;
        if (piece->FigureType() == FigureRook) close(record->FromPos());
        if (piece->FigureType() == FigureKing) {
            const int row = record->CheckerType() == 1 ? 0 : 7;
            close(MakeBoardPosition(0, row));
            close(MakeBoardPosition(7, row));
        }
        const auto* taken = dynamic_cast<const ChessFigure*>(record->BeatChecker().get());
        if (taken != nullptr && taken->FigureType() == FigureRook) close(record->ToPos());
    }
    if (!records.empty()) {
        scan_.count += records.size();
        scan_.last = records.back();
    }
    last = scan_.last;
    return scan_.open;
}

std::string ChessBoardData::ToFenStringWithTurn(int side) const {
    const bool turned = swapped_;
    std::string fen;
    fen.reserve(96);

    // Placement, rank 8 down to rank 1 of the real chess board.
    for (int r = 0; r < 8; ++r) {
        if (r > 0) fen += '/';
        int empty = 0;
        for (int c = 0; c < 8; ++c) {
            const BoardPosition p = turned ? MakeBoardPosition(7 - c, 7 - r) : MakeBoardPosition(c, r);
            const CheckersBoardCell* cell = CellAt(p);
            const auto* figure = cell != nullptr ? dynamic_cast<const ChessFigure*>(cell->Checker().get()) : nullptr;
            // A piece without a readable kind is written as an empty square, so the text stays whole.
            const std::optional<std::string> letter = figure != nullptr ? figure->ToString() : std::nullopt;
            if (!letter) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += turned ? swapCase((*letter)[0]) : (*letter)[0];
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
    }

    // The chess colour to move is the model side, exchanged on a turned board.
    fen += ((side == 0) != turned) ? " w " : " b ";

    std::shared_ptr<CheckerMove> last;
    const std::array<bool, 4> open = castlingRights(history(), turned, last);
    bool any = false;
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i]) {
            fen += kCastlingLetters[i];
            any = true;
        }
    if (!any) fen += '-';

    // En passant: the square the last step's pawn passed over in a double step.
    fen += ' ';
    const ChessFigure* lastPiece = last ? movingPiece(last) : nullptr;
    bool passed = false;
    if (lastPiece != nullptr && lastPiece->FigureType() == FigurePawn) {
        const BoardPosition from = last->FromPos();
        const BoardPosition to = last->ToPos();
        if ((from.VerPos == 1 && to.VerPos == 3) || (from.VerPos == 6 && to.VerPos == 4)) {
            const BoardPosition passedSquare = MakeBoardPosition(from.HorPos, (from.VerPos + to.VerPos) / 2);
            fen += SquareName(turned ? TurnedSquare(passedSquare) : passedSquare);
            passed = true;
        }
    }
    if (!passed) fen += '-';

    fen += " 0 1";
    return fen;
}
