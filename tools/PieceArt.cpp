/*
 * Draws the chess pieces, draughts discs and skin previews into Canvas pictures, using the colours
 * and switches of one SkinStyle. renderPiece takes two font glyphs for a piece and aligns them in
 * a square. It builds a hole-free silhouette and an outer rim, then paints shadow, body gradient,
 * optional snow and lines in that order, so each later fill covers the earlier ones. renderDisc
 * builds its disc from signed distance shapes instead of glyphs. renderSkinDemo puts board cells
 * and renderPiece pictures together into a two-row board corner.
 */
#include "tools/PieceArt.h"

#include "tools/BoardArt.h"
#include "tools/Shapes.h"

#include <cmath>

namespace assets {

// Each entry fills the SkinStyle fields in declaration order: prefix, name, the four white
// colours, the four black colours, outline fraction, shadow, snowCap. The empty prefix of the
// first entry gives the unprefixed file names.
const std::vector<SkinStyle>& skinStyles() {
    static const std::vector<SkinStyle> skins = {
        // Classic: ivory and ebony, shaded, with a soft shadow.
        {"", "Classic", rgb(255, 252, 242), rgb(222, 208, 180), rgb(28, 24, 20), rgb(28, 24, 20),
         rgb(84, 76, 70), rgb(18, 15, 13), rgb(10, 8, 7), rgb(226, 216, 198), 0.012f, true, false},
        // Christmas: frosty white with red lines, fir green with gold, snow on every piece.
        {"skin1_", "Christmas", rgb(228, 240, 250), rgb(184, 210, 232), rgb(170, 18, 30),
         rgb(170, 18, 30), rgb(44, 130, 72), rgb(12, 62, 32), rgb(6, 34, 16), rgb(238, 196, 76),
         0.014f, true, true},
        // Flat: plain colours, no shading, no shadow.
        {"skin2_", "Flat", rgb(248, 248, 244), rgb(248, 248, 244), rgb(84, 98, 110), rgb(84, 98, 110),
         rgb(58, 72, 86), rgb(58, 72, 86), rgb(34, 44, 54), rgb(236, 238, 232), 0.008f, false, false},
    };
    return skins;
}

const char* pieceName(Piece p) {
    static const char* names[] = {"King", "Queen", "Rook", "Bishop", "Knight", "Pawn"};
    // Indexes by the enumerator's value, so this table's order must match Piece and p must be one
    // of its six values.
    return names[int(p)];
}

namespace {

// Places a glyph mask into a square mask of the picture's size at (dx, dy).
Mask placed(const Mask& glyph, int size, int dx, int dy) {
    // Output pixel (x, y) reads glyph pixel (x - dx, y - dy), so a glyph pixel at (gx, gy) lands
    // at (gx + dx, gy + dy).
    Mask out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) out.ref(x, y) = glyph.at(x - dx, y - dy);
    return out;
}

// The top band of a silhouette, of a wavy depth, as a cap of snow.
Mask snowCap(const Mask& sil, int size) {
    Mask cap(size, size);
    for (int x = 0; x < size; ++x) {
        // Per column, top becomes the first row whose coverage passes one half. A column with none
        // stays at -1 and gets no snow.
        int top = -1;
        for (int y = 0; y < size; ++y)
            if (sil.at(x, y) > 0.5f) {
                top = y;
                break;
            }
        if (top < 0) continue;
        // With size 280 at x = 0 both sines are 0, so depth = 0.06 * 280 = 16.8 px. The two sines
        // move it by up to 0.032 * size either way, which makes the lower edge wavy.
        float depth = size * (0.06f + 0.02f * std::sin(x * 37.0f / size) + 0.012f * std::sin(x * 91.0f / size));
        for (int y = 0; y < size; ++y) {
            // t is 1 down to about top + depth - 0.5 and then falls to 0 over one pixel, which
            // gives a soft lower edge. Taking the min with the silhouette keeps the snow inside
            // the piece.
            float t = std::clamp(top + depth - y + 0.5f, 0.0f, 1.0f);
            cap.ref(x, y) = std::min(sil.at(x, y), t);
        }
    }
    return cap;
}

// Snow with a bluish shadow under its lower edge.
void drawSnow(Canvas& c, const Mask& sil, int size, Rgba shade) {
    Mask cap = snowCap(sil, size);
    // The shade is the cap moved down by max(1, size / 90) px (3 px at 280) and clipped to the
    // silhouette. It is painted first, so the white cap on the next line leaves only a thin strip
    // below its lower edge.
    c.fillMask(cap.shifted(0, std::max(1, size / 90)).intersect(sil), 0, 0, shade);
    c.fillMask(cap, 0, 0, rgb(255, 255, 255));
}

void drawShadow(Canvas& c, const Mask& shape, int size) {
    // At size 280, off = lround(5.6) = 6, so the shadow is moved 3 px right and 6 px down and
    // blurred by max(1, int(3.36)) = 3.
    int off = std::max(1, int(std::lround(size * 0.02f)));
    Mask shadow = shape.shifted(off / 2, off).blurred(std::max(1, int(size * 0.012f)));
    c.fillMask(shadow, 0, 0, rgb(0, 0, 0, 0.38f));
}

// Vertical body gradient with a little light from the left.
auto bodyPaint(Rgba top, Rgba bottom, float y0, float y1, int size) {
    return [=](float x, float y) {
        // t runs from 0 at y0 to 1 at y1; the max with 1 avoids dividing by zero when the bounds
        // are flat. The brightness factor is 1.05 at x = 0 and 0.95 at x = size.
        float t = (y - y0) / std::max(1.0f, y1 - y0);
        Rgba c = mix(top, bottom, t);
        return scaled(c, 1.0f + 0.10f * (0.5f - x / size));
    };
}

}  // namespace

