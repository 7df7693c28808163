/*
 * Keeps a chess position's derived state in step as moves are made and unmade: piece codes,
 * per-side piece sets, the slider set, attack maps both ways, material, kind masks, king squares
 * and the hash keys. attacks_from[s] holds what the piece on s attacks, and attacks_to[s] holds
 * the squares of pieces attacking s. A move drops the mover's attacks, opens or closes slider rays
 * through the squares that empty or fill, then adds the new attacks. make_move fills the top
 * UndoRecord and unmake_move pops it, so moves must be unmade in reverse order. rebuild_position
 * recomputes everything from scratch, and position_inconsistency compares against it inside the
 * asserts.
 */
#include "engine/EnginePosition.h"

#include <cassert>
#include <cstring>

#include "engine/HashTables.h"
#include "engine/Tables.h"

namespace {

// Relies on bishop, rook and queen being consecutive kinds.
constexpr bool is_slider(int kind) { return kind >= BISHOP && kind <= QUEEN; }

// White codes are positive and black ones negative; 0 marks an empty square.
constexpr int8_t piece_code(int side, int kind) { return int8_t(side == WHITE ? kind : -kind); }

inline int code_kind(int code) { return code < 0 ? -code : code; }

// Board, piece sets and sliders only; attack maps, material and keys are the caller's.
inline void put_piece(EnginePosition* pos, int side, int kind, int square) {
    SquareSet bit = square_bit(square);
    pos->board[square] = piece_code(side, kind);
    pos->pieces[side][0] |= bit;
    pos->pieces[side][kind] |= bit;
    if (is_slider(kind)) pos->sliders |= bit;
}

// The slider bit is cleared whatever the kind, as no other piece can share the square.
inline void take_piece(EnginePosition* pos, int side, int kind, int square) {
    SquareSet clear = ~square_bit(square);
    pos->board[square] = 0;
    pos->pieces[side][0] &= clear;
    pos->pieces[side][kind] &= clear;
    pos->sliders &= clear;
}

// XOR, so the same call puts a piece into the key or takes it out; pawns also go into the pawn
// key.
inline void toggle_keys(EnginePosition* pos, int side, int kind, int square) {
    uint64_t key = zobrist_piece_keys[side][kind][square];
    pos->hash_key ^= key;
    if (kind == PAWN) pos->pawn_hash_key ^= key;
}

// Call after take_piece: the kind bit (bit kind - 1) clears only once the side has no piece of
// that kind left. Kings have no bit.
inline void lose_material(EnginePosition* pos, int side, int kind) {
    pos->material[side] -= material_values[kind];
    if (kind != PAWN) pos->non_pawn_material[side] -= material_values[kind];
    if (!pos->pieces[side][kind] && kind != KING) pos->kind_mask[side] &= ~(1 << (kind - 1));
}

inline void gain_material(EnginePosition* pos, int side, int kind) {
    pos->material[side] += material_values[kind];
    if (kind != PAWN) pos->non_pawn_material[side] += material_values[kind];
    if (kind != KING) pos->kind_mask[side] |= 1 << (kind - 1);
}

// The part of the position an undo record keeps from before its move, and its return.
inline void save_state(const EnginePosition* pos, UndoRecord* record) {
    // fifty_count is not saved: make_move writes the new count into the next record, so popping
    // the stack brings the old count back untouched.
    record->castling_rights = pos->castling_rights;
    record->ep_square = pos->ep_square;
    record->hash_key = pos->hash_key;
    record->pawn_hash_key = pos->pawn_hash_key;
}

inline void restore_state(EnginePosition* pos, const UndoRecord* record) {
    pos->castling_rights = record->castling_rights;
    pos->ep_square = record->ep_square;
    pos->hash_key = record->hash_key;
    pos->pawn_hash_key = record->pawn_hash_key;
}

// Rights lost when a piece leaves or is taken on a corner square.
inline int corner_rights(int square) {
    switch (square) {
    case H1: return CASTLE_WHITE_KING;
    case A1: return CASTLE_WHITE_QUEEN;
    case H8: return CASTLE_BLACK_KING;
    case A8: return CASTLE_BLACK_QUEEN;
    default: return 0;
    }
}

// Castling (Do) and its undo: king and rook leave their squares and stand on the others'. All
// four squares lie on the back rank between the king and the corner; the corner ends every line
// through it and the squares the two land on were shut in by them, so only the lines through the
// king's square open (castling) or close (undo). Castling also swaps the keys; the undo takes them
// back from the record.
template <bool Do>
void do_castling(EnginePosition* pos, int us, EngineMove move) {
    const int from = move_from(move), to = move_to(move);
    const bool king_side = move & MOVE_CASTLE_KING;
    const int rook_from = king_side ? from + 3 : from - 4;
    const int rook_to = king_side ? from + 1 : from - 1;
    // For the undo the roles swap: the king leaves `to` for `from` and the rook leaves rook_to for
    // rook_from.
    const int king_leaves = Do ? from : to, king_lands = Do ? to : from;
    const int rook_leaves = Do ? rook_from : rook_to, rook_lands = Do ? rook_to : rook_from;
    // Attacks go before the pieces are taken, while attacks_from still holds their maps.
    remove_attacks(pos, king_leaves);
    remove_attacks(pos, rook_leaves);
    take_piece(pos, us, KING, king_leaves);
    take_piece(pos, us, ROOK, rook_leaves);
    put_piece(pos, us, KING, king_lands);
    put_piece(pos, us, ROOK, rook_lands);
    if (Do)
        extend_rays(pos, from);
    else
        cut_rays(pos, from);
    // Attacks are added only after both pieces stand, so they see the final occupancy.
    add_attacks(pos, KING, us, king_lands);
    add_attacks(pos, ROOK, us, rook_lands);
    pos->king_square[us] = king_lands;
    if (Do) {
        toggle_keys(pos, us, KING, from);
        toggle_keys(pos, us, KING, to);
        toggle_keys(pos, us, ROOK, rook_from);
        toggle_keys(pos, us, ROOK, rook_to);
    }
}

}  // namespace

