#pragma once
// Small value types and integer constants shared by the board-game framework, the chess model,
// the draughts variant and the game screen. The constants are stored and sent as numbers.
#include <cstdint>
#include <string>

// A square: column 0..7 (files a..h), row 0..7 (row 0 is the top row, rank 8). (-1, -1) is no square.
struct BoardPosition {
    int16_t HorPos = 0;
    int16_t VerPos = 0;

    friend constexpr bool operator==(BoardPosition, BoardPosition) = default;
};

inline constexpr BoardPosition NoPosition{-1, -1};

constexpr BoardPosition MakeBoardPosition(int x, int y) {
    return BoardPosition{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

constexpr bool IsOnBoard(BoardPosition p) {
    return p.HorPos >= 0 && p.HorPos < 8 && p.VerPos >= 0 && p.VerPos < 8;
}

// The packed 32-bit form: HorPos in the low half, VerPos in the high half.
constexpr uint32_t BoardPositionToWord(BoardPosition p) {
    return static_cast<uint32_t>(static_cast<uint16_t>(p.HorPos)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(p.VerPos)) << 16);
}
constexpr BoardPosition BoardPositionFromWord(uint32_t w) {
    return BoardPosition{static_cast<int16_t>(static_cast<uint16_t>(w & 0xffff)),
                         static_cast<int16_t>(static_cast<uint16_t>(w >> 16))};
}

// File letter then rank digit, in the model's own frame: (0, 0) is "a8", (4, 6) is "e2"
// (SquareName in core/MoveRecord.h, which reads and writes every text of a history).
std::string BoardPositionToString(BoardPosition p);

// The direction of one step: each component -1, 0 or +1; (0, 0) is no direction.
struct CheckerMoveOrientation {
    int16_t HorOrientation = 0;
    int16_t VerOrientation = 0;

    friend constexpr bool operator==(CheckerMoveOrientation, CheckerMoveOrientation) = default;
};

// Side of a piece or a record. Side 0 is the player at the bottom of the screen.
inline constexpr int CheckerTypeWhite = 0;
inline constexpr int CheckerTypeBlack = 1;

struct CheckerTypeExtension {
    // 0 for 1, and 1 for any other value.
    static int GetOpponentType(int side) { return side == 1 ? 0 : 1; }
};

// Kind of a record; the character is its tag in the move string (see core/MoveRecord.h).
inline constexpr int MoveTypeMove = 0;       // ">"
inline constexpr int MoveTypeCapture = 1;    // "x"
inline constexpr int MoveTypeSkip = 2;       // "-"
inline constexpr int MoveTypeSurrender = 3;  // "."
inline constexpr int MoveTypeDraw = 4;       // "="

// Judge status (2 is never used) and result (the winner's side, a draw, or undecided).
inline constexpr int StatusNotStarted = 0;
inline constexpr int StatusPlaying = 1;
inline constexpr int StatusOver = 3;

inline constexpr int ResultWhiteWon = 0;
inline constexpr int ResultBlackWon = 1;
inline constexpr int ResultDraw = 2;
inline constexpr int ResultNone = 3;

inline constexpr int GameModeComputer = 1;
inline constexpr int GameModeTwoPlayers = 2;
inline constexpr int GameModeRemote = 3;

// Kind of a chess piece.
inline constexpr int FigureKing = 1;
inline constexpr int FigureQueen = 2;
inline constexpr int FigurePawn = 3;
inline constexpr int FigureRook = 4;
inline constexpr int FigureBishop = 5;
inline constexpr int FigureKnight = 6;
