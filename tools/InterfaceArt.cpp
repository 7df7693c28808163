/*
 * Draws the generator's interface pictures, each on a new canvas of the size asked for, with every
 * proportion a fraction of that size. Shapes are signed distance functions in pixels built from
 * the Shapes.h helpers, so each picture keeps one-pixel soft edges at any scale. Plain shapes go
 * straight through Canvas::fill and fillColor. Shapes that need a shadow or glow are first made
 * into masks with shapeMask, then shifted, dilated or blurred. The player badge and the launch
 * picture also draw a king through renderPiece, and the launch title comes from FontBook.
 */
#include "tools/InterfaceArt.h"

#include "tools/PieceArt.h"
#include "tools/Shapes.h"

#include <cmath>
#include <functional>

namespace assets {

namespace {

using Sdf = std::function<float(float, float)>;

// White icon shape with a soft dark shadow so it reads on light and dark grounds.
Canvas iconFrom(const Sdf& shape, int size) {
    // The icon sits on a dark shadow cast down and right by size/50 and blurred by size/40, each
    // at least 1 pixel. A 120-pixel icon gets a 2-pixel offset and a blur radius of 3.
    Canvas c(size, size);
    Mask m = shapeMask(size, size, shape);
    int off = std::max(1, size / 50);
    c.fillMask(m.shifted(off, off).blurred(std::max(1, size / 40)), 0, 0, rgb(0, 0, 0, 0.55f));
    c.fillMask(m, 0, 0, rgb(255, 255, 255));
    return c;
}

// Approximates the arc from angle a0 to a1 with 48 straight segments and keeps the nearest one, so
// the result is the distance to a stroked arc.
float arc(float x, float y, float cx, float cy, float r, float a0, float a1, float w) {
    float d = 1e30f;
    const int steps = 48;
    for (int i = 0; i < steps; ++i) {
        float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
        d = std::min(d, segment(x, y, {cx + r * std::cos(t0), cy + r * std::sin(t0)},
                                {cx + r * std::cos(t1), cy + r * std::sin(t1)}, w));
    }
    return d;
}

}  // namespace

Canvas renderToolbar(int width, int height) {
    Canvas c(width, height);
    float w = float(width), h = float(height), r = h * 0.3f;
    // The box is inset one pixel from each side, so its soft edge stays inside the picture.
    auto box = [&](float x, float y) { return roundedBox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r); };
    c.fill(0, 0, w, h, box, [&](float, float y) { return mix(rgb(70, 70, 74), rgb(8, 8, 10), y / h); });
    // Adding h * 0.03 to the box distance moves that contour inward, so the translucent ring sits
    // just inside the toolbar's edge.
    c.fillColor(0, 0, w, h, [&](float x, float y) { return ring(box(x, y) + h * 0.03f, h * 0.025f); },
                rgb(255, 255, 255, 0.35f));
    return c;
}

Canvas renderIcon(Icon icon, int size) {
    float s = float(size), cx = s / 2, cy = s / 2, w = s * 0.035f;
    // An Icon value not handled here falls through to a blank transparent canvas.
    switch (icon) {
    case Icon::Play:
        return iconFrom(
            [=](float x, float y) {
                std::vector<Pt> tri = {{cx - s * 0.11f, cy - s * 0.17f}, {cx + s * 0.18f, cy}, {cx - s * 0.11f, cy + s * 0.17f}};
                // The outer circle ring and the triangle are joined by taking the smaller
                // distance. Subtracting s * 0.01 grows the triangle by that amount.
                return std::min(ring(circle(x, y, cx, cy, s * 0.38f), 2 * w), polygon(x, y, tri) - s * 0.01f);
            },
            size);
    case Icon::Undo:
        return iconFrom(
            [=](float x, float y) {
                float r = s * 0.25f, ay = cy + s * 0.05f;
                // The arc runs from the left (-pi) round to just past straight down (0.45 pi,
                // since y grows downwards). The arrow head sits at its left end at cx - r.
                float body = arc(x, y, cx, ay, r, -kPi, kPi * 0.45f, w * 1.2f);
                std::vector<Pt> head = {{cx - r - s * 0.13f, ay - s * 0.02f},
                                        {cx - r + s * 0.13f, ay - s * 0.02f},
                                        {cx - r, ay + s * 0.15f}};
                return std::min(body, polygon(x, y, head));
            },
            size);
    case Icon::Settings:
        return iconFrom(
            [=](float x, float y) {
                float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
                // cos(8a) makes eight teeth. Scaling by 2.5 and clamping flattens their tips and
                // roots, and the 0.5 terms map the result to 0..1.
                float tooth = std::clamp(std::cos(8 * a) * 2.5f, -1.0f, 1.0f) * 0.5f + 0.5f;
                // The outer radius runs from 0.27s at a root to 0.36s at a tip: 27 to 36 pixels
                // for a 100-pixel icon.
                float outer = r - (s * 0.27f + s * 0.09f * tooth);
                // Intersects the gear with the outside of a hole of radius 0.11s. The 0.8 factor
                // shrinks distances, which widens the soft edge to about 1.25 pixels.
                return std::max(outer * 0.8f, -(r - s * 0.11f));
            },
            size);
    case Icon::Info:
        return iconFrom(
            [=](float x, float y) {
                float d = ring(circle(x, y, cx, cy, s * 0.38f), 2 * w);
                d = std::min(d, circle(x, y, cx, cy - s * 0.17f, s * 0.055f));
                return std::min(d, roundedBox(x, y, cx, cy + s * 0.08f, s * 0.045f, s * 0.15f, s * 0.02f));
            },
            size);
    }
    return Canvas(size, size);
}