// Pawn, knight and king use fixed masks; sliders depend on `occupied`; any other kind attacks
// nothing.
SquareSet piece_attacks(int kind, int side, int square, SquareSet occupied) {
    switch (kind) {
    case PAWN: return pawn_attack_masks[side][square];
    case KNIGHT: return knight_attack_masks[square];
    case BISHOP: return bishop_attacks(square, occupied);
    case ROOK: return rook_attacks(square, occupied);
    case QUEEN: return queen_attacks(square, occupied);
    case KING: return king_attack_masks[square];
    default: return 0;
    }
}

// Marks this square in attacks_to of each square it attacks. Other pieces must already stand where
// they will be, as slider maps stop at them.
void add_attacks(EnginePosition* pos, int kind, int side, int square) {
    SquareSet attacks = piece_attacks(kind, side, square, occupied_squares(pos));
    pos->attacks_from[square] = attacks;
    SquareSet bit = square_bit(square);
    for (; attacks; attacks &= attacks - 1) pos->attacks_to[any_square(attacks)] |= bit;
}

// Works from the stored map, not a fresh computation, so it is right whatever the occupancy has
// become since add_attacks.
void remove_attacks(EnginePosition* pos, int square) {
    SquareSet attacks = pos->attacks_from[square];
    SquareSet clear = ~square_bit(square);
    for (; attacks; attacks &= attacks - 1) pos->attacks_to[any_square(attacks)] &= clear;
    pos->attacks_from[square] = 0;
}

// Call after `square` has emptied: each slider that attacked it now sees past it, up to and
// including the next occupied square on that line, or to the edge.
void extend_rays(EnginePosition* pos, int square) {
    SquareSet occupied = occupied_squares(pos);
    for (SquareSet attackers = pos->attacks_to[square] & pos->sliders; attackers;
         attackers &= attackers - 1) {
        int slider = any_square(attackers);
        SquareSet ray = beyond_masks[slider][square];
        if (SquareSet blockers = ray & occupied) {
            // Walking towards higher squares the nearest blocker is the lowest square.
            int nearest = square > slider ? std::countl_zero(blockers) : any_square(blockers);
            ray &= ~beyond_masks[slider][nearest];
        }
        pos->attacks_from[slider] |= ray;
        SquareSet bit = square_bit(slider);
        for (; ray; ray &= ray - 1) pos->attacks_to[any_square(ray)] |= bit;
    }
}

