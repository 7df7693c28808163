/*
 * Generates chess moves for an EnginePosition as packed EngineMove words, and tests, prints and
 * parses them. Board codes are signed: the absolute value is the piece kind, and a negative code
 * is a black piece. generate_pseudo_moves joins three parts into one list owned by the caller: the
 * capture lists for each victim, the non-capture lists for each own piece, and en passant.
 * generate_legal_moves filters that list, and perft recurses on the result. The functions that
 * take a mutable position play moves with make_move and take each one back with unmake_move before
 * returning.
 */
#include "engine/MoveGen.h"

#include <cstring>

#include "engine/Tables.h"

namespace {

inline int code_kind(int code) { return code < 0 ? -code : code; }

inline int code_side(int code) { return code < 0 ? BLACK : WHITE; }

// Square indices run 0..63 with eight squares per rank, so this is rank 1 or rank 8. A pawn only
// advances towards its own promotion rank, so the test does not need to know the side.
inline bool on_last_rank(int square) { return square < 8 || square >= 56; }

// The four promotions of one pawn move, in generation order.
inline int add_promotions(EngineMove* list, EngineMove base) {
    // The caller's list needs room for four more words, and the return value is what the caller
    // adds to its count.
    list[0] = base | MOVE_PROMOTE_QUEEN;
    list[1] = base | MOVE_PROMOTE_KNIGHT;
    list[2] = base | MOVE_PROMOTE_ROOK;
    list[3] = base | MOVE_PROMOTE_BISHOP;
    return 4;
}

// Each side and wing has a fixed move word. castle_legal, parse_san_move and generate_legal_moves
// compare against these same values, so a castling move is recognised by its word, not by its
// squares.
inline EngineMove castle_word(int side, bool king_side) {
    if (side == WHITE) return king_side ? WHITE_CASTLE_KING_MOVE : WHITE_CASTLE_QUEEN_MOVE;
    return king_side ? BLACK_CASTLE_KING_MOVE : BLACK_CASTLE_QUEEN_MOVE;
}

// Index 0 of pieces[side] serves as that side's whole piece set. The test therefore asks whether
// any piece of `side` appears in the precomputed attackers of `square`.
inline bool attacked_by(const EnginePosition* pos, int square, int side) {
    return (pos->attacks_to[square] & pos->pieces[side][0]) != 0;
}

}  // namespace

// Every own piece that attacks `target` yields a capture. That includes the king, whose capture of
// a defended piece is removed only by the legality filter. A pawn capturing onto rank 1 or 8
// yields four words, so the list needs room for up to four words per attacker.
int gen_captures_to(const EnginePosition* pos, int target, EngineMove* list) {
    const int us = pos->side_to_move;
    int count = 0;
    const bool promotes = on_last_rank(target);
    for (SquareSet attackers = pos->attacks_to[target] & pos->pieces[us][0]; attackers;) {
        int from = find_square(attackers);
        attackers &= square_clear_masks[from];
        EngineMove move = make_move_word(from, target, MOVE_CAPTURE);
        if (promotes && code_kind(pos->board[from]) == PAWN) count += add_promotions(list + count, move);
        else list[count++] = move;
    }
    return count;
}

// A zero ep_square means there is no en-passant target. Otherwise, each own pawn whose attack
// reaches that square gets one en-passant word.
int gen_ep_captures(const EnginePosition* pos, EngineMove* list) {
    const int ep = pos->ep_square;
    if (!ep) return 0;
    int count = 0;
    for (SquareSet pawns = pos->attacks_to[ep] & pos->pieces[pos->side_to_move][PAWN]; pawns;) {
        int from = find_square(pawns);
        pawns &= square_clear_masks[from];
        list[count++] = make_move_word(from, ep, MOVE_EN_PASSANT);
    }
    return count;
}

