#pragma once
// The text of a game's history, read and written in this one place. A record is eight characters:
// side letter ("W" side 0, "B" side 1), "[", from square, tag, to square, "]" ("W[e2>e4]"). The tag
// is the record's kind (">" step, "x" capture, "-" skip, "." surrender, "=" draw) or, for a pawn's
// promotion, the new kind's lower-case letter in its place. Skip, surrender and draw records move
// no piece; their squares only fill the places. A history is its records joined by single spaces.
//
// Squares are written in the model's own frame: (0, 0) is "a8", (4, 6) is "e2".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BoardTypes.h"

// The square's file letter then rank digit. Not checked: a square off the board writes the
// characters its numbers give ((-1, -1) is "`9").
std::string SquareName(BoardPosition square);
// The square a file letter and rank digit name, or nothing when either is off the board.
std::optional<BoardPosition> ParseSquare(char file, char rank);
// The square seen from the other side of the board (turned by 180 degrees): a1 is h8, e2 is d7.
constexpr BoardPosition TurnedSquare(BoardPosition square) {
    return MakeBoardPosition(7 - square.HorPos, 7 - square.VerPos);
}

struct MoveRecord {
    static constexpr size_t kLength = 8;

    int side = CheckerTypeWhite;
    BoardPosition from{};
    BoardPosition to{};
    int type = MoveTypeMove;  // MoveType...; a promotion reads as a step (its tag is the letter)
    int promotion = 0;        // the kind a promoted pawn becomes; 0 for none

    // How much of a text a reading checks.
    enum class Check {
        // Every character: side letter, brackets, a known tag or promotion letter, both squares.
        // Text from another device is read this way.
        Every,
        // Only the length and the two squares; any side letter but "B" is side 0 and an unknown
        // tag a plain step. The game's own stored history has always been read this way, so a
        // record this system once wrote stays readable.
        Squares,
    };

    // The record a text holds, or nothing when the text is not one.
    static std::optional<MoveRecord> parse(std::string_view text, Check check = Check::Every);
    // The 8-character text; `parse(toString())` gives the record back, except that a promotion
    // is read as a step whether it captured or not.
    std::string toString() const;

    // The same record seen from the other device: side swapped, both squares turned.
    MoveRecord turned() const;
    // A skip, surrender or draw record.
    bool isSpecial() const;
    // Whether two records of one frame stand for the same play. Special records carry no squares
    // of their own, so only their kind counts.
    bool samePlay(const MoveRecord& other) const;

    friend bool operator==(const MoveRecord&, const MoveRecord&) = default;

    // Tag of a record kind: ">", "x", "-", ".", "=", and " " for any other value.
    static char tagFor(int type);
    // Lower-case promotion letter of a kind: q, r, b, n, and p for anything else.
    static char promotionLetter(int figureType);
    // The kind a promotion letter names, or 0 for a character that is none.
    static int promotionFor(char letter);
};

// The texts between single spaces of a history (none for the empty text). Each part still has to
// be read: a doubled space gives an empty part, which is no record.
std::vector<std::string_view> SplitHistory(std::string_view history);
