/*
 * A plain RGBA value of four floats, opaque black by default, whose arithmetic covers alpha too
 * and does no clamping, so sums and scaled colours can leave the [0, 1] range.
 */
#pragma once
#include "engine/core/vector.h"

#include <cstdint>

namespace engine {

// A colour with components in [0, 1] (not clamped on construction).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    // From 0xRRGGBB, alpha 1.
    static constexpr Color Hex(uint32_t rgb) {
        // Each byte is masked out and divided by 255, so 0xFF8000 gives r 1, g 128/255 (about
        // 0.502) and b 0; bits above the low 24 are dropped.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
    }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Equal means less than 1e-5 apart in each component, which absorbs small rounding errors but
    // is not transitive, so it suits neither hashing nor ordering.
    bool operator==(const Color& o) const {
        return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
               std::fabs(a - o.a) < 1e-5f;
    }
    // Component-wise interpolation with t clamped to [0, 1].
    static Color Lerp(Color x, Color y, float t) {
        t = Clamp01(t);
        return x + (y - x) * t;
    }
};

} // namespace engine