Canvas renderPiece(const FontBook& fonts, const SkinStyle& skin, bool white, Piece piece, int size) {
    // The font size is 1.09 times the picture side, e.g. 280 px gives 305.
    int pt = int(std::lround(size * 1.09f));
    Mask outlineGlyph = fonts.glyph("DejaVu Sans", char32_t(0x2654 + int(piece)), pt);
    Mask solidGlyph = fonts.glyph("DejaVu Sans", char32_t(0x265A + int(piece)), pt);
    Canvas c(size, size);
    // If either glyph is empty, the blank canvas is returned as created.
    if (outlineGlyph.width() == 0 || solidGlyph.width() == 0) return c;

    int x0, y0, x1, y1;
    // The bounds are taken over the union of both glyphs at threshold 0.1, so both glyphs share
    // one offset and stay aligned.
    outlineGlyph.unite(solidGlyph).bounds(x0, y0, x1, y1, 0.1f);
    // dx centres the glyphs horizontally; dy puts their bottom at 0.91 of the side, e.g. near row
    // 255 for size 280.
    int dx = int(std::lround(size * 0.5f - (x0 + x1) * 0.5f));
    int dy = int(std::lround(size * 0.91f - y1));
    Mask outline = placed(outlineGlyph, size, dx, dy);
    Mask solid = placed(solidGlyph, size, dx, dy);

    Mask sil = outline.unite(solid).holesFilled();
    // The rim is the band between the silhouette and its dilation by outline * size, e.g. Classic
    // 0.012 * 280 = 3.36 px.
    Mask outer = sil.dilated(size * skin.outline);
    Mask rim = outer.minus(sil);
    float top = float(y0 + dy), bottom = float(y1 + dy);

    // The shadow uses the dilated shape so that it matches the rimmed outline, and it goes first
    // so the body covers it.
    if (skin.shadow) drawShadow(c, outer, size);
    if (white) {
        c.fillMask(sil, 0, 0, bodyPaint(skin.whiteTop, skin.whiteBottom, top, bottom, size));
        if (skin.snowCap) drawSnow(c, sil, size, rgb(170, 200, 225));
        // The outline glyph's strokes and the rim are painted last, over the body and any snow.
        c.fillMask(outline.unite(rim), 0, 0, skin.whiteLine);
    } else {
        c.fillMask(sil, 0, 0, bodyPaint(skin.blackTop, skin.blackBottom, top, bottom, size));
        // The filled symbol's inner gaps are its detail lines; keep them off the outer edge.
        Mask detail = sil.eroded(std::max(1.5f, size * 0.012f)).minus(solid);
        if (skin.snowCap) drawSnow(c, sil, size, rgb(150, 180, 200));
        c.fillMask(detail, 0, 0, skin.blackDetail);
        // The outer line is the rim plus the silhouette's edge band, the band being its difference
        // from an erosion by max(1, 0.006 * size) (1.68 px at 280). It is painted last, over
        // detail and snow.
        c.fillMask(rim.unite(sil.minus(sil.eroded(std::max(1.0f, size * 0.006f)))), 0, 0, skin.blackLine);
    }
    return c;
}

