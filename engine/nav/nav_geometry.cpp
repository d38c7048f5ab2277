/*
 * Turns collider shapes into the input of a navigation mesh build, appending to a NavGeometry that
 * many shapes can share. Shapes to walk on are tessellated in their own frame, wound outwards,
 * moved to world space and added as triangles. Obstacles are tessellated the same way, but keep
 * only the convex hull of their points on the xz plane and their height span. Growing a footprint
 * is a separate step that relies on the winding the hull routine gives its corners.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
using Tri = std::array<int, 3>;

// The point of the shape's core (its centre, or a capsule's axis segment) nearest p, in the shape's frame.
btVector3 Core(const ShapeDesc& s, const btVector3& p) {
    btVector3 c(0, 0, 0);
    if (s.kind == ColliderShape::Capsule) c[s.axis] = std::clamp(p[s.axis], -s.halfHeight, s.halfHeight);
    return c;
}

void Emit(NavGeometry& g, const ShapeDesc& s, const std::vector<btVector3>& pts, const std::vector<Tri>& tris,
          const btTransform& frame) {
    const int base = static_cast<int>(g.verts.size() / 3);
    for (const btVector3& p : pts) {
        btVector3 w = frame * p;
        g.verts.insert(g.verts.end(), {w.x(), w.y(), w.z()});
    }
    for (Tri t : tris) {
        const btVector3 &a = pts[static_cast<size_t>(t[0])], &b = pts[static_cast<size_t>(t[1])],
                        &c = pts[static_cast<size_t>(t[2])];
        btVector3 n = (b - a).cross(c - a);
        if (n.length2() < 1e-12f) continue; // a pole's sliver
        btVector3 mid = (a + b + c) / 3.0f;
        // The winding is settled here, so the tessellators may list corners either way round. The
        // test runs in the shape's own frame, before frame is applied, and measures a capsule from
        // the nearest point of its axis rather than from its centre.
        if (n.dot(mid - Core(s, mid)) < 0) std::swap(t[1], t[2]); // faces point outwards
        g.tris.insert(g.tris.end(), {base + t[0], base + t[1], base + t[2]});
    }
}

void Box(const ShapeDesc& s, std::vector<btVector3>& pts, std::vector<Tri>& tris) {
    const Vector3 h = s.halfExtents;
    // Each bit of i picks the sign on one axis: corner 5 (binary 101) is (+x, -y, +z). The face
    // table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        pts.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto& f : faces) {
        tris.push_back({f[0], f[1], f[2]});
        tris.push_back({f[0], f[2], f[3]});
    }
}

// Spheres and capsules: rings of latitude, the upper half raised and the lower lowered by halfHeight.
void Round(const ShapeDesc& s, std::vector<btVector3>& pts, std::vector<Tri>& tris) {
    constexpr int kSegments = 12, kHalfRings = 3;
    const int k = s.kind == ColliderShape::Capsule ? s.axis : 1;
    const float hh = s.kind == ColliderShape::Capsule ? s.halfHeight : 0.0f;
    const int a1 = (k + 1) % 3, a2 = (k + 2) % 3;
    int rings = 0;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= kHalfRings; ++i) {
            if (half == 1 && i == 0 && hh == 0) continue; // a sphere shares its equator
            // Runs from 0 at one pole to pi at the other in steps of 30 degrees. A capsule with a
            // straight part has its equator twice, at +hh and -hh, and the band between those two
            // rings becomes its side: 8 rings against a sphere's 7.
            float theta = kPi * 0.5f * static_cast<float>(half * kHalfRings + i) / kHalfRings;
            float along = s.radius * std::cos(theta) + (half == 0 ? hh : -hh);
            float across = s.radius * std::sin(theta);
            for (int j = 0; j < kSegments; ++j) {
                float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
                btVector3 p(0, 0, 0);
                p[k] = along;
                p[a1] = across * std::cos(phi);
                p[a2] = across * std::sin(phi);
                pts.push_back(p);
            }
            ++rings;
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int j = 0; j < kSegments; ++j) {
            // The last segment wraps to the first: in ring 0, j = 11 joins points 11 and 0 to
            // points 23 and 12.
            int p0 = r * kSegments + j, p1 = r * kSegments + (j + 1) % kSegments;
            int q0 = p0 + kSegments, q1 = p1 + kSegments;
            tris.push_back({p0, q0, q1});
            tris.push_back({p0, q1, p1});
        }
}
} // namespace

void AddShape(NavGeometry& g, const ShapeDesc& s, const btTransform& frame, bool obstacle) {
    std::vector<btVector3> pts;
    std::vector<Tri> tris;
    if (s.kind == ColliderShape::Box)
        Box(s, pts, tris);
    else
        Round(s, pts, tris);
    if (!obstacle) {
        Emit(g, s, pts, tris, frame);
        return;
    }
    NavFootprint f;
    std::vector<btVector3> world;
    f.ymin = 1e30f;
    f.ymax = -1e30f;
    for (const btVector3& p : pts) {
        btVector3 w = frame * p;
        world.push_back(w);
        f.ymin = std::min(f.ymin, w.y());
        f.ymax = std::max(f.ymax, w.y());
    }
    f.verts = ConvexHullXZ(world);
    // Nine floats are three corners. Points that fall on one line, as for a flat box standing on
    // edge, give fewer, and such an obstacle is left out.
    if (f.verts.size() >= 9) g.obstacles.push_back(std::move(f));
}

std::vector<float> ConvexHullXZ(const std::vector<btVector3>& points) {
    std::vector<std::pair<float, float>> p;
    p.reserve(points.size());
    for (const btVector3& v : points)
        p.emplace_back(v.x(), v.z());
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return {};
    auto cross = [](std::pair<float, float> o, std::pair<float, float> a, std::pair<float, float> b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    // Andrew's monotone chain.
    std::vector<std::pair<float, float>> h(2 * p.size());
    size_t n = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Drops the last corner unless the chain turns strictly to the positive side there, so
        // points along an edge go too: (1, 0) between (0, 0) and (2, 0) gives 0 and is removed.
        while (n >= 2 && cross(h[n - 2], h[n - 1], p[i]) <= 0)
            --n;
        h[n++] = p[i];
    }
    // Walks back from the second-last point, the last being on the chain already; lower keeps the
    // finished first half from being popped.
    for (size_t i = p.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && cross(h[n - 2], h[n - 1], p[i]) <= 0)
            --n;
        h[n++] = p[i];
    }
    std::vector<float> out;
    for (size_t i = 0; i + 1 < n; ++i)
        out.insert(out.end(), {h[i].first, 0.0f, h[i].second});
    return out;
}

std::vector<float> GrowConvexXZ(const std::vector<float>& polygon, float distance) {
    const size_t n = polygon.size() / 3;
    if (n < 3 || !(distance > 0)) return polygon;
    // A corner's arc is cut into steps of at most this angle, each drawn as the two tangents at its ends,
    // so that the polygon holds the arc (it lies at most 8 % of the distance outside it).
    constexpr float kMaxStep = kPi / 4;
    auto normalOf = [&](size_t i) { // outward normal of the edge from corner i to the next
        const size_t j = (i + 1) % n;
        const float du = polygon[j * 3] - polygon[i * 3], dv = polygon[j * 3 + 2] - polygon[i * 3 + 2];
        const float len = std::sqrt(du * du + dv * dv);
        return len > 0 ? std::atan2(-du / len, dv / len) : 0.0f;
    };
    std::vector<float> out;
    for (size_t i = 0; i < n; ++i) {
        const float x = polygon[i * 3], z = polygon[i * 3 + 2];
        float from = normalOf((i + n - 1) % n), to = normalOf(i);
        // atan2 jumps from pi to -pi, so the turn is unwound: from 135 to -135 degrees becomes 135
        // to 225, a turn of 90. The tolerance keeps two nearly equal normals from counting as a
        // full turn.
        while (to < from - 1e-4f)
            to += 2 * kPi;
        // A square corner turns 90 degrees and gets 2 steps, so 4 points in all; the small
        // subtraction keeps rounding from making it 3. Where the edges run straight on there are 0
        // steps, and one point is enough.
        const int steps = static_cast<int>(std::ceil((to - from) / kMaxStep - 1e-4f));
        out.insert(out.end(), {x + distance * std::cos(from), 0.0f, z + distance * std::sin(from)});
        if (steps > 0) {
            const float step = (to - from) / static_cast<float>(steps), far = distance / std::cos(step / 2);
            for (int k = 0; k < steps; ++k) {
                const float a = from + step * (static_cast<float>(k) + 0.5f);
                out.insert(out.end(), {x + far * std::cos(a), 0.0f, z + far * std::sin(a)});
            }
            out.insert(out.end(), {x + distance * std::cos(to), 0.0f, z + distance * std::sin(to)});
        }
    }
    return out;
}

} // namespace engine