// Call when `square` fills: each slider attacking it loses every square beyond it on that line,
// while `square` itself stays attacked. Works from attacks_from alone, so occupancy need not be
// current.
void cut_rays(EnginePosition* pos, int square) {
    for (SquareSet attackers = pos->attacks_to[square] & pos->sliders; attackers;
         attackers &= attackers - 1) {
        int slider = any_square(attackers);
        SquareSet cut = pos->attacks_from[slider] & beyond_masks[slider][square];
        pos->attacks_from[slider] &= ~cut;
        SquareSet clear = ~square_bit(slider);
        for (; cut; cut &= cut - 1) pos->attacks_to[any_square(cut)] &= clear;
    }
}

void make_move(EnginePosition* pos, EngineMove move) {
    UndoRecord* record = pos->undo_top;
    save_state(pos, record);
    record->captured = 0;
    const int us = pos->side_to_move, them = us ^ 1;
    const int from = move_from(move), to = move_to(move);
    // The current record holds the count in force now; the count after the move goes into the next
    // record at the end.
    int fifty = record->fifty_count + 1;
    int rights = pos->castling_rights;

    if (move & MOVE_CASTLE_MASK) {
        do_castling<true>(pos, us, move);
        rights &= ~(castle_rights_mask[us][0] | castle_rights_mask[us][1]);
        fifty = 0;
    } else {
        // Order for the mover: drop its attacks while its map still matches, take it off, open
        // rays through `from`, then take its key out.
        const int kind = code_kind(pos->board[from]);
        remove_attacks(pos, from);
        take_piece(pos, us, kind, from);
        extend_rays(pos, from);
        toggle_keys(pos, us, kind, from);
        if (kind == KING) {
            pos->king_square[us] = to;
            rights &= ~(castle_rights_mask[us][0] | castle_rights_mask[us][1]);
        }
        // Leaving a corner drops that corner's right, whichever piece moves; e.g. a rook leaving
        // H1 drops CASTLE_WHITE_KING.
        rights &= ~corner_rights(from);
        if (kind == PAWN) fifty = 0;

        if (move & MOVE_CAPTURE) {
            // The victim's attacks go, but no rays change: the mover lands on the same square, so
            // `to` stays occupied.
            const int victim = pos->board[to];
            const int victim_kind = code_kind(victim);
            remove_attacks(pos, to);
            record->captured = victim;
            take_piece(pos, them, victim_kind, to);
            lose_material(pos, them, victim_kind);
            toggle_keys(pos, them, victim_kind, to);
            rights &= ~corner_rights(to);
            fifty = 0;
        } else if (move & MOVE_EN_PASSANT) {
            // Here two squares change: the taken pawn's square empties, so rays open through it,
            // and `to` fills, so rays are cut there.
            const int captured_square = ep_square_table[to];
            remove_attacks(pos, captured_square);
            record->captured = piece_code(them, PAWN);
            take_piece(pos, them, PAWN, captured_square);
            extend_rays(pos, captured_square);
            lose_material(pos, them, PAWN);
            toggle_keys(pos, them, PAWN, captured_square);
            cut_rays(pos, to);
        } else {
            cut_rays(pos, to);
        }

        int placed = kind;
        // take_piece has already removed the pawn from its set, so the check sees whether any pawn
        // is left. The pawn's value goes and the new kind's value comes.
        if (move & MOVE_PROMOTION_MASK) {
            placed = promotion_kind(move);
            pos->material[us] -= material_values[PAWN];
            if (!pos->pieces[us][PAWN]) pos->kind_mask[us] &= ~(1 << (PAWN - 1));
            gain_material(pos, us, placed);
        }
        // The placed piece's attacks come after every ray update, so they see the final board.
        put_piece(pos, us, placed, to);
        add_attacks(pos, placed, us, to);
        toggle_keys(pos, us, placed, to);
    }

    // The castle keys are indexed by the whole rights value, so the old entry is XORed out and the
    // new one in.
    if (rights != pos->castling_rights) {
        pos->hash_key ^= zobrist_castle_keys[pos->castling_rights] ^ zobrist_castle_keys[rights];
        pos->castling_rights = rights;
    }

    // The square passed over is kept only when an enemy pawn attacks it; otherwise the key is the
    // same as without the double step.
    int ep = 0;
    if (move & MOVE_DOUBLE_STEP) {
        int passed = (from + to) >> 1;
        if (pawn_attack_masks[us][passed] & pos->pieces[them][PAWN]) ep = passed;
    }
    // Entry 0 of the table stands for no square and is XORed like the others; the side key sits in
    // the same table.
    if (ep != pos->ep_square) {
        pos->hash_key ^= zobrist_ep_keys[pos->ep_square] ^ zobrist_ep_keys[ep];
        pos->ep_square = ep;
    }

    record->move = move;
    // Only fifty_count of the new top record is written ahead; its other fields are filled by the
    // next make_move.
    ++pos->undo_top;
    ++pos->ply_count;
    pos->undo_top->fifty_count = fifty;
    pos->side_to_move = them;
    pos->hash_key ^= zobrist_ep_keys[ZOBRIST_SIDE_KEY];
    assert(position_is_consistent(pos));
}

