#pragma once
// The chess board: sets itself up from the placement field of a FEN text and writes its position,
// with castling rights and the en-passant square rebuilt from the game's history, as the FEN text
// the engine reads. A turned board (`swapped`) keeps side 0 at the bottom playing black; its FEN
// text turns the board back and exchanges the letter cases.
#include <memory>
#include <string>
#include <string_view>

#include "core/CheckersBoardData.h"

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

    bool swapped() const { return swapped_; }
    void setSwapped(bool swapped) { swapped_ = swapped; }

private:
    bool swapped_ = false;
};
