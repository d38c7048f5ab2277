/*
 * Measures how alike two colours look by converting them from sRGB to CIE L*a*b*, because equal
 * steps in raw RGB do not look equally large. A colour passes through Linear, then white-scaled
 * XYZ, then LabCurve, and NearestColor searches the palette in order with LabDistance. Nothing is
 * kept between calls.
 */
#include "game/world/team_colors.h"

#include <cmath>

namespace game {

namespace {
float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// Near zero a straight line replaces the cube root, so black gets 16/116 on all three axes and
// ends at L = 0, a = 0, b = 0.
float LabCurve(float t) {
    constexpr float kEpsilon = 216.0f / 24389.0f, kKappa = 24389.0f / 27.0f;
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0f) / 116.0f;
}
} // namespace

Lab ToLab(engine::Color c) {
    const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    // Linear sRGB to XYZ, each divided by the D65 white's value.
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    const float fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float LabDistance(engine::Color a, engine::Color b) {
    const Lab p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

int NearestColor(std::span<const engine::Color> palette, engine::Color c) {
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        const float d = LabDistance(palette[i], c);
        // The test on best lets the first colour in at any distance; the strict comparison keeps
        // the earlier colour on a tie.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

} // namespace game
