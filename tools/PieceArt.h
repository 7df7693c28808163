#pragma once
// Chess pieces, draughts discs and skin previews. A piece is drawn from the chess symbols of
// DejaVu Sans: the filled symbol and the outlined one together give the silhouette (holes
// closed), which is filled with the skin's body colours, outlined, and given the symbol's inner
// lines, so every skin shares one recognisable shape.
#include "tools/Canvas.h"
#include "tools/FontBook.h"

#include <string>
#include <vector>

namespace assets {

struct SkinStyle {
    std::string prefix;  // "", "skin1_", "skin2_"
    std::string name;    // display name, for the preview
    Rgba whiteTop, whiteBottom, whiteLine, whiteDetail;
    Rgba blackTop, blackBottom, blackLine, blackDetail;
    float outline;  // extra outer stroke, fraction of the picture side
    bool shadow;    // soft drop shadow
    bool snowCap;   // a cap of snow on top of each piece
};

// The three skins in table order: Classic, Christmas, Flat.
const std::vector<SkinStyle>& skinStyles();

// Piece kinds in the order of the chess symbols (U+2654 onwards).
enum class Piece { King, Queen, Rook, Bishop, Knight, Pawn };
const char* pieceName(Piece p);  // "King", "Queen", ...
constexpr Piece kAllPieces[] = {Piece::King, Piece::Queen, Piece::Rook,
                                Piece::Bishop, Piece::Knight, Piece::Pawn};

Canvas renderPiece(const FontBook& fonts, const SkinStyle& skin, bool white, Piece piece, int size);
Canvas renderDisc(const SkinStyle& skin, bool white, bool crowned, int size);
// A corner of a board with a few of the skin's pieces, for the skin chooser.
Canvas renderSkinDemo(const FontBook& fonts, const SkinStyle& skin, int width, int height);

}  // namespace assets