// For a pawn, only straight pushes are produced, because its diagonal moves come from the capture
// generators. A blocked first square gives zero moves. A step onto the last rank gives the four
// promotions and no double step. A double step needs the starting rank and both squares empty.
// Example: a white pawn on rank index 1, with the squares 8 and 16 above it empty, gives two
// words.
int gen_piece_moves(const EnginePosition* pos, int square, EngineMove* list) {
    const int us = pos->side_to_move;
    const int kind = code_kind(pos->board[square]);
    int count = 0;
    if (kind == PAWN) {
        const int step = us == WHITE ? 8 : -8;
        const int to = square + step;
        if (pos->board[to]) return 0;
        if (on_last_rank(to)) return add_promotions(list, make_move_word(square, to));
        list[count++] = make_move_word(square, to);
        if (square_rank(square) == (us == WHITE ? 1 : 6) && !pos->board[to + step])
            list[count++] = make_move_word(square, to + step, MOVE_DOUBLE_STEP);
        return count;
    }
    // Other pieces move to every empty square in their attack set. Occupied targets are left to
    // the capture generators.
    for (SquareSet targets = pos->attacks_from[square] & ~occupied_squares(pos); targets;) {
        int to = find_square(targets);
        targets &= square_clear_masks[to];
        list[count++] = make_move_word(square, to);
    }
    // Castling words are added on the rights alone. castle_legal checks the path and the attacks
    // later.
    if (kind == KING) {
        if (pos->castling_rights & castle_rights_mask[us][0]) list[count++] = castle_word(us, true);
        if (pos->castling_rights & castle_rights_mask[us][1]) list[count++] = castle_word(us, false);
    }
    return count;
}

// Only the two castling words of the side to move can pass. Any other word, including the other
// side's castling words, returns false at once.
bool castle_legal(const EnginePosition* pos, EngineMove move) {
    const int us = pos->side_to_move, them = us ^ 1;
    const bool king_side = move == castle_word(us, true);
    if (!king_side && move != castle_word(us, false)) return false;
    // home+3 is the king-side rook square and home-4 the queen-side one. The king's start square
    // and the two squares it crosses must be unattacked, and every square between king and rook
    // must be empty.
    const int home = us == WHITE ? E1 : E8;
    if (!(pos->castling_rights & castle_rights_mask[us][king_side ? 0 : 1])) return false;
    // The rights imply king and rook at home; checked anyway for words from the tables.
    if (pos->board[home] != (us == WHITE ? KING : -KING)) return false;
    if (pos->board[king_side ? home + 3 : home - 4] != (us == WHITE ? ROOK : -ROOK)) return false;
    if (attacked_by(pos, home, them)) return false;
    if (king_side)
        return !pos->board[home + 1] && !pos->board[home + 2] && !attacked_by(pos, home + 1, them) &&
               !attacked_by(pos, home + 2, them);
    // On the queen side, home-3 must be empty but may be attacked, because the king never crosses
    // it.
    return !pos->board[home - 1] && !pos->board[home - 2] && !pos->board[home - 3] &&
           !attacked_by(pos, home - 1, them) && !attacked_by(pos, home - 2, them);
}

// Nothing here looks at the mover's own king, so a move may leave it attacked. Quiet promotions
// and castling words come from gen_piece_moves in the second part of the list.
int generate_pseudo_moves(const EnginePosition* pos, EngineMove* list) {
    const int us = pos->side_to_move, them = us ^ 1;
    int count = 0;
    // The king is never a victim: a position whose king can be taken is not played on.
    for (SquareSet victims = pos->pieces[them][0] & ~pos->pieces[them][KING]; victims;) {
        int target = find_square(victims);
        victims &= square_clear_masks[target];
        count += gen_captures_to(pos, target, list + count);
    }
    for (SquareSet own = pos->pieces[us][0]; own;) {
        int square = find_square(own);
        own &= square_clear_masks[square];
        count += gen_piece_moves(pos, square, list + count);
    }
    return count + gen_ep_captures(pos, list + count);
}

// make_move is applied directly, so the move must be pseudo-legal. `us` is read before the move,
// so that after the turn passes the check test still looks at the mover's king.
bool move_is_legal(EnginePosition* pos, EngineMove move) {
    const int us = pos->side_to_move;
    make_move(pos, move);
    bool legal = !side_in_check(pos, us);
    unmake_move(pos, move);
    return legal;
}

