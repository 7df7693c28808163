#pragma once
// FEN text (with optional EPD operations) to position records, and their lifecycle.
#include "engine/EnginePosition.h"

// Moves of the EPD operations "bm" and "am", each list closed with 0. Owned by the caller so
// that reading a text writes no process-wide state.
struct EpdMoves {
    EngineMove best_moves[256];
    EngineMove avoid_moves[256];
};

// Reads `fen` into `pos` (whose undo stack is set up). Returns false, with a log line, for a
// text the game never writes that cannot be read safely (no king or two kings of a side, more
// than 16 pieces of a side, pawns on rank 1 or 8, more than eight squares in a rank or ranks,
// squares off the board); the position is then empty. Castling rights whose king and rook are
// not at home and an en-passant square nobody can have passed are dropped.
bool parse_fen(EnginePosition* pos, const char* fen, EpdMoves* epd = nullptr);

// A new record read from `fen`. A rejected text gives an empty board (no moves, no check) and
// *accepted = false. Ends the process with status 1 when memory runs out.
EnginePosition* position_from_fen(const char* fen, EpdMoves* epd = nullptr, bool* accepted = nullptr);
EnginePosition* position_copy(const EnginePosition* pos);
void position_free(EnginePosition* pos);
