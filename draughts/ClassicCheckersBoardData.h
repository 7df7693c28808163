#pragma once
// The Russian draughts board: pieces stand on the dark squares (column + row odd) only, side 1 sets
// up on rows 0-2 travelling down, side 0 on rows 5-7 travelling up. A position can be written as a
// 64-character text, one character per square row by row from the top left: "b"/"B" a man/king of
// side 1, "w"/"W" of side 0, "." an empty square.
#include <memory>
#include <string>
#include <string_view>

#include "core/CheckersBoardData.h"

class ClassicCheckersBoardData : public CheckersBoardData {
public:
    ClassicCheckersBoardData() = default;

    // The standard set-up: 12 men a side, shuffled cell list of the 32 dark squares.
    static std::shared_ptr<ClassicCheckersBoardData> create();
    // The position of a board text; none for a text that is not 64 characters long or that puts a
    // piece on a light square (such a piece could never move nor be counted, only block).
    static std::shared_ptr<ClassicCheckersBoardData> createWithDataString(std::string_view text);

    // Makes the 64 cells (only dark ones accept pieces), places the standard set-up, then the cell list.
    void InitializeData() override;
    // +1 (towards row 7) for side 1, -1 for any other side.
    int GetCheckerOrientation(int side) const override;
    // The board text that createWithDataString reads back.
    std::string SaveToString() const;
    // A board of its own with the same position (new piece objects) and the same cell order, so
    // a search over it visits the squares as one over this board would. No history.
    std::shared_ptr<ClassicCheckersBoardData> copy() const;

    static constexpr bool IsDarkSquare(int x, int y) { return (x + y) % 2 == 1; }
};