namespace {

// The mover's pieces that alone stand between their king and an opponent slider.
SquareSet pinned_pieces(const EnginePosition* pos, int us) {
    const int them = us ^ 1;
    const int king = pos->king_square[us];
    const SquareSet occupied = occupied_squares(pos);
    // Candidates are enemy sliders that share a diagonal, file or rank with the king and move
    // along it. `between & (between - 1)` clears the lowest bit, so it is zero only when exactly
    // one piece blocks. If that single blocker is an enemy piece, masking with our pieces drops
    // it.
    SquareSet pinners = ((pos->pieces[them][BISHOP] | pos->pieces[them][QUEEN]) & bishop_line_masks[king]) |
                        ((pos->pieces[them][ROOK] | pos->pieces[them][QUEEN]) & rook_line_masks[king]);
    SquareSet pinned = 0;
    for (; pinners; pinners &= pinners - 1) {
        SquareSet between = between_masks[king][any_square(pinners)] & occupied;
        if (between && !(between & (between - 1))) pinned |= between & pos->pieces[us][0];
    }
    return pinned;
}

}  // namespace

int generate_legal_moves(EnginePosition* pos, EngineMove* list) {
    EngineMove moves[MAX_MOVES];
    const int total = generate_pseudo_moves(pos, moves);
    const int us = pos->side_to_move;
    const int king = pos->king_square[us];
    const bool in_check = side_in_check(pos, us);
    // Out of check, a move of a piece that is not pinned cannot expose the king, and a king
    // step is safe when nothing attacks the target (no ray passes through the king); only the
    // rest is tried with make and unmake.
    const SquareSet pinned = in_check ? 0 : pinned_pieces(pos, us);
    int count = 0;
    for (int i = 0; i < total; ++i) {
        EngineMove move = moves[i];
        const int from = move_from(move);
        bool legal;
        // Castling has its own test because the squares the king crosses must be safe, and a check
        // after the move would not show that. En passant is always tried because taking two pawns
        // off one rank can open a line that the pin set does not cover.
        if (move & MOVE_CASTLE_MASK) legal = castle_legal(pos, move);
        else if (in_check || (move & MOVE_EN_PASSANT) || (pinned & square_bit(from))) legal = move_is_legal(pos, move);
        else if (from == king) legal = !(pos->attacks_to[move_to(move)] & pos->pieces[us ^ 1][0]);
        else legal = true;
        if (!legal) continue;
        if (!list) return 1;
        list[count++] = move;
    }
    return count;
}

// At depth 1 the result is the count of the legal list, without playing any move, since each leaf
// adds exactly one. Deeper levels play each move, sum its subtree and take the move back. Example:
// from the standard start position, depth 1 returns 20.
uint64_t perft(EnginePosition* pos, int depth) {
    EngineMove moves[MAX_MOVES];
    const int count = generate_legal_moves(pos, moves);
    if (depth <= 1) return uint64_t(count);
    uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        make_move(pos, moves[i]);
        nodes += perft(pos, depth - 1);
        unmake_move(pos, moves[i]);
    }
    return nodes;
}

