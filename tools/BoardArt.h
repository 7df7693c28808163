#pragma once
// The board: wooden cells, the wooden border around the board, and the square markers laid
// over it (movable pieces and selection, move destinations).
#include "tools/Canvas.h"

namespace assets {

// A square of light (maple) or dark (walnut) wood; opaque.
Canvas renderCell(bool light, int size);
// The frame around the board; the board covers everything inside `margin` pixels of the edge.
Canvas renderBorder(int size, float margin);
// The frame marking a movable or selected piece, tuned for a light or a dark square.
Canvas renderHighlight(bool onLight, int size);
// A destination marker: a centre dot for an empty square and corner wedges that stay visible
// around a piece standing on a square that can be taken.
Canvas renderMoveMarker(bool onLight, int size);

}  // namespace assets
