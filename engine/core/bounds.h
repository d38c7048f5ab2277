#pragma once
// An axis-aligned box in world space: what colliders and renderers report as their world bounds.
#include "engine/core/vector.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents; // half the size along each axis

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(Vector3 lo, Vector3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    // The highest y of the box.
    constexpr float top() const { return center.y + extents.y; }

    constexpr bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y && p.z >= center.z - extents.z && p.z <= center.z + extents.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 d = center - o.center;
        return (d.x < 0 ? -d.x : d.x) <= extents.x + o.extents.x &&
               (d.y < 0 ? -d.y : d.y) <= extents.y + o.extents.y &&
               (d.z < 0 ? -d.z : d.z) <= extents.z + o.extents.z;
    }
    void Encapsulate(Vector3 p) { *this = FromMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        *this = FromMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
    }
};

} // namespace engine
