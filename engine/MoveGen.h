#pragma once
// Ordered move generators, legality, check tests, repetition and SAN text. Lists are
// caller-owned arrays with room for MAX_MOVES words.
#include <cstdint>

#include "engine/EnginePosition.h"

// Captures by the side to move onto `target` (promotions: queen, knight, rook, bishop).
int gen_captures_to(const EnginePosition* pos, int target, EngineMove* list);
int gen_ep_captures(const EnginePosition* pos, EngineMove* list);
// Non-captures of the mover's piece on `square` (castling words for a king, untested).
int gen_piece_moves(const EnginePosition* pos, int square, EngineMove* list);

bool castle_legal(const EnginePosition* pos, EngineMove move);
// Captures victim by victim, then quiet moves piece by piece, then en-passant captures.
int generate_pseudo_moves(const EnginePosition* pos, EngineMove* list);
// With a list: the legal moves, in generation order, and their count. With nullptr: 1 as soon
// as one legal move exists, else 0. The position is restored before returning.
int generate_legal_moves(EnginePosition* pos, EngineMove* list);

// True when the mover's king is not attacked after the (pseudo-legal) move.
bool move_is_legal(EnginePosition* pos, EngineMove move);
// True when a stored move (hash, killer, counter) can be played here as a pseudo-legal move.
bool move_is_pseudo_legal(const EnginePosition* pos, EngineMove move);
bool move_gives_check(const EnginePosition* pos, EngineMove move);
// 0 before any move; 3 past a fifty-move count of 99; else matches of the current key among the
// last fifty-count positions (1 at the first match unless count_all is set).
int repetition_count(const EnginePosition* pos, bool count_all);

// Leaf nodes of the legal move tree `depth` plies deep (move generator check and benchmark).
uint64_t perft(EnginePosition* pos, int depth);

// The move in SAN. The text lives in a per-thread buffer that the next call overwrites.
const char* format_san(EnginePosition* pos, EngineMove move);
// The legal move that SAN text names, or 0.
EngineMove parse_san_move(EnginePosition* pos, const char* text);
