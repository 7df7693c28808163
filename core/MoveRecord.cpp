/*
 * Reads and writes the eight-character move records and splits a history text into parts. parse
 * checks the length and both squares first, then, in Every mode, the side letter, brackets and
 * tag. toString fills the text slot by slot, with a promotion letter taking the tag's place. Each
 * kind-to-character switch has an inverse, so changing one needs the matching change in its
 * partner.
 */
#include "core/MoveRecord.h"

namespace {

// Indexed by CheckerTypeWhite and CheckerTypeBlack, so only those two values may index it.
constexpr char kSideLetters[] = {'W', 'B'};

// The kind a tag stands for, or nothing for a character that is no tag.
std::optional<int> typeForTag(char tag) {
    switch (tag) {
        case '>': return MoveTypeMove;
        case 'x': return MoveTypeCapture;
        case '-': return MoveTypeSkip;
        case '.': return MoveTypeSurrender;
        case '=': return MoveTypeDraw;
        default: return std::nullopt;
    }
}

}  // namespace

std::string SquareName(BoardPosition square) {
    // Ranks count down from row 0: (4, 6) gives 'e' and '8' - 6 = '2', so "e2".
    return {static_cast<char>('a' + square.HorPos), static_cast<char>('8' - square.VerPos)};
}

std::optional<BoardPosition> ParseSquare(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return std::nullopt;
    // The inverse of SquareName: 'e' and '2' give (4, 6).
    return MakeBoardPosition(file - 'a', '8' - rank);
}

std::optional<MoveRecord> MoveRecord::parse(std::string_view text, Check check) {
    if (text.size() != kLength) return std::nullopt;
    const auto from = ParseSquare(text[2], text[3]);
    const auto to = ParseSquare(text[5], text[6]);
    if (!from || !to) return std::nullopt;
    MoveRecord record;
    // Only the black letter gives side 1; in Squares mode any other first character falls to side
    // 0.
    record.side = text[0] == kSideLetters[CheckerTypeBlack] ? CheckerTypeBlack : CheckerTypeWhite;
    record.from = *from;
    record.to = *to;
    // For a tag character promotionFor gives 0, since no tag is also a promotion letter.
    record.promotion = promotionFor(text[4]);
    const auto type = typeForTag(text[4]);
    if (check == Check::Every) {
        const bool sideLetter =
            text[0] == kSideLetters[CheckerTypeWhite] || text[0] == kSideLetters[CheckerTypeBlack];
        // Every mode rejects a fifth character that is neither a tag nor a promotion letter;
        // Squares mode lets it through as a plain step.
        if (!sideLetter || text[1] != '[' || text[7] != ']' || (!type && record.promotion == 0))
            return std::nullopt;
    }
    // A promotion has no tag, so it reads as a plain step even when it captured.
    record.type = type.value_or(MoveTypeMove);
    return record;
}

std::string MoveRecord::toString() const {
    std::string text(kLength, ' ');
    // Any side other than white writes the black letter.
    text[0] = kSideLetters[side != CheckerTypeWhite ? CheckerTypeBlack : CheckerTypeWhite];
    text[1] = '[';
    text.replace(2, 2, SquareName(from));
    // A set promotion hides the tag, which is why a capturing promotion reads back as a step.
    text[4] = promotion != 0 ? promotionLetter(promotion) : tagFor(type);
    text.replace(5, 2, SquareName(to));
    text[7] = ']';
    return text;
}

MoveRecord MoveRecord::turned() const {
    MoveRecord record = *this;
    // Example: W[e2>e4] turns into B[d7>d5].
    record.side = CheckerTypeExtension::GetOpponentType(side);
    record.from = TurnedSquare(from);
    record.to = TurnedSquare(to);
    return record;
}

bool MoveRecord::isSpecial() const {
    return type == MoveTypeSkip || type == MoveTypeSurrender || type == MoveTypeDraw;
}

bool MoveRecord::samePlay(const MoveRecord& other) const {
    // A special and a non-special record never match, since their types differ; two specials match
    // on kind alone, whatever their filler squares.
    if (isSpecial() || other.isSpecial()) return type == other.type;
    return *this == other;
}

char MoveRecord::tagFor(int type) {
    switch (type) {
        case MoveTypeMove: return '>';
        case MoveTypeCapture: return 'x';
        case MoveTypeSkip: return '-';
        case MoveTypeSurrender: return '.';
        case MoveTypeDraw: return '=';
        default: return ' ';
    }
}

char MoveRecord::promotionLetter(int figureType) {
    switch (figureType) {
        case FigureQueen: return 'q';
        case FigureRook: return 'r';
        case FigureBishop: return 'b';
        case FigureKnight: return 'n';
        default: return 'p';
    }
}

int MoveRecord::promotionFor(char letter) {
    switch (letter) {
        case 'q': return FigureQueen;
        case 'r': return FigureRook;
        case 'b': return FigureBishop;
        case 'n': return FigureKnight;
        case 'p': return FigurePawn;
        default: return 0;
    }
}

std::vector<std::string_view> SplitHistory(std::string_view history) {
    std::vector<std::string_view> parts;
    // Without this check the empty text would give one empty part.
    if (history.empty()) return parts;
    for (size_t start = 0;;) {
        const size_t space = history.find(' ', start);
        // On the last part npos is the length, so it takes the rest of the text; a trailing space
        // leaves a final empty part.
        parts.push_back(history.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) return parts;
        start = space + 1;
    }
}