// Needs the last move made. Occupancy, maps and material are put back here; restore_state then
// brings back rights, ep_square and both keys, so no key is toggled.
void unmake_move(EnginePosition* pos, EngineMove move) {
    UndoRecord* record = --pos->undo_top;
    --pos->ply_count;
    const int us = pos->side_to_move ^ 1, them = us ^ 1;
    pos->side_to_move = us;
    const int from = move_from(move), to = move_to(move);

    if (move & MOVE_CASTLE_MASK) {
        do_castling<false>(pos, us, move);
    } else {
        const int placed = code_kind(pos->board[to]);
        // The piece on `to` is the promoted kind, and a pawn goes back to `from`.
        const int kind = (move & MOVE_PROMOTION_MASK) ? PAWN : placed;
        remove_attacks(pos, to);
        take_piece(pos, us, placed, to);
        if (move & MOVE_PROMOTION_MASK) {
            // lose_material comes after take_piece, so the promoted kind's bit clears when that
            // piece was the last of its kind.
            lose_material(pos, us, placed);
            gain_material(pos, us, PAWN);
        }
        if (move & MOVE_CAPTURE) {
            const int victim_kind = code_kind(record->captured);
            // The victim returns to the occupied square `to`, so no ray changes.
            put_piece(pos, them, victim_kind, to);
            gain_material(pos, them, victim_kind);
            add_attacks(pos, victim_kind, them, to);
        } else {
            // `to` empties here; for en passant the taken pawn's square then fills again and rays
            // are cut there.
            extend_rays(pos, to);
            if (move & MOVE_EN_PASSANT) {
                const int captured_square = ep_square_table[to];
                put_piece(pos, them, PAWN, captured_square);
                gain_material(pos, them, PAWN);
                cut_rays(pos, captured_square);
                add_attacks(pos, PAWN, them, captured_square);
            }
        }
        // `from` fills again, so rays through it are cut before the mover's attacks are added.
        put_piece(pos, us, kind, from);
        cut_rays(pos, from);
        add_attacks(pos, kind, us, from);
        if (kind == KING) pos->king_square[us] = from;
    }

    restore_state(pos, record);
    assert(position_is_consistent(pos));
}

// Passes the turn with board and maps untouched; only ep_square, the side and fifty_count of the
// new top change.
void make_null_move(EnginePosition* pos) {
    UndoRecord* record = pos->undo_top;
    record->move = MOVE_NULL;
    record->captured = 0;
    save_state(pos, record);
    ++pos->undo_top;
    ++pos->ply_count;
    pos->undo_top->fifty_count = 0;
    if (pos->ep_square) {
        pos->hash_key ^= zobrist_ep_keys[pos->ep_square] ^ zobrist_ep_keys[0];
        pos->ep_square = 0;
    }
    pos->side_to_move ^= 1;
    pos->hash_key ^= zobrist_ep_keys[ZOBRIST_SIDE_KEY];
    assert(position_is_consistent(pos));
}

void unmake_null_move(EnginePosition* pos) {
    const UndoRecord* record = --pos->undo_top;
    --pos->ply_count;
    pos->side_to_move ^= 1;
    // Brings back ep_square and both keys, undoing the ep and side key changes.
    restore_state(pos, record);
    assert(position_is_consistent(pos));
}

