/*
 * Names a square through the square naming of history texts.
 */
#include "core/BoardTypes.h"

#include "core/MoveRecord.h"

std::string BoardPositionToString(BoardPosition p) { return SquareName(p); }