Canvas renderDisc(const SkinStyle& skin, bool white, bool crowned, int size) {
    Canvas c(size, size);
    // At size 280: cx 140, cy 131.6, r 112, edge 14. The side is the same circle lowered by edge,
    // which gives the disc its thickness.
    float s = float(size), cx = s * 0.5f, cy = s * 0.47f, r = s * 0.40f, edge = s * 0.05f;
    Rgba top = white ? skin.whiteTop : skin.blackTop;
    Rgba bottom = white ? skin.whiteBottom : skin.blackBottom;
    Rgba line = white ? skin.whiteLine : skin.blackLine;
    // The crown is drawn in the line colour on white discs and in the detail colour on black ones.
    Rgba detail = white ? skin.whiteLine : skin.blackDetail;
    float lw = std::max(1.0f, s * 0.012f);

    if (skin.shadow) {
        drawShadow(c, shapeMask(size, size, [&](float x, float y) { return circle(x, y, cx, cy + edge, r); }), size);
    }
    // The side of the disc, then its face.
    auto side = [&](float x, float y) {
        // The min of the two distances is their union: the lowered circle plus a band 2r wide
        // spanning cy to cy + edge. Together they form the side of a cylinder between the face and
        // its lowered copy.
        return std::min(circle(x, y, cx, cy + edge, r), std::max(std::fabs(x - cx) - r, std::fabs(y - cy - edge * 0.5f) - edge * 0.5f));
    };
    // The side is filled at 0.78 of the bottom colour and then outlined with a ring lw wide.
    c.fillColor(0, 0, s, s, side, scaled(bottom, 0.78f));
    c.fillColor(0, 0, s, s, [&](float x, float y) { return ring(side(x, y), lw); }, line);
    c.fill(0, 0, s, s, [&](float x, float y) { return circle(x, y, cx, cy, r); },
           [&](float x, float y) {
               // t is 0 at the top of the face and 1 at its bottom, with the same light from the
               // left as bodyPaint.
               float t = (y - (cy - r)) / (2 * r);
               return scaled(mix(top, bottom, t), 1.0f + 0.10f * (0.5f - x / s));
           });
    // Grooves on the face.
    for (float k : {0.78f, 0.56f}) {
        // The grooves are rings at 78% and 56% of the radius, in the line colour at 45% alpha.
        Rgba g = withAlpha(line, 0.45f);
        c.fillColor(0, 0, s, s, [&](float x, float y) { return ring(circle(x, y, cx, cy, r * k), lw * 0.8f); }, g);
    }
    // The face's outer ring, 1.4 lw wide, is drawn after the grooves so it sits over them.
    c.fillColor(0, 0, s, s, [&](float x, float y) { return ring(circle(x, y, cx, cy, r), lw * 1.4f); }, line);
    if (crowned) {
        // The crown is w = 0.95r wide and h = 0.62r high. Its seven points run from the left base
        // corner through three tips (indices 1, 3 and 5) and two dips to the right base corner.
        float w = r * 0.95f, h = r * 0.62f, bx = cx - w / 2, by = cy + h * 0.45f;
        std::vector<Pt> crown = {{bx, by},
                                 {bx - w * 0.06f, by - h},
                                 {bx + w * 0.27f, by - h * 0.48f},
                                 {cx, by - h * 1.12f},
                                 {bx + w * 0.73f, by - h * 0.48f},
                                 {bx + w * 1.06f, by - h},
                                 {bx + w, by}};
        c.fillColor(0, 0, s, s, [&](float x, float y) { return polygon(x, y, crown); }, detail);
        // Each of the three tips gets a ball of radius 0.08r.
        for (Pt p : {crown[1], crown[3], crown[5]})
            c.fillColor(0, 0, s, s, [&](float x, float y) { return circle(x, y, p.x, p.y, r * 0.08f); }, detail);
    }
    if (skin.snowCap) {
        // A few flakes of snow resting on the disc.
        for (int i = 0; i < 5; ++i) {
            // The angles run from 1.15π to 1.83π. With y pointing down, the sine is negative
            // there, so the flakes sit on the upper part of the rim at 0.9r. Their radius
            // alternates between 0.035s and 0.045s.
            float a = kPi * (1.15f + 0.17f * i), fx = cx + std::cos(a) * r * 0.9f, fy = cy + std::sin(a) * r * 0.9f;
            c.fillColor(0, 0, s, s, [&](float x, float y) { return circle(x, y, fx, fy, s * (0.035f + 0.01f * (i % 2))); },
                        rgb(255, 255, 255));
        }
    }
    return c;
}

