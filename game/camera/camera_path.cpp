/*
 * Marker lists are turned into plain positions on each call, so a marker moved between frames
 * bends the curve at once; the span overload does the arithmetic.
 */
#include "game/camera/camera_path.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vector3;

Vector3 PathPoint(std::span<const Vector3> points, float t) {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    if (n == 1) return points[0];
    // Control points: the markers with one phantom point before and after, continuing the end segments.
    auto control = [&](int k) -> Vector3 {
        // In a closed loop the last point repeats the first, so the neighbour across the seam is
        // one further in. An open path from A to B gets 2A - B before A.
        const bool closed = (points[0] - points[n - 1]).sqrMagnitude() < 1e-10f;
        if (k == 0) return closed ? points[n - 2] : points[0] + (points[0] - points[1]);
        if (k == n + 1) return closed ? points[1] : points[n - 1] + (points[n - 1] - points[n - 2]);
        return points[k - 1];
    };
    const int sections = n - 1;
    const float scaled = t * static_cast<float>(sections);
    // Four points and t = 0.5 give scaled 1.5, so i = 1 and u = 0.5. At t = 1 the limit keeps i at
    // 2 with u = 1. Nothing limits i from below, so t must not be negative.
    const int i = std::min(static_cast<int>(std::floor(scaled)), sections - 1);
    const float u = scaled - static_cast<float>(i);
    const Vector3 a = control(i), b = control(i + 1), c = control(i + 2), d = control(i + 3);
    return 0.5f * ((-1.0f * a + 3.0f * b - 3.0f * c + d) * (u * u * u) +
                   (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-1.0f * a + c) * u + 2.0f * b);
}

std::vector<Vector3> MarkerPositions(const MarkerList& markers) {
    std::vector<Vector3> out;
    out.reserve(markers.size());
    for (const auto& m : markers)
        out.push_back(m ? m->transform().position() : Vector3{});
    return out;
}

Vector3 PathPoint(const MarkerList& markers, float t) {
    if (markers.size() < 2) return {};
    std::vector<Vector3> p = MarkerPositions(markers);
    return PathPoint(std::span<const Vector3>(p), t);
}

} // namespace game