// Checks a stored word against the current board without running the generators. Zero, and any
// word with bits outside the known fields, fails at once. The from square must hold a piece of the
// side to move.
bool move_is_pseudo_legal(const EnginePosition* pos, EngineMove move) {
    constexpr EngineMove known_bits = MOVE_FROM_MASK | MOVE_TO_MASK | MOVE_CAPTURE | MOVE_CASTLE_MASK |
                                      MOVE_DOUBLE_STEP | MOVE_PROMOTION_MASK | MOVE_EN_PASSANT;
    if (!move || (move & ~known_bits)) return false;
    const int us = pos->side_to_move;
    const int from = move_from(move), to = move_to(move);
    const int code = pos->board[from];
    if (!code || code_side(code) != us) return false;
    const int kind = code_kind(code);
    // Castling words go through the full castle_legal test, so they are checked for legality, not
    // only for pseudo-legality.
    if (move & MOVE_CASTLE_MASK) return kind == KING && castle_legal(pos, move);

    // A promotion bit, exactly one, exactly when a pawn reaches the last rank.
    const EngineMove promotion = move & MOVE_PROMOTION_MASK;
    const bool reaches_last_rank = kind == PAWN && on_last_rank(to);
    // Example: a pawn word reaching rank 8 without a promotion bit fails here, and so does a
    // knight word carrying one. Two promotion bits fail on the next line, because clearing the
    // lowest bit leaves a remainder.
    if ((promotion != 0) != reaches_last_rank) return false;
    if (promotion & (promotion - 1)) return false;

    const SquareSet to_bit = square_bit(to);
    // Capture or en passant may appear only on its own. Any mixture containing either one fails
    // below, which also rejects a capture that carries the double-step flag.
    const int flags = move & (MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_DOUBLE_STEP);
    if (flags == MOVE_EN_PASSANT)
        return kind == PAWN && pos->ep_square && to == pos->ep_square &&
               (pos->attacks_from[from] & to_bit);
    if (flags == MOVE_CAPTURE) {
        // The victim must be an enemy piece other than the king, matching the generators, which
        // never target the king.
        const int victim = pos->board[to];
        return victim && code_side(victim) != us && code_kind(victim) != KING &&
               (pos->attacks_from[from] & to_bit);
    }
    if (flags & (MOVE_CAPTURE | MOVE_EN_PASSANT)) return false;
    // From here the word is a non-capture, so its target must be empty.
    if (pos->board[to]) return false;
    if (kind == PAWN) {
        const int step = us == WHITE ? 8 : -8;
        // Example for white: from rank index 1, a double step needs to == from + 16, and the
        // skipped square from + 8 must be empty as well as the target.
        if (!(move & MOVE_DOUBLE_STEP)) return to == from + step;
        return square_rank(from) == (us == WHITE ? 1 : 6) && to == from + 2 * step &&
               !pos->board[from + step];
    }
    // Pieces other than pawns must reach `to` through their attack set and may not carry the
    // double-step flag.
    return !(move & MOVE_DOUBLE_STEP) && (pos->attacks_from[from] & to_bit);
}

// Direct checks by the moved piece, or by the promoted piece, are tested first, then discovered
// checks by our sliders. A king move can only check here by discovery.
bool move_gives_check(const EnginePosition* pos, EngineMove move) {
    const int us = pos->side_to_move;
    const int king = pos->king_square[us ^ 1];
    const int from = move_from(move), to = move_to(move);
    const int kind = (move & MOVE_PROMOTION_MASK) ? promotion_kind(move) : code_kind(pos->board[from]);
    // The moving piece no longer blocks its own line.
    const SquareSet occupied = occupied_squares(pos) & ~square_bit(from);
    bool direct = false;
    switch (kind) {
    case PAWN:
        // A white pawn on `to` attacks to+7 and to+9, and the file tests stop wrap-around across
        // the board edge. Example: a white pawn arriving on e5 (36) checks a king on f6 (45 = 36 +
        // 9), because e is not file 7.
        if (us == WHITE)
            direct = (king == to + 9 && square_file(to) != 7) || (king == to + 7 && square_file(to) != 0);
        else
            direct = (king == to - 9 && square_file(to) != 0) || (king == to - 7 && square_file(to) != 7);
        break;
    case KNIGHT: direct = (knight_attack_masks[king] & square_bit(to)) != 0; break;
    case BISHOP:
    case ROOK:
    case QUEEN: {
        const SquareSet* lines = kind == BISHOP ? bishop_line_masks : kind == ROOK ? rook_line_masks
                                                                                 : queen_line_masks;
        // A slider checks when the king lies on one of its lines from the target with nothing in
        // between. `occupied` has the from square cleared, so the mover does not count as a
        // blocker of its own line.
        direct = (lines[king] & square_bit(to)) && !(between_masks[king][to] & occupied);
        break;
    }
    default: break;
    }
    if (direct) return true;
    // Discovery: a slider whose only blocker towards the king leaves the line.
    const SquareSet all = occupied_squares(pos);
    const SquareSet from_bit = square_bit(from);
    SquareSet candidates = ((pos->pieces[us][BISHOP] | pos->pieces[us][QUEEN]) & bishop_line_masks[king]) |
                           ((pos->pieces[us][ROOK] | pos->pieces[us][QUEEN]) & rook_line_masks[king]);
    for (; candidates; candidates &= candidates - 1) {
        int slider = any_square(candidates);
        SquareSet between = between_masks[king][slider];
        // A discovery needs the moved piece to be the only piece between slider and king, and its
        // target must lie off that segment. A move along the same line keeps the block in place.
        if ((between & all) == from_bit && !(between & square_bit(to))) return true;
    }
    return false;
}