Canvas renderSkinDemo(const FontBook& fonts, const SkinStyle& skin, int width, int height) {
    Canvas c(width, height);
    // For 600 x 310: frame 10, cell 145, bw 600, bh 310, ox = oy = 0, so the preview fills the
    // picture exactly.
    int frame = std::max(4, height / 30);
    int cell = (height - 2 * frame) / 2;
    int bw = cell * 4 + 2 * frame, bh = cell * 2 + 2 * frame;
    int ox = (width - bw) / 2, oy = (height - bh) / 2;
    c.fillColor(0, 0, float(width), float(height),
                [&](float x, float y) {
                    // The wooden frame is a rounded box around the 4 x 2 cells, with a corner
                    // radius of 1.5 frame.
                    return roundedBox(x, y, ox + bw * 0.5f, oy + bh * 0.5f, bw * 0.5f, bh * 0.5f, frame * 1.5f);
                },
                rgb(150, 98, 52));
    Canvas light = renderCell(true, cell), dark = renderCell(false, cell);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            c.draw((row + col) % 2 == 0 ? light : dark, ox + frame + col * cell, oy + frame + row * cell);
    const Piece topRow[] = {Piece::Rook, Piece::Knight, Piece::Queen, Piece::King};
    const Piece bottomRow[] = {Piece::Pawn, Piece::Bishop, Piece::Knight, Piece::Pawn};
    for (int col = 0; col < 4; ++col) {
        // Black pieces fill the top row and white pieces the bottom row.
        c.draw(renderPiece(fonts, skin, false, topRow[col], cell), ox + frame + col * cell, oy + frame);
        c.draw(renderPiece(fonts, skin, true, bottomRow[col], cell), ox + frame + col * cell, oy + frame + cell);
    }
    if (skin.snowCap) {
        for (int i = 0; i < 40; ++i) {
            // The 40 flakes come from hash01 with seed 77, so they fall in the same places every
            // run. Their radius ranges from 0.006 to 0.016 of the height.
            float fx = hash01(i, 1, 77) * width, fy = hash01(i, 2, 77) * height;
            float fr = height * (0.006f + 0.01f * hash01(i, 3, 77));
            c.fillColor(fx - fr, fy - fr, fx + fr, fy + fr,
                        [&](float x, float y) { return circle(x, y, fx, fy, fr); }, rgb(255, 255, 255, 0.9f));
        }
    }
    return c;
}

}  // namespace assets
