/*
 * A plain colour value with helpers for common colours. Components are stored as given, and only
 * toByte clamps them.
 */
#pragma once
// A colour with straight (not premultiplied) components from 0 to 1.
#include <cstdint>

namespace platform {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color rgba(double r, double g, double b, double a = 1.0) { return Color{r, g, b, a}; }
    static Color white(double a = 1.0) { return Color{1, 1, 1, a}; }
    static Color black(double a = 1.0) { return Color{0, 0, 0, a}; }
    static Color clear() { return Color{0, 0, 0, 0}; }

    Color withAlpha(double a) const { return Color{red, green, blue, a}; }
    bool isClear() const { return alpha <= 0.0; }
    bool operator==(const Color&) const = default;

    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 128, 1.2 gives 255 and -0.1 gives
    // 0.
    static uint8_t toByte(double v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(v * 255.0 + 0.5);
    }
};

}  // namespace platform