Canvas renderClock(int width, int height) {
    Canvas c(width, height);
    float w = float(width), h = float(height), r = h * 0.22f, bezel = h * 0.07f;
    auto outer = [&](float x, float y) { return roundedBox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r); };
    auto inner = [&](float x, float y) {
        return roundedBox(x, y, w / 2, h / 2, w / 2 - 1 - bezel, h / 2 - 1 - bezel, r - bezel * 0.6f);
    };
    c.fill(0, 0, w, h, outer, [&](float, float y) { return mix(rgb(168, 176, 180), rgb(52, 58, 62), y / h); });
    c.fill(0, 0, w, h, inner, [&](float x, float y) {
        // The inner panel is lighter near its top edge, fading over half the height, and the scale
        // factor brightens it by up to 15% at the horizontal centre.
        float glow = 1.0f - smoothstep(0, h * 0.5f, y - bezel);
        Rgba base = mix(rgb(8, 22, 20), rgb(18, 40, 38), glow * 0.6f);
        return scaled(base, 1.0f + 0.15f * (1 - std::fabs(x / w - 0.5f) * 2));
    });
    c.fillColor(0, 0, w, h, [&](float x, float y) { return ring(inner(x, y), std::max(1.0f, h * 0.015f)); },
                rgb(0, 0, 0, 0.8f));
    return c;
}

Canvas renderPlayer(const FontBook& fonts, bool white, int size) {
    Canvas c(size, size);
    float s = float(size), cx = s / 2, cy = s / 2, r = s * 0.46f;
    c.fill(0, 0, s, s, [&](float x, float y) { return circle(x, y, cx, cy, r); },
           [&](float x, float y) { return mix(rgb(232, 204, 136), rgb(140, 104, 44), (x + y) / (2 * s)); });
    // The inner disc runs its gradient the opposite way to the rim, which gives the badge a
    // bevelled look.
    c.fill(0, 0, s, s, [&](float x, float y) { return circle(x, y, cx, cy, r * 0.84f); },
           [&](float x, float y) { return mix(rgb(120, 88, 36), rgb(208, 176, 104), (x + y) / (2 * s)); });
    int inner = int(s * 0.78f);
    // The king is 78% of the badge and centred by offsetting half the leftover space.
    c.draw(renderPiece(fonts, skinStyles()[0], white, Piece::King, inner), int((s - inner) / 2), int((s - inner) / 2));
    return c;
}

Canvas renderActivityDot(int size) {
    Canvas c(size, size);
    float s = float(size), h = s / 2;
    c.fill(0, 0, s, s, [&](float x, float y) { return circle(x, y, h, h, h - 0.5f); },
           [&](float x, float y) {
               float t = std::hypot(x - h, y - h) / h;
               // Colour moves outward to teal, reaching it at 1/1.3 of the radius. Alpha stays 1
               // to 0.6 of the radius, then falls to 0.4 at the rim.
               return withAlpha(mix(rgb(230, 255, 255), rgb(58, 197, 204), t * 1.3f), 1.0f - smoothstep(0.6f, 1.0f, t) * 0.6f);
           });
    return c;
}

