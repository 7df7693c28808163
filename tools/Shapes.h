#pragma once
// Signed distance functions (pixels, negative inside) for the shapes the asset art is built
// from, and a small deterministic noise for wood, paper and sound textures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace assets {

constexpr float kPi = std::numbers::pi_v<float>;

struct Pt {
    float x, y;
};

inline float circle(float px, float py, float cx, float cy, float r) {
    return std::hypot(px - cx, py - cy) - r;
}

inline float ellipse(float px, float py, float cx, float cy, float rx, float ry) {
    // Scaled distance: exact on the axes, close enough elsewhere for the round shapes used here.
    float k = std::min(rx, ry);
    return (std::hypot((px - cx) / rx, (py - cy) / ry) - 1.0f) * k;
}

inline float roundedBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(px - cx) - hw + r, qy = std::fabs(py - cy) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A stroke of half-width w along the segment a-b, with round ends.
inline float segment(float px, float py, Pt a, Pt b, float w) {
    float bax = b.x - a.x, bay = b.y - a.y, pax = px - a.x, pay = py - a.y;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h) - w;
}

// Exact distance to a closed polygon, negative inside (even-odd rule).
inline float polygon(float px, float py, const std::vector<Pt>& v) {
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = px - v[i].x, wy = py - v[i].y;
        float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
        bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return inside ? -d : d;
}

// A ring of the given thickness around the edge of a shape.
inline float ring(float d, float thickness) { return std::fabs(d) - thickness * 0.5f; }

inline float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Integer hash, the root of every "random" value in the generator, so that a run is repeatable.
inline uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline float hash01(int x, int y, uint32_t seed) {
    uint32_t h = hash(uint32_t(x) * 0x9E3779B1U ^ hash(uint32_t(y) * 0x85EBCA77U ^ seed));
    return (h & 0xFFFFFF) / float(0x1000000);
}

// Smooth value noise, 0..1, wrapping every `period` cells (0: no wrap).
inline float valueNoise(float x, float y, uint32_t seed, int period = 0) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float tx = x - x0, ty = y - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto h = [&](int i, int j) {
        if (period > 0) {
            i = ((i % period) + period) % period;
            j = ((j % period) + period) % period;
        }
        return hash01(i, j, seed);
    };
    float a = h(x0, y0), b = h(x0 + 1, y0), c = h(x0, y0 + 1), d = h(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal noise: octaves of value noise, 0..1.
inline float fbm(float x, float y, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + uint32_t(i) * 101U) * amp;
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// A repeatable pseudo-random sequence (xorshift), for the sound synthesiser.
class Sequence {
public:
    explicit Sequence(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [-1, 1).
    float signedUnit() { return (next() & 0xFFFFFF) / float(0x800000) - 1.0f; }

private:
    uint32_t s_;
};

}  // namespace assets
