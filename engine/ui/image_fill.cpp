/*
 * Turns a fill amount into a list of triangles over the unit square. A straight fill is one quad
 * that grows from an edge; the radial fill is a fan around the centre whose outer points lie on
 * the square's border. The fan takes a point at each corner it passes, so its outline follows the
 * square instead of cutting across it.
 */
#include "engine/ui/image_fill.h"

#include <cmath>

namespace engine {

namespace {
void Quad(std::vector<Vector2>& out, Vector2 lo, Vector2 hi) {
    out.insert(out.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
}

// Where the ray from the square's centre at this angle leaves the square.
Vector2 Edge(float deg) {
    float a = deg * kDeg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    // Dividing by the larger component stretches the direction until it meets a side: 0 degrees
    // gives (1, 0.5), 45 degrees gives (1, 1). For a unit vector that component is at least about
    // 0.7, so the division is sound.
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return Vector2{0.5f, 0.5f} + d * (0.5f / m);
}
} // namespace

std::vector<Vector2> FillTriangles(FillMethod method, int origin, bool clockwise, float amount) {
    std::vector<Vector2> out;
    // NaN and infinities show nothing; an infinite amount does not count as full.
    if (!std::isfinite(amount)) return out;
    float a = Clamp01(amount);
    if (a <= 0) return out;
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == 1)
            Quad(out, {1 - a, 0}, {1, 1});
        else
            Quad(out, {0, 0}, {a, 1});
        return out;
    case FillMethod::Vertical:
        if (origin == 1)
            Quad(out, {0, 1 - a}, {1, 1});
        else
            Quad(out, {0, 0}, {1, a});
        return out;
    case FillMethod::Radial360: {
        static constexpr float kStart[4] = {-90, 0, 90, 180}; // bottom, right, top, left
        // The double modulo keeps the index within 0 to 3 for negative origins too: -1 becomes 3.
        float start = kStart[((origin % 4) + 4) % 4];
        float sweep = 360 * a * (clockwise ? -1.0f : 1.0f);
        // Boundary points: the start, every corner passed, the end.
        std::vector<float> angles{start};
        // Corners strictly between start and end, in the sweep's direction.
        float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
        std::vector<float> corners;
        for (int k = -8; k <= 8; ++k) {
            float c = 45 + 90.0f * static_cast<float>(k);
            // The margin drops a corner that the sweep ends on, since the end point adds it
            // already. An amount of 0.125 counter-clockwise from the bottom ends at -45, itself a
            // corner, and gives one triangle; 0.25 ends at 0, passes -45 and gives two.
            if (c > lo + 1e-4f && c < hi - 1e-4f) corners.push_back(c);
        }
        // Corners were collected in rising order, but a clockwise sweep meets them falling.
        if (clockwise)
            for (auto it = corners.rbegin(); it != corners.rend(); ++it)
                angles.push_back(*it);
        else
            angles.insert(angles.end(), corners.begin(), corners.end());
        angles.push_back(start + sweep);
        Vector2 center{0.5f, 0.5f};
        for (size_t i = 0; i + 1 < angles.size(); ++i)
            out.insert(out.end(), {center, Edge(angles[i]), Edge(angles[i + 1])});
        return out;
    }
    }
    return out;
}

float TrianglesArea(const std::vector<Vector2>& t) {
    float area = 0;
    // Each triangle's area is made positive by itself, so clockwise and counter-clockwise ones do
    // not cancel.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        area += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                          (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) *
                0.5f;
    return area;
}

} // namespace engine
