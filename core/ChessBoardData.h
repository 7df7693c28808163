#pragma once
// The chess board: sets itself up from the placement field of a FEN text and writes its position,
// with castling rights and the en-passant square rebuilt from the game's history, as the FEN text
// the engine reads. A turned board (`swapped`) keeps side 0 at the bottom playing black; its FEN
// text turns the board back and exchanges the letter cases.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/CheckersBoardData.h"

class CheckerMove;

inline constexpr const char* kChessStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr const char* kChessTurnedStartFen = "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR b KQkq - 0 1";

class ChessBoardData : public CheckersBoardData {
public:
    ChessBoardData() = default;

    // A set-up board (64 cells, row-by-row cell list) with the standard start.
    static std::shared_ptr<ChessBoardData> create();

    // Row by row, never shuffled.
    void InitializeCellList() override;
    // +1 for side 1, -1 for any other side.
    int GetCheckerOrientation(int side) const override;

    // Empties the board and places the pieces of the placement field (the first word), read in the
    // model's own frame. Unknown letters and squares beyond eight files or ranks are logged and skipped.
    void applyFen(std::string_view fen);
    // The FEN text of the position with `side` (a model side) to move.
    std::string ToFenStringWithTurn(int side) const;

    // Set by the chess judge as it begins the game, under its lock, before any player is told to
    // move; never changed afterwards.
    bool swapped() const { return swapped_; }
    void setSwapped(bool swapped) { swapped_ = swapped; }

private:
    // The castling rights left after the history's records, each letter of "KQkq" open or closed.
    std::array<bool, 4> castlingRights(const std::shared_ptr<CheckersGameHistory>& history, bool turned,
                                       std::shared_ptr<CheckerMove>& last) const;

    bool swapped_ = false;

    // The rights found after the first `count` records of `history`, the last of them `last`:
    // every query of a long game reads only the records added since the one before, so
    // replaying a stored history costs time in proportion to its length.
    struct CastlingScan {
        std::weak_ptr<CheckersGameHistory> history;
        size_t count = 0;
        std::shared_ptr<CheckerMove> last;
        bool turned = false;
        std::array<bool, 4> open = {true, true, true, true};
    };
    mutable std::mutex scanMutex_;
    mutable CastlingScan scan_;
};