// Keeps board and pieces[side][0], the occupancy sets, and recomputes every other field from them,
// so the two must agree. Kinds, sliders, material and keys are set first; attacks follow once
// every piece stands, and king squares come last.
void rebuild_position(EnginePosition* pos) {
    std::memset(pos->attacks_from, 0, sizeof pos->attacks_from);
    std::memset(pos->attacks_to, 0, sizeof pos->attacks_to);
    pos->sliders = 0;
    pos->hash_key = pos->pawn_hash_key = 0;
    for (int side = WHITE; side <= BLACK; ++side) {
        for (int kind = PAWN; kind <= KING; ++kind) pos->pieces[side][kind] = 0;
        pos->material[side] = pos->non_pawn_material[side] = pos->kind_mask[side] = 0;
    }
    for (int side = WHITE; side <= BLACK; ++side) {
        for (SquareSet set = pos->pieces[side][0]; set; set &= square_clear_masks[find_square(set)]) {
            int square = find_square(set);
            int kind = code_kind(pos->board[square]);
            pos->pieces[side][kind] |= square_bit(square);
            if (is_slider(kind)) pos->sliders |= square_bit(square);
            gain_material(pos, side, kind);
            toggle_keys(pos, side, kind, square);
        }
    }
    // A second pass, as slider maps need the full occupancy.
    for (int side = WHITE; side <= BLACK; ++side)
        for (SquareSet set = pos->pieces[side][0]; set; set &= square_clear_masks[find_square(set)]) {
            int square = find_square(set);
            add_attacks(pos, code_kind(pos->board[square]), side, square);
        }
    for (int side = WHITE; side <= BLACK; ++side)
        pos->king_square[side] = find_square(pos->pieces[side][KING]);
    pos->hash_key ^= zobrist_castle_keys[pos->castling_rights & 15];
    if (pos->side_to_move == BLACK) pos->hash_key ^= zobrist_ep_keys[ZOBRIST_SIDE_KEY];
    // The key of "no en-passant square" (entry 0) is applied too, as make_move does.
    pos->hash_key ^= zobrist_ep_keys[pos->ep_square];
}

// Names the first field that differs from a full rebuild, or gives nullptr when all agree.
const char* position_inconsistency(const EnginePosition* pos) {
    // The rebuild starts from board and occupancy, so those two must first say the same.
    for (int square = 0; square < 64; ++square) {
        const int code = pos->board[square];
        const bool white = pos->pieces[WHITE][0] & square_bit(square);
        const bool black = pos->pieces[BLACK][0] & square_bit(square);
        // A square is wrong when its code's sign disagrees with the occupancy bits, including when
        // both sides claim it.
        if (white != (code > 0) || black != (code < 0)) return "board";
    }
    EnginePosition rebuilt;
    // A byte copy of the whole position; the rebuild reads and writes only the copy, and its undo
    // pointers are never followed.
    std::memcpy(static_cast<void*>(&rebuilt), pos, sizeof rebuilt);
    rebuild_position(&rebuilt);
    if (std::memcmp(pos->attacks_from, rebuilt.attacks_from, sizeof pos->attacks_from) != 0 ||
        std::memcmp(pos->attacks_to, rebuilt.attacks_to, sizeof pos->attacks_to) != 0)
        return "attack maps";
    if (std::memcmp(pos->pieces, rebuilt.pieces, sizeof pos->pieces) != 0) return "piece sets";
    if (pos->sliders != rebuilt.sliders) return "sliders";
    if (pos->hash_key != rebuilt.hash_key) return "hash key";
    if (pos->pawn_hash_key != rebuilt.pawn_hash_key) return "pawn hash key";
    for (int side = WHITE; side <= BLACK; ++side) {
        if (pos->material[side] != rebuilt.material[side]) return "material";
        if (pos->non_pawn_material[side] != rebuilt.non_pawn_material[side]) return "non-pawn material";
        if (pos->kind_mask[side] != rebuilt.kind_mask[side]) return "kind mask";
        if (pos->king_square[side] != rebuilt.king_square[side]) return "king square";
    }
    return nullptr;
}

// Needs current attack maps: true when any enemy piece's map covers the king's square.
bool side_in_check(const EnginePosition* pos, int side) {
    return (pos->attacks_to[pos->king_square[side]] & pos->pieces[side ^ 1][0]) != 0;
}
