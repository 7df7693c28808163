#pragma once
// The engine's position record: piece sets, board, incremental attack maps, material, keys and
// a stack of undo records, all kept in step by make_move / unmake_move.
#include <cstdint>

#include "engine/EngineTypes.h"

struct UndoRecord {
    EngineMove move;      // the move made from the position this record belongs to
    int captured;         // board code of the piece taken (for en passant the pawn)
    int castling_rights;  // before the move
    int ep_square;        // before the move
    int fifty_count;      // count of the position this record belongs to (see make_move)
    uint64_t hash_key;    // before the move
    uint64_t pawn_hash_key;
};

struct EnginePosition {
    SquareSet attacks_from[64];  // squares attacked by the piece on each square
    SquareSet attacks_to[64];    // squares whose pieces attack each square (both sides)
    SquareSet pieces[2][7];      // [side][0] all pieces of the side, [side][kind] by kind
    SquareSet sliders;           // bishops, rooks and queens of both sides
    int8_t board[64];            // +kind white, -kind black, 0 empty
    int ply_count;               // moves (null moves included) made since set-up
    int castling_rights;         // CASTLE_* bits
    int ep_square;               // square passed over by a double step, 0 for none
    int side_to_move;
    uint64_t hash_key;
    uint64_t pawn_hash_key;
    int material[2];             // per side, pawns included (material_values)
    int non_pawn_material[2];
    UndoRecord* undo_stack;      // UNDO_STACK_SIZE records owned by the position
    UndoRecord* undo_top;        // the record the next move fills
    int king_square[2];
    int kind_mask[2];            // bit kind-1 set while the side has a piece of that kind (1-5)
};

inline SquareSet occupied_squares(const EnginePosition* pos) {
    return pos->pieces[WHITE][0] | pos->pieces[BLACK][0];
}

// Plays a generated (or move_is_pseudo_legal-checked) move; nothing is verified.
void make_move(EnginePosition* pos, EngineMove move);
// Takes back the move last made; `move` must be the word passed to make_move.
void unmake_move(EnginePosition* pos, EngineMove move);
// Passes the turn. unmake_null_move restores side, undo top, ply count, en-passant square,
// castling rights and keys from the record.
void make_null_move(EnginePosition* pos);
void unmake_null_move(EnginePosition* pos);

// Recomputes everything from board, the two per-side occupancy sets (pieces[side][0]), side to
// move, castling rights and en-passant square.
void rebuild_position(EnginePosition* pos);

// Where the position disagrees with itself, or nullptr when it does not: "board" when board and
// occupancy sets (pieces[side][0]) tell different stories, else the first part of the incremental
// state ("attack maps", "piece sets", "sliders", "hash key", "pawn hash key", "material",
// "non-pawn material", "kind mask", "king square") that differs from what rebuild_position makes
// of them. Debug builds check it after every make and unmake (it costs a rebuild; release builds
// skip it).
const char* position_inconsistency(const EnginePosition* pos);
inline bool position_is_consistent(const EnginePosition* pos) { return position_inconsistency(pos) == nullptr; }

// True when a piece of the other side attacks the king of `side`.
bool side_in_check(const EnginePosition* pos, int side);

// Attack-map primitives.
void remove_attacks(EnginePosition* pos, int square);
void add_attacks(EnginePosition* pos, int kind, int side, int square);
// `square` became empty: sliders attacking it now reach beyond it, up to the next piece.
void extend_rays(EnginePosition* pos, int square);
// `square` became occupied: the squares beyond it are taken away from those sliders again.
void cut_rays(EnginePosition* pos, int square);
// Squares a piece of this kind and side on `square` attacks with the given occupancy.
SquareSet piece_attacks(int kind, int side, int square, SquareSet occupied);