Canvas renderPaper(int width, int height) {
    Canvas c(width, height);
    float w = float(width), h = float(height);
    Rgba light = rgb(244, 230, 196), dark = rgb(214, 190, 140), burnt = rgb(150, 104, 54);
    c.paintAll([&](float x, float y) {
        float u = x / 160.0f, v = y / 160.0f;  // texture scale in pixels keeps stains alike at any size
        float stain = fbm(u * 2, v * 2, 41, 5);
        float fibre = valueNoise(x / 2.5f, y / 14.0f, 43) * 0.5f + valueNoise(x / 11.0f, y / 1.8f, 47) * 0.5f;
        Rgba col = mix(light, dark, stain * 0.9f - 0.15f);
        col = scaled(col, 0.97f + 0.06f * fibre);
        // edge is the distance to the nearest side as a fraction of the shorter side. Burning is
        // full at the border and gone by 0.075, with noise moving that line by up to 0.015.
        // Squaring burn makes the darkening fall off quickly inward.
        float edge = std::min(std::min(x, w - x), std::min(y, h - y)) / std::min(w, h);
        float burn = 1.0f - smoothstep(0.0f, 0.075f, edge + (fbm(u * 4, v * 4, 53, 3) - 0.5f) * 0.03f);
        return mix(col, burnt, burn * burn * 0.7f);
    });
    return c;
}

Canvas renderMessageBox(int width, int height) {
    Canvas c(width, height);
    float w = float(width), h = float(height), m = std::min(w, h);
    float inset = m * 0.035f, r = m * 0.09f;
    auto box = [&](float x, float y) { return roundedBox(x, y, w / 2, h / 2, w / 2 - inset, h / 2 - inset, r); };
    Mask shape = shapeMask(width, height, box);
    // The shadow drops inset * 0.4 pixels and blurs by as much. With m 200, inset is 7, so both
    // come to 2 pixels.
    c.fillMask(shape.shifted(0, int(inset * 0.4f)).blurred(std::max(1, int(inset * 0.4f))), 0, 0, rgb(0, 0, 0, 0.45f));
    c.fill(0, 0, w, h, box, [&](float x, float y) {
        float stain = fbm(x / 120.0f, y / 120.0f, 61, 4);
        return mix(rgb(250, 240, 214), rgb(230, 212, 170), stain);
    });
    Rgba brown = rgb(102, 54, 8);
    // Two rings are drawn at different inward offsets of the box contour, 0.035m and 0.075m,
    // giving a heavy border and a thinner inner one.
    c.fillColor(0, 0, w, h, [&](float x, float y) { return ring(box(x, y) + m * 0.035f, m * 0.02f); }, brown);
    c.fillColor(0, 0, w, h, [&](float x, float y) { return ring(box(x, y) + m * 0.075f, m * 0.008f); },
                withAlpha(brown, 0.7f));
    return c;
}

Canvas renderChoiceMark(int width, int height) {
    Canvas c(width, height);
    float w = float(width), h = float(height), m = std::min(w, h);
    // The stroke is at least 2 pixels, so small marks keep a visible outline.
    float t = std::max(2.0f, m * 0.05f);
    auto box = [&](float x, float y) {
        return roundedBox(x, y, w / 2, h / 2, w / 2 - t, h / 2 - t, m * 0.16f);
    };
    Rgba brown = rgb(102, 54, 8);
    c.fillColor(0, 0, w, h, box, withAlpha(brown, 0.10f));
    c.fillColor(0, 0, w, h, [&](float x, float y) { return ring(box(x, y), t); }, withAlpha(brown, 0.9f));
    return c;
}

Canvas renderPerson(bool light, int size) {
    Canvas c(size, size);
    float s = float(size);
    Rgba fill = light ? rgb(248, 243, 232) : rgb(52, 46, 42);
    Rgba line = light ? rgb(40, 32, 26) : rgb(10, 8, 6);
    auto head = [&](float x, float y) { return circle(x, y, s * 0.5f, s * 0.32f, s * 0.17f); };
    auto body = [&](float x, float y) {
        // Taking the max with y - 0.93s intersects the ellipse with everything above that line,
        // cutting the body off flat near the bottom.
        return std::max(ellipse(x, y, s * 0.5f, s * 0.92f, s * 0.33f, s * 0.36f), y - s * 0.93f);
    };
    float lw = s * 0.035f;
    // The body is painted first so that the head and its outline lie over it. Each part's ring
    // follows its own contour.
    for (auto part : {Sdf(body), Sdf(head)}) {
        c.fill(0, 0, s, s, part, [&](float x, float) { return scaled(fill, 1.0f + 0.1f * (0.5f - x / s)); });
        c.fillColor(0, 0, s, s, [&](float x, float y) { return ring(part(x, y), lw); }, line);
    }
    return c;
}

