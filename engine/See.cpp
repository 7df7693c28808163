#include "engine/See.h"

#include <algorithm>

#include "engine/Tables.h"

const int exchange_values[7] = {0, 100, 300, 300, 500, 900, 10000};

namespace {

// After the piece on `from` has taken part in an exchange on `to`, the slider standing behind
// it on the same line (of either side) now sees `to`.
SquareSet xray_behind(const EnginePosition* pos, int to, int from, SquareSet occupied) {
    if (bishop_line_masks[to] & square_bit(from))
        return bishop_attacks(to, occupied) & beyond_masks[to][from] & occupied &
               (pos->pieces[WHITE][BISHOP] | pos->pieces[BLACK][BISHOP] |
                pos->pieces[WHITE][QUEEN] | pos->pieces[BLACK][QUEEN]);
    if (rook_line_masks[to] & square_bit(from))
        return rook_attacks(to, occupied) & beyond_masks[to][from] & occupied &
               (pos->pieces[WHITE][ROOK] | pos->pieces[BLACK][ROOK] |
                pos->pieces[WHITE][QUEEN] | pos->pieces[BLACK][QUEEN]);
    return 0;
}

// The least valuable attacker of `side` among `attackers`: pawns, then knights and bishops
// together, rooks, queens, king. -1 when there is none.
int least_valuable(const EnginePosition* pos, int side, SquareSet attackers) {
    const SquareSet* p = pos->pieces[side];
    const SquareSet classes[5] = {p[PAWN], p[KNIGHT] | p[BISHOP], p[ROOK], p[QUEEN], p[KING]};
    for (SquareSet c : classes)
        if (attackers & c) return find_square(attackers & c);
    return -1;
}

inline int kind_on(const EnginePosition* pos, int square) {
    return pos->board[square] < 0 ? -pos->board[square] : pos->board[square];
}

}  // namespace

int static_exchange_eval(const EnginePosition* pos, EngineMove move) {
    const int from = move_from(move), to = move_to(move);
    const int side = pos->board[from] < 0 ? BLACK : WHITE;
    int gain[40];
    gain[0] = exchange_values[kind_on(pos, to)];
    int on_square = kind_on(pos, from);
    if (const int promoted = promotion_kind(move)) {
        gain[0] += exchange_values[promoted] - exchange_values[PAWN];
        on_square = promoted;
    }
    SquareSet occupied = (pos->pieces[WHITE][0] | pos->pieces[BLACK][0]) & ~square_bit(from);
    SquareSet attackers = pos->attacks_to[to] & ~square_bit(from);
    const int mover = kind_on(pos, from);
    if (mover != KNIGHT && mover != KING) attackers |= xray_behind(pos, to, from, occupied);

    int depth = 0;
    for (int stm = side ^ 1; depth < 39; stm ^= 1) {
        const int capturer = least_valuable(pos, stm, attackers & occupied);
        if (capturer < 0) break;
        ++depth;
        gain[depth] = exchange_values[on_square] - gain[depth - 1];
        on_square = kind_on(pos, capturer);
        occupied &= ~square_bit(capturer);
        attackers &= ~square_bit(capturer);
        if (on_square != KNIGHT && on_square != KING)
            attackers |= xray_behind(pos, to, capturer, occupied);
    }
    // Each side may decline to go on with the exchange.
    while (depth > 0) {
        gain[depth - 1] = std::min(gain[depth - 1], -gain[depth]);
        --depth;
    }
    return gain[0];
}