// Scans the undo stack below undo_top for entries whose hash key equals the current one. The scan
// goes back at most fifty_count entries and never below the stack's base. Example: with
// fifty_count 4, only the last four entries are compared.
int repetition_count(const EnginePosition* pos, bool count_all) {
    if (pos->ply_count == 0) return 0;
    const int fifty = pos->undo_top->fifty_count;
    if (fifty > 99) return 3;
    int matches = 0;
    for (int i = 1; i <= fifty && pos->undo_top - i >= pos->undo_stack; ++i) {
        if (pos->undo_top[-i].hash_key != pos->hash_key) continue;
        if (!count_all) return 1;
        ++matches;
    }
    return matches;
}

// The text is built in a 16-byte thread_local buffer. The longest forms, such as a piece with file
// and rank, a capture, a target and a check mark, stay well inside it.
const char* format_san(EnginePosition* pos, EngineMove move) {
    thread_local char text[16];
    char* out = text;
    const int us = pos->side_to_move;
    const int from = move_from(move), to = move_to(move);
    if (move & MOVE_CASTLE_MASK) {
        std::strcpy(out, (move & MOVE_CASTLE_KING) ? "O-O" : "O-O-O");
        out += std::strlen(out);
    } else {
        const int kind = code_kind(pos->board[from]);
        const bool capture = move & (MOVE_CAPTURE | MOVE_EN_PASSANT);
        if (kind == PAWN) {
            if (capture) {
                *out++ = char('a' + square_file(from));
                *out++ = 'x';
            }
        } else {
            *out++ = piece_letters[kind];
            bool same_file = false, same_rank = false, other = false;
            // Rivals are the other own pieces of the same kind that also reach `to`. Each one
            // counts only if moving it there is legal, tested with make and unmake, so a pinned
            // rival adds no disambiguation.
            SquareSet rivals = pos->attacks_to[to] & pos->pieces[us][kind] & ~square_bit(from);
            for (; rivals; rivals &= rivals - 1) {
                int rival = any_square(rivals);
                if (!move_is_legal(pos, make_move_word(rival, to, move & MOVE_CAPTURE))) continue;
                other = true;
                same_file |= square_file(rival) == square_file(from);
                same_rank |= square_rank(rival) == square_rank(from);
            }
            // A rival on the same file forces the rank, and a rival also on the same rank forces
            // the file as well. Otherwise, any rival is resolved by the file alone. Example: rooks
            // on a1 and a5 both reaching a3 give "R1a3", and knights on b1 and f3 reaching d2 give
            // "Nbd2".
            if (same_file) {
                if (same_rank) *out++ = char('a' + square_file(from));
                *out++ = char('1' + square_rank(from));
            } else if (other) {
                *out++ = char('a' + square_file(from));
            }
            if (capture) *out++ = 'x';
        }
        *out++ = char('a' + square_file(to));
        *out++ = char('1' + square_rank(to));
        if (kind == PAWN && (move & MOVE_PROMOTION_MASK)) {
            *out++ = '=';
            *out++ = piece_letters[promotion_kind(move)];
        }
    }
    // The move is played to see whether the opponent is in check. With a null list,
    // generate_legal_moves stops at the first reply, so a check that has no reply becomes '#'.
    make_move(pos, move);
    if (side_in_check(pos, us ^ 1)) *out++ = generate_legal_moves(pos, nullptr) ? '+' : '#';
    unmake_move(pos, move);
    *out = 0;
    return text;
}

