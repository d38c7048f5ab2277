/*
 * Paints shapes into a pixel buffer by testing 16 sample points in each pixel against each shape.
 * The share of samples inside scales the shape's alpha, and the result is blended over the shapes
 * before it in the list. Blending stays in premultiplied floats and is rounded to bytes once at
 * the end, so stacked shapes do not gather rounding errors.
 */
#include "engine/ui/sprite_raster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Vector2 ToLocal(const SpriteShape& s, Vector2 p) {
    Vector2 d = p - s.center;
    if (s.rotation == 0) return d;
    // The point turns the opposite way to the shape, so the tests that follow can treat the shape
    // as unrotated.
    float a = -s.rotation * kDeg2Rad;
    float c = std::cos(a), sn = std::sin(a);
    return {d.x * c - d.y * sn, d.x * sn + d.y * c};
}

bool InPolygon(const std::vector<Vector2>& pts, Vector2 p) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector2 &a = pts[i], &b = pts[j];
        // Each edge crossed to the right of the point flips the answer. The uneven comparison
        // counts a vertex shared by two edges once and skips horizontal edges, which would divide
        // by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
} // namespace

bool ShapeContains(const SpriteShape& s, Vector2 p) {
    Vector2 l = ToLocal(s, p);
    float hw = std::fabs(s.size.x) * 0.5f, hh = std::fabs(s.size.y) * 0.5f;
    switch (s.kind) {
    case ShapeKind::Rect:
        return std::fabs(l.x) <= hw && std::fabs(l.y) <= hh;
    case ShapeKind::RoundedRect: {
        // Limited to half the shorter side, so that the corner arcs cannot overlap.
        float r = Clamp(s.radius, 0.0f, std::min(hw, hh));
        float qx = std::fabs(l.x) - (hw - r), qy = std::fabs(l.y) - (hh - r);
        // The arc decides only beyond both inner edges. In a unit square with radius 0.2, the
        // offset (0.45, 0.45) gives qx = qy = 0.15, and 0.045 exceeds 0.04, so it is outside.
        if (qx <= 0 || qy <= 0) return std::fabs(l.x) <= hw && std::fabs(l.y) <= hh;
        return qx * qx + qy * qy <= r * r;
    }
    case ShapeKind::Circle: {
        if (hw <= 0 || hh <= 0) return false;
        float x = l.x / hw, y = l.y / hh;
        return x * x + y * y <= 1;
    }
    case ShapeKind::Ring: {
        // A ring ignores size: radius is its outer edge and thickness goes inwards.
        float d = l.magnitude();
        return d <= s.radius && d >= s.radius - s.thickness;
    }
    case ShapeKind::Polygon:
        // Polygon points are in sprite units, so the test takes p itself; center and rotation have
        // no effect.
        return s.points.size() >= 3 && InPolygon(s.points, p);
    }
    return false;
}

std::vector<uint8_t> RasterizeShapes(const std::vector<SpriteShape>& shapes, int w, int h) {
    // The buffer has the clamped dimensions, so a caller asking for more than 1024 must expect
    // fewer pixels.
    w = std::clamp(w, 1, 1024);
    h = std::clamp(h, 1, 1024);
    std::vector<float> acc(static_cast<size_t>(w) * h * 4, 0.0f); // premultiplied
    constexpr int kSub = 4;
    for (const SpriteShape& s : shapes) {
        Color c = s.color;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        // Samples sit at the middles of a 4×4 grid; y is flipped because row 0 is
                        // the top while sprite units rise from the bottom.
                        Vector2 p{(x + (sx + 0.5f) / kSub) / w, 1.0f - (y + (sy + 0.5f) / kSub) / h};
                        if (ShapeContains(s, p)) hits++;
                    }
                if (!hits) continue;
                float a = c.a * static_cast<float>(hits) / (kSub * kSub);
                float* d = &acc[(static_cast<size_t>(y) * w + x) * 4];
                d[0] = c.r * a + d[0] * (1 - a);
                d[1] = c.g * a + d[1] * (1 - a);
                d[2] = c.b * a + d[2] * (1 - a);
                d[3] = a + d[3] * (1 - a);
            }
    }
    std::vector<uint8_t> out(acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = static_cast<uint8_t>(std::lround(Clamp01(acc[i]) * 255));
    return out;
}

} // namespace engine
