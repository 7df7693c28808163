/*
 * Reads a FEN text into a position record and optionally collects the moves of its EPD "bm" and
 * "am" operations. The placement, side, castling and en-passant fields are parsed in that order.
 * Each side is then checked for one king, at most sixteen pieces and no pawns on the edge ranks,
 * and castling rights and the en-passant square are cut back to what the board allows. Any failure
 * logs a line and leaves an empty but rebuilt position. position_from_fen, position_copy and
 * position_free give each record its own undo stack and release both together.
 */
#include "engine/Fen.h"

#include <cstdlib>
#include <cstring>

#include "engine/MoveGen.h"
#include "engine/Tables.h"
#include "platform/foundation/Log.h"

namespace {

constexpr int MAX_EPD_OPERATIONS = 14;
constexpr int MAX_EPD_MOVES = 255;

// Empties everything but the undo stack.
void clear_position(EnginePosition* pos) {
    // The memset zeroes the whole record, including its undo-stack pointers, so they are saved and
    // put back; otherwise the record would lose its allocated stack.
    UndoRecord* stack = pos->undo_stack;
    UndoRecord* top = pos->undo_top;
    std::memset(static_cast<void*>(pos), 0, sizeof *pos);
    pos->undo_stack = stack;
    pos->undo_top = top;
}

int piece_kind_of_letter(char c) {
    // OR-ing 0x20 lowercases an ASCII letter, so 'N' and 'n' both give KNIGHT; any other character
    // gives 0, which the placement loop skips.
    switch (c | 0x20) {
    case 'p': return PAWN;
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    case 'k': return KING;
    default: return 0;
    }
}

// Returns false so that callers can write return reject(...); the position is left empty and
// rebuilt rather than half filled.
bool reject(EnginePosition* pos, const char* why) {
    platform::Log(why);
    clear_position(pos);
    rebuild_position(pos);
    return false;
}

bool piece_at(const EnginePosition* pos, int square, int side, int kind) {
    // The board stores a white piece as its positive kind and a black piece as the negative kind.
    return pos->board[square] == (side == WHITE ? kind : -kind);
}

// Rights whose king and rook are not at home cannot be used; they are dropped.
int possible_rights(const EnginePosition* pos, int rights) {
    if (!piece_at(pos, E1, WHITE, KING)) rights &= ~(CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN);
    if (!piece_at(pos, E8, BLACK, KING)) rights &= ~(CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
    if (!piece_at(pos, H1, WHITE, ROOK)) rights &= ~CASTLE_WHITE_KING;
    if (!piece_at(pos, A1, WHITE, ROOK)) rights &= ~CASTLE_WHITE_QUEEN;
    if (!piece_at(pos, H8, BLACK, ROOK)) rights &= ~CASTLE_BLACK_KING;
    if (!piece_at(pos, A8, BLACK, ROOK)) rights &= ~CASTLE_BLACK_QUEEN;
    return rights;
}

// An en-passant square is kept only where the opponent's pawn can just have passed it (whether
// or not anyone can take); any other square would let a capture remove the wrong piece.
int possible_ep_square(const EnginePosition* pos, int square) {
    const int us = pos->side_to_move;
    const int step = us == WHITE ? 8 : -8;  // towards the passing pawn's origin
    // Example: with white to move after a black pawn went e7-e5, the square is e6; it is kept only
    // if e5 holds a black pawn and e6 and e7 are both empty.
    if (square_rank(square) != (us == WHITE ? 5 : 2)) return 0;
    if (!piece_at(pos, square - step, us ^ 1, PAWN)) return 0;
    if (pos->board[square] || pos->board[square + step]) return 0;
    return square;
}

// Fills one EPD move list from the words after the operation's first word, closed with 0.
void read_epd_moves(EnginePosition* pos, const char* begin, const char* end, EngineMove* list) {
    int count = 0;
    const char* c = begin;
    // Stopping at MAX_EPD_MOVES keeps room for the closing 0 in a 256-entry list.
    while (c < end && count < MAX_EPD_MOVES) {
        while (c < end && *c == ' ') ++c;
        const char* word = c;
        while (c < end && *c != ' ') ++c;
        char text[16];
        size_t length = size_t(c - word);
        // A word of 16 or more characters does not fit the buffer and is skipped; c has already
        // moved past it, so the loop still advances. Words that parse_san_move cannot match are
        // dropped too.
        if (length == 0 || length >= sizeof text) continue;
        std::memcpy(text, word, length);
        text[length] = 0;
        if (EngineMove move = parse_san_move(pos, text)) list[count++] = move;
    }
    list[count] = 0;
}

void read_epd_operations(EnginePosition* pos, const char* text, EpdMoves* epd) {
    const char* c = text;
    // Each operation runs to the next ';' or to the end of the text, and at most fourteen are
    // read.
    for (int operation = 0; operation < MAX_EPD_OPERATIONS && *c; ++operation) {
        const char* end = std::strchr(c, ';');
        if (!end) end = c + std::strlen(c);
        const char* word = c;
        while (word < end && *word == ' ') ++word;
        const char* word_end = word;
        while (word_end < end && *word_end != ' ') ++word_end;
        const size_t length = size_t(word_end - word);
        // Only operations named exactly "bm" or "am" are read; any other operation is passed over.
        if (length == 2 && word[0] == 'b' && word[1] == 'm')
            read_epd_moves(pos, word_end, end, epd->best_moves);
        else if (length == 2 && word[0] == 'a' && word[1] == 'm')
            read_epd_moves(pos, word_end, end, epd->avoid_moves);
        // Steps past the ';', or stays on the terminating 0 so the loop ends.
        c = *end ? end + 1 : end;
    }
}

}  // namespace

bool parse_fen(EnginePosition* pos, const char* fen, EpdMoves* epd) {
    clear_position(pos);
    // The lists are closed empty first, so a rejected text or one with no operations leaves them
    // empty.
    if (epd) epd->best_moves[0] = epd->avoid_moves[0] = 0;
    if (!fen) return reject(pos, "Engine: no FEN text");

    // Placement, rank 8 down to rank 1.
    const char* c = fen;
    // Rank 7 is the eighth rank. '-' counts as one empty square, and unknown characters are
    // ignored.
    int rank = 7, file = 0;
    for (; *c && *c != ' '; ++c) {
        if (*c == '/') {
            if (--rank < 0) return reject(pos, "Engine: FEN text has more than eight ranks");
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else if (*c == '-') {
            ++file;
        } else if (int kind = piece_kind_of_letter(*c)) {
            // A piece is rejected once file exceeds 7, but a digit run only once file exceeds 8,
            // since a rank may end at file 8: "44" passes and "45" is rejected.
            if (file > 7) return reject(pos, "Engine: FEN rank has more than eight squares");
            const int side = (*c & 0x20) ? BLACK : WHITE;
            const int square = make_square(file, rank);
            pos->board[square] = int8_t(side == WHITE ? kind : -kind);
            pos->pieces[side][0] |= square_bit(square);
            ++file;
            continue;
        } else {
            continue;
        }
        if (file > 8) return reject(pos, "Engine: FEN rank has more than eight squares");
    }

    // Side to move, castling, en passant; fields missing at the end of the text are empty.
    auto skip_spaces = [&c] { while (*c == ' ') ++c; };
    auto skip_one = [&c] { if (*c) ++c; };
    // Skips the single separator after the placement; at the end of the text it does nothing.
    skip_one();
    // Any other character, including a missing field, gives black to move.
    pos->side_to_move = *c == 'w' ? WHITE : BLACK;
    skip_one();
    skip_spaces();
    int rights = 0;
    if (*c == '-') {
        skip_one();
    } else {
        // Letters are taken only in the order K, Q, k, q, setting bits 1, 2, 4 and 8; for example
        // "Kq" gives 9.
        const char letters[4] = {'K', 'Q', 'k', 'q'};
        for (int i = 0; i < 4; ++i)
            if (*c == letters[i]) {
                rights |= 1 << i;
                ++c;
            }
    }
    skip_one();
    skip_spaces();
    int ep = 0;
    if (*c == '-') {
        skip_one();
    } else if (*c) {
        // If the file letter passes, the rank digit is still checked, so a text ending after the
        // letter is rejected.
        if (c[0] < 'a' || c[0] > 'h' || c[1] < '1' || c[1] > '8')
            return reject(pos, "Engine: FEN en-passant square is off the board");
        ep = make_square(c[0] - 'a', c[1] - '1');
        c += 2;
    }
    // Any text left over, such as move counters, goes to read_epd_operations, which ignores
    // operations other than bm and am.
    skip_one();
    skip_spaces();

    for (int side = WHITE; side <= BLACK; ++side) {
        SquareSet kings = 0, pawns = 0;
        for (int s = 0; s < 64; ++s) {
            if (!(pos->pieces[side][0] & square_bit(s))) continue;
            // The board value is signed by side, so its absolute value is the kind.
            const int kind = pos->board[s] < 0 ? -pos->board[s] : pos->board[s];
            if (kind == KING) kings |= square_bit(s);
            if (kind == PAWN) pawns |= square_bit(s);
        }
        if (count_squares(kings) != 1) return reject(pos, "Engine: FEN side without exactly one king");
        if (count_squares(pos->pieces[side][0]) > 16)
            return reject(pos, "Engine: FEN side with more than sixteen pieces");
        if (pawns & (rank_masks[0] | rank_masks[7]))
            return reject(pos, "Engine: FEN pawn on the first or last rank");
    }
    pos->castling_rights = possible_rights(pos, rights);
    pos->ep_square = ep ? possible_ep_square(pos, ep) : 0;

    rebuild_position(pos);
    pos->ply_count = 0;
    // SAN moves are matched against the rebuilt position, so the operations are read last.
    if (epd) read_epd_operations(pos, c, epd);
    return true;
}

EnginePosition* position_from_fen(const char* fen, EpdMoves* epd, bool* accepted) {
    // calloc gives a zeroed record and stack, so a rejected text still leaves defined contents.
    auto* pos = static_cast<EnginePosition*>(std::calloc(1, sizeof(EnginePosition)));
    auto* stack = static_cast<UndoRecord*>(std::calloc(UNDO_STACK_SIZE, sizeof(UndoRecord)));
    if (!pos || !stack) {
        platform::Log("Engine: out of memory for a position");
        std::exit(1);
    }
    pos->undo_stack = pos->undo_top = stack;
    const bool ok = parse_fen(pos, fen, epd);
    if (accepted) *accepted = ok;
    // The current undo record's fifty-move count is reset whether the text was accepted or not.
    pos->undo_top->fifty_count = 0;
    return pos;
}

EnginePosition* position_copy(const EnginePosition* pos) {
    auto* copy = static_cast<EnginePosition*>(std::malloc(sizeof(EnginePosition)));
    auto* stack = static_cast<UndoRecord*>(std::malloc(UNDO_STACK_SIZE * sizeof(UndoRecord)));
    if (!copy || !stack) {
        platform::Log("Engine: out of memory for a position");
        std::exit(1);
    }
    // memcpy also copies the original's stack pointers, so the next two lines repoint them to the
    // new stack at the same depth.
    std::memcpy(static_cast<void*>(copy), pos, sizeof *pos);
    std::memcpy(static_cast<void*>(stack), pos->undo_stack, UNDO_STACK_SIZE * sizeof(UndoRecord));
    copy->undo_stack = stack;
    copy->undo_top = stack + (pos->undo_top - pos->undo_stack);
    return copy;
}

void position_free(EnginePosition* pos) {
    // A null pointer is accepted and ignored.
    if (!pos) return;
    std::free(pos->undo_stack);
    std::free(pos);
}