EngineMove parse_san_move(EnginePosition* pos, const char* text) {
    if (!text) return 0;
    const int us = pos->side_to_move;
    auto starts = [text](const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; };
    // The queen-side text is tried first because "O-O" is a prefix of "O-O-O". The letter O,
    // lower-case o and the digit 0 are all accepted. Only the side to move's castling word is
    // returned, and only if castle_legal allows it.
    if (starts("O-O-O") || starts("o-o-o") || starts("0-0-0")) {
        EngineMove word = castle_word(us, false);
        return castle_legal(pos, word) ? word : 0;
    }
    if (starts("O-O") || starts("o-o") || starts("0-0")) {
        EngineMove word = castle_word(us, true);
        return castle_legal(pos, word) ? word : 0;
    }

    EngineMove moves[MAX_MOVES];
    const int total = generate_pseudo_moves(pos, moves);
    auto is_file = [](char c) { return c >= 'a' && c <= 'h'; };

    // Two file letters, as in "ed", name a pawn capture by files only. The first legal pawn
    // capture in generation order from the first file onto the second, en passant included, is
    // returned.
    if (std::strlen(text) == 2 && is_file(text[0]) && is_file(text[1])) {
        for (int i = 0; i < total; ++i) {
            EngineMove move = moves[i];
            if (code_kind(pos->board[move_from(move)]) != PAWN) continue;
            if (!(move & (MOVE_CAPTURE | MOVE_EN_PASSANT))) continue;
            if (square_file(move_from(move)) != text[0] - 'a' || square_file(move_to(move)) != text[1] - 'a')
                continue;
            if (move_is_legal(pos, move)) return move;
        }
        return 0;
    }

    // Each file letter or rank digit shifts the earlier one into the from_ slot, so in "Nbd2" the
    // b becomes from_file and the d the target file. Only upper-case letters set the piece kind,
    // so "b" stays a file and "B" means a bishop.
    int kind = PAWN, to_file = -1, to_rank = -1, from_file = -1, from_rank = -1;
    EngineMove promotion = 0;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '+': case '#': case 'x': break;
        case 'B': kind = BISHOP; break;
        case 'K': kind = KING; break;
        case 'N': kind = KNIGHT; break;
        case 'Q': kind = QUEEN; break;
        case 'R': kind = ROOK; break;
        case '=':
            // The character after '=' must name a piece. The terminator also falls to the default
            // case, so an '=' at the end of the text fails without reading past it.
            switch (*++c) {
            case 'B': promotion = MOVE_PROMOTE_BISHOP; break;
            case 'N': promotion = MOVE_PROMOTE_KNIGHT; break;
            case 'Q': promotion = MOVE_PROMOTE_QUEEN; break;
            case 'R': promotion = MOVE_PROMOTE_ROOK; break;
            default: return 0;
            }
            break;
        default:
            if (is_file(*c)) {
                from_file = to_file;
                to_file = *c - 'a';
            } else if (*c >= '1' && *c <= '8') {
                from_rank = to_rank;
                to_rank = *c - '1';
            } else {
                return 0;
            }
        }
    }
    if (to_file < 0 || to_rank < 0) return 0;
    const int to = make_square(to_file, to_rank);
    for (int i = 0; i < total; ++i) {
        EngineMove move = moves[i];
        // Castling is only ever named by its own text above.
        if (move & MOVE_CASTLE_MASK) continue;
        const int from = move_from(move);
        if (move_to(move) != to || code_kind(pos->board[from]) != kind) continue;
        if (from_file >= 0 && square_file(from) != from_file) continue;
        if (from_rank >= 0 && square_rank(from) != from_rank) continue;
        // Without '=', the first promotion in generation order matches, which is the queen because
        // add_promotions writes it first.
        if (promotion && (move & MOVE_PROMOTION_MASK) != promotion) continue;
        if (move_is_legal(pos, move)) return move;
    }
    return 0;
}
