#include "tools/BoardArt.h"

#include "tools/Shapes.h"

#include <cmath>

namespace assets {

namespace {

// Wood with its grain running along x (u across, v along the grain), 0..1 texture coordinates.
float grain(float u, float v, uint32_t seed) {
    float warp = fbm(u * 1.6f, v * 6.0f, seed, 3);
    float rings = std::sin((v * 10.0f + warp * 3.2f) * 2 * kPi);
    float fine = fbm(u * 30.0f, v * 3.0f, seed + 7, 2);
    return 0.5f + 0.28f * rings + 0.22f * (fine - 0.5f) * 2.0f;
}

}  // namespace

Canvas renderCell(bool light, int size) {
    Canvas c(size, size);
    Rgba a = light ? rgb(240, 218, 180) : rgb(178, 122, 78);
    Rgba b = light ? rgb(222, 192, 146) : rgb(146, 94, 56);
    uint32_t seed = light ? 11 : 23;
    c.paintAll([&](float x, float y) { return mix(a, b, grain(y / size, x / size, seed)); });
    return c;
}

Canvas renderBorder(int size, float margin) {
    Canvas c(size, size);
    float s = float(size);
    Rgba woodA = rgb(206, 150, 92), woodB = rgb(170, 112, 60);
    float bevel = s * 0.012f;
    c.paintAll([&](float x, float y) {
        // Each side is its own plank: the grain follows the nearest edge, mitred at the corners.
        float dl = x, dr = s - x, dt = y, db = s - y;
        float across = std::min(std::min(dl, dr), std::min(dt, db));
        bool horizontal = std::min(dt, db) <= std::min(dl, dr);
        float u = horizontal ? x / s : y / s;
        float v = across / s;
        uint32_t seed = horizontal ? (dt < db ? 3U : 5U) : (dl < dr ? 7U : 9U);
        Rgba col = mix(woodA, woodB, grain(u, v * 3.0f, seed));
        // Outer bevel: light from the top left.
        if (across < bevel) {
            bool lit = (dt == across || dl == across);
            col = scaled(col, lit ? 1.18f : 0.72f);
        }
        // A darker groove where the board meets the frame.
        float toBoard = margin - across;
        if (toBoard >= 0 && toBoard < margin * 0.22f) col = scaled(col, 0.80f + 0.2f * (toBoard / (margin * 0.22f)));
        if (across > margin) col = rgb(40, 26, 14);
        // Mitre joints as thin dark lines along the diagonals.
        if (across < margin && std::fabs(std::fabs(x - s * 0.5f) - std::fabs(y - s * 0.5f)) < s * 0.0015f + 0.5f)
            col = scaled(col, 0.75f);
        return col;
    });
    return c;
}

Canvas renderHighlight(bool onLight, int size) {
    Canvas c(size, size);
    float s = float(size), h = s * 0.5f;
    Rgba line = onLight ? rgb(196, 120, 0, 0.95f) : rgb(255, 214, 84, 0.95f);
    float inset = s * 0.045f, width = s * 0.055f, radius = s * 0.12f;
    auto frame = [&](float x, float y) {
        return roundedBox(x, y, h, h, h - inset - width * 0.5f, h - inset - width * 0.5f, radius);
    };
    // Inner glow fading towards the centre, then the frame itself.
    c.fill(0, 0, s, s, [&](float x, float y) { return frame(x, y); },
           [&](float x, float y) {
               float d = -frame(x, y);
               return withAlpha(line, 0.35f * (1.0f - smoothstep(0, s * 0.16f, d)));
           });
    c.fillColor(0, 0, s, s, [&](float x, float y) { return ring(frame(x, y), width); }, line);
    return c;
}

Canvas renderMoveMarker(bool onLight, int size) {
    Canvas c(size, size);
    float s = float(size), h = s * 0.5f;
    Rgba col = onLight ? rgb(40, 110, 60, 0.55f) : rgb(190, 245, 200, 0.55f);
    c.fillColor(0, 0, s, s, [&](float x, float y) { return circle(x, y, h, h, s * 0.15f); }, col);
    float k = s * 0.2f;
    const Pt corners[4][3] = {{{0, 0}, {k, 0}, {0, k}},
                              {{s, 0}, {s, k}, {s - k, 0}},
                              {{0, s}, {0, s - k}, {k, s}},
                              {{s, s}, {s - k, s}, {s, s - k}}};
    for (const auto& t : corners) {
        std::vector<Pt> tri(t, t + 3);
        c.fillColor(0, 0, s, s, [&](float x, float y) { return polygon(x, y, tri); }, col);
    }
    return c;
}

}  // namespace assets
