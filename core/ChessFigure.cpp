/*
 * Converts chess pieces to and from single FEN letters through one letter table, where a letter's
 * position plus one is the piece kind.
 */
#include "core/ChessFigure.h"

#include <cctype>
#include <cstring>

#include "platform/foundation/Log.h"

namespace {
// Letters of kinds 1..6: king, queen, pawn, rook, bishop, knight.
constexpr const char* kLetters = "KQPRBN";
}  // namespace

std::optional<std::string> ChessFigure::ToString() const {
    if (FigureType_ < 1 || FigureType_ > 6) {
        platform::Log("Invalid figure");
        return std::nullopt;
    }
    char letter = kLetters[FigureType_ - 1];
    // Any side other than 0 writes the lower-case letter.
    if (CheckerType() != 0) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return std::string(1, letter);
}

std::shared_ptr<ChessFigure> ChessFigure::Parse(char c) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A NUL input would otherwise match the table's terminator in strchr and give kind 7.
    if (upper == '\0') return nullptr;
    const char* found = std::strchr(kLetters, upper);
    if (found == nullptr) return nullptr;
    // Example: 'n' upper-cases to 'N', found at index 5, so kind 6 for side 1.
    const int side = (c == upper) ? 0 : 1;
    return std::make_shared<ChessFigure>(side, static_cast<int>(found - kLetters) + 1, 0);
}
