#include "core/BoardTypes.h"

std::string BoardPositionToString(BoardPosition p) {
    std::string text(2, ' ');
    text[0] = static_cast<char>('a' + p.HorPos);
    text[1] = static_cast<char>('8' - p.VerPos);
    return text;
}