Canvas renderSnowflake(int variant, int size) {
    float s = float(size), cx = s / 2, cy = s / 2, R = s * 0.44f, w = std::max(0.6f, s * 0.035f);
    // The variant moves the two side branches along the arm and changes their lengths. For variant
    // 2, b1 is 0.44 and b2 is 0.72 of R, with lengths 0.22R and 0.20R.
    float b1 = 0.3f + 0.07f * variant, b2 = 0.62f + 0.05f * (variant % 3);
    float l1 = R * (0.22f + 0.05f * (variant % 2)), l2 = R * (0.16f + 0.04f * ((variant + 1) % 2));
    auto arm = [&](float x, float y) {
        float d = segment(x, y, {0, 0}, {R, 0}, w);
        for (auto [at, len] : {std::pair{b1, l1}, std::pair{b2, l2}}) {
            Pt base{R * at, 0};
            // Branches leave the arm at 60 degrees: 0.5 and 0.866 are cos and sin of that angle.
            d = std::min(d, segment(x, y, base, {base.x + len * 0.5f, len * 0.866f}, w * 0.85f));
        }
        if (variant == 4) d = std::min(d, circle(x, y, R * 0.95f, 0, w * 1.6f));
        return d;
    };
    auto flake = [&](float x, float y) {
        float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // Adding pi/2 makes angle 0 point straight up, so one arm is vertical.
        float a = std::atan2(dy, dx) + kPi / 2;
        float sector = kPi / 3;
        // Adding 8 pi keeps fmod's argument positive for any atan2 result, folding every direction
        // into one 60-degree sector.
        a = std::fmod(a + 2 * kPi * 4, sector);
        if (a > sector / 2) a = sector - a;  // mirror: each arm is symmetric
        // The point is rotated into the arm's own frame, with x along the arm, so one arm function
        // draws all six.
        float d = arm(r * std::cos(a), r * std::sin(a));
        return std::min(d, circle(x, y, cx, cy, s * (0.06f + 0.02f * (variant % 2))));
    };
    Canvas c(size, size);
    Mask m = shapeMask(size, size, flake);
    // The glow is the flake grown by 4% of its size and blurred, drawn pale blue beneath the white
    // shape.
    c.fillMask(m.dilated(std::max(1.0f, s * 0.04f)).blurred(std::max(1, size / 24)), 0, 0, rgb(120, 170, 220, 0.5f));
    c.fillMask(m, 0, 0, rgb(255, 255, 255));
    return c;
}

Canvas renderLaunch(const FontBook& fonts, int width, int height, float scale) {
    Canvas c(width, height);
    float w = float(width), h = float(height), m = std::min(w, h);
    float cx = w / 2, cy = h * 0.42f;
    c.paintAll([&](float x, float y) {
        float r = std::hypot((x - cx) / w, (y - cy) / h);
        Rgba col = mix(rgb(92, 54, 28), rgb(14, 8, 4), smoothstep(0.0f, 0.75f, r));
        // A faint board pattern across the whole picture.
        float cell = m / 8;
        // Cells are one eighth of the shorter side and are counted from the glow centre. The
        // parity test works for negative indices too, so the pattern stays checkered across the
        // centre.
        int ix = int(std::floor((x - cx) / cell)), iy = int(std::floor((y - cy) / cell));
        if ((ix + iy) & 1) col = scaled(col, 1.07f);
        return col;
    });
    // Glow behind the king.
    c.fill(0, 0, w, h, [&](float x, float y) { return circle(x, y, cx, cy, m * 0.3f); },
           [&](float x, float y) {
               float t = std::hypot(x - cx, y - cy) / (m * 0.3f);
               // The glow's alpha falls with the square of the distance from the centre, from 0.28
               // to 0 at the edge.
               return rgb(255, 210, 140, 0.28f * (1 - t) * (1 - t));
           });
    int king = int(m * 0.36f);
    // The king is centred horizontally and raised so that 55% of its height lies above cy.
    c.draw(renderPiece(fonts, skinStyles()[0], true, Piece::King, king), int(cx - king / 2), int(cy - king * 0.55f));
    Rgba gold = rgb(231, 194, 122);
    // A missing "Papyrus" face falls back through FontBook; an empty mask simply draws nothing.
    Mask title = fonts.text("Papyrus", "Chess", std::max(8, int(m * 0.12f)));
    float ty = cy + king * 0.5f + m * 0.03f;
    c.fillMask(title, int(cx - title.width() / 2), int(ty), gold);
    // The rule sits just under the title and is at least 1 pixel wide. A dot three line-widths in
    // radius marks its centre.
    float lineY = ty + title.height() + m * 0.01f, half = m * 0.22f, lw = std::max(1.0f, scale * 0.75f);
    c.fillColor(0, 0, w, h, [&](float x, float y) { return segment(x, y, {cx - half, lineY}, {cx + half, lineY}, lw); },
                withAlpha(gold, 0.8f));
    c.fillColor(0, 0, w, h, [&](float x, float y) { return circle(x, y, cx, lineY, lw * 3); }, gold);
    return c;
}

}  // namespace assets
