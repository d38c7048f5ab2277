/*
 * Turns plain shape descriptions into Bullet shapes and answers volume, bounds, ray and sphere
 * questions on the same data by direct geometry, without calling Bullet's collision code. The ray
 * and sphere tests first move their input into the shape's own frame, where a box is axis-aligned
 * and a capsule is a segment with a radius. Since that move is only a turn and a shift, distances
 * along the ray hold in both frames, and only the normal has to be turned back.
 */
#include "engine/physics/shapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Floor for the sizes handed to Bullet, so a flat or zero-sized collider still gets a shape with
// some thickness. The volume, bounds and query functions use the sizes unclamped.
constexpr float kMinSize = 1e-4f;

btVector3 AxisVector(int axis) {
    return {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
}

// The point of the segment [-h, h] along axis closest to p (all in the shape's frame).
btVector3 ClosestOnSegment(const btVector3& p, int axis, float h) {
    btVector3 q(0, 0, 0);
    q[axis] = std::clamp(p[axis], -h, h);
    return q;
}

// Ray against a sphere the ray starts outside of; t of the entry point.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    btVector3 m = o - c;
    // With d of unit length the hit solves t*t + 2*b*t + cc = 0. From (-5, 0, 0) along +x at a
    // unit sphere on the origin, b = -5, cc = 24 and disc = 1, so t = 4.
    float b = m.dot(d);
    float cc = m.length2() - r * r;
    // Outside the sphere and heading away from its centre.
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}
} // namespace

std::unique_ptr<btCollisionShape> MakeBulletShape(const ShapeDesc& s) {
    switch (s.kind) {
    case ColliderShape::Box: {
        btVector3 h(std::max(s.halfExtents.x, kMinSize), std::max(s.halfExtents.y, kMinSize),
                    std::max(s.halfExtents.z, kMinSize));
        return std::make_unique<btBoxShape>(h);
    }
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMinSize));
    case ColliderShape::Capsule: {
        // Bullet's capsule height is the distance between the cap centres, without the caps
        // themselves; a half height of 0 leaves a sphere.
        float r = std::max(s.radius, kMinSize), h = 2.0f * std::max(s.halfHeight, 0.0f);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

float ShapeVolume(const ShapeDesc& s) {
    constexpr float kSphere = 4.0f / 3.0f * kPi;
    switch (s.kind) {
    case ColliderShape::Box:
        return 8.0f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ColliderShape::Sphere:
        return kSphere * s.radius * s.radius * s.radius;
    case ColliderShape::Capsule:
        // The two caps make one whole sphere, and the cylinder between them is 2 * halfHeight
        // long.
        return kSphere * s.radius * s.radius * s.radius + kPi * s.radius * s.radius * 2.0f * s.halfHeight;
    }
    return 0;
}

Bounds ShapeBounds(const ShapeDesc& s, const btTransform& frame) {
    const btMatrix3x3& m = frame.getBasis();
    btVector3 e;
    switch (s.kind) {
    case ColliderShape::Box: {
        btVector3 h(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z);
        // Absolute values add up each box axis's reach along each world axis: a unit half-extent
        // cube turned 45 degrees about z reaches about 1.414 in x and y, and 1 in z.
        e = m.absolute() * h;
        break;
    }
    case ColliderShape::Sphere:
        e = btVector3(s.radius, s.radius, s.radius);
        break;
    case ColliderShape::Capsule: {
        // The turned half segment gives the reach of the cap centres; the radius then adds the
        // same amount in every direction.
        btVector3 a = (m * AxisVector(s.axis)) * s.halfHeight;
        e = a.absolute() + btVector3(s.radius, s.radius, s.radius);
        break;
    }
    }
    const btVector3& c = frame.getOrigin();
    Bounds b;
    b.center = {c.x(), c.y(), c.z()};
    b.extents = {e.x(), e.y(), e.z()};
    return b;
}

bool RayHitsShape(const ShapeDesc& s, const btTransform& frame, const btVector3& from, const btVector3& dir,
                  float maxT, float& t, btVector3& normal) {
    const btMatrix3x3& basis = frame.getBasis();
    // Into the shape's frame.
    btVector3 o = (from - frame.getOrigin()) * basis; // basis transposed times the vector
    btVector3 d = dir * basis;
    btVector3 n(0, 0, 0);
    float hit = 0;
    switch (s.kind) {
    case ColliderShape::Box: {
        const float h[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
        if (std::fabs(o.x()) <= h[0] && std::fabs(o.y()) <= h[1] && std::fabs(o.z()) <= h[2]) return false;
        // Narrows [tmin, tmax] to the stretch of ray inside all three slabs. With half extents of
        // 1, a ray from (-3, 0, 0) along +x gets t1 = 2 and t2 = 4 from x, so it hits at 2 with
        // normal (-1, 0, 0).
        float tmin = 0, tmax = maxT;
        int enter = -1;
        float enterSign = 0;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: dividing would blow up, and the ray can only hit if
            // it already runs between them.
            if (std::fabs(d[i]) < 1e-12f) {
                if (std::fabs(o[i]) > h[i]) return false;
                continue;
            }
            float inv = 1.0f / d[i];
            float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
            // Moving in the positive direction, the ray enters by the face at -h, whose normal is
            // negative; the swap below handles the other direction.
            float sign = -1.0f;
            if (t1 > t2) {
                std::swap(t1, t2);
                sign = 1.0f;
            }
            if (t1 > tmin) {
                tmin = t1;
                enter = i;
                enterSign = sign;
            }
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (enter < 0) return false;
        hit = tmin;
        n[enter] = enterSign;
        break;
    }
    case ColliderShape::Sphere: {
        if (o.length2() <= s.radius * s.radius) return false;
        if (!RaySphere(o, d, btVector3(0, 0, 0), s.radius, hit) || hit > maxT) return false;
        n = (o + d * hit).normalized();
        break;
    }
    case ColliderShape::Capsule: {
        const int k = s.axis;
        const float r = s.radius, hh = s.halfHeight;
        if ((o - ClosestOnSegment(o, k, hh)).length2() <= r * r) return false;
        float best = maxT;
        bool found = false;
        // The side: an infinite cylinder around the axis, kept between the caps.
        btVector3 o2 = o, d2 = d;
        // Dropping the axis component leaves a ray against a circle. The shortened direction is no
        // longer of unit length, so its square, a, stays in the quadratic.
        o2[k] = 0;
        d2[k] = 0;
        float a = d2.length2();
        // A ray along the axis never crosses the side and can only hit a cap.
        if (a > 1e-12f) {
            float b = o2.dot(d2), c = o2.length2() - r * r;
            float disc = b * b - a * c;
            if (disc >= 0) {
                float tc = (-b - std::sqrt(disc)) / a;
                if (tc >= 0 && tc <= best && std::fabs(o[k] + d[k] * tc) <= hh) {
                    best = tc;
                    found = true;
                }
            }
        }
        // The caps are tested as whole spheres. Their inner halves cannot win, because a ray
        // starting outside crosses the capsule's surface first and the smallest t is kept.
        for (float end : {-hh, hh}) {
            btVector3 c(0, 0, 0);
            c[k] = end;
            float ts;
            if (RaySphere(o, d, c, r, ts) && ts <= best) {
                best = ts;
                found = true;
            }
        }
        if (!found) return false;
        hit = best;
        btVector3 p = o + d * hit;
        // Measuring from the nearest segment point gives the right normal on both the side and the
        // caps.
        n = (p - ClosestOnSegment(p, k, hh)).normalized();
        break;
    }
    }
    if (hit > maxT) return false;
    t = hit;
    normal = basis * n;
    return true;
}

bool SphereTouchesShape(const ShapeDesc& s, const btTransform& frame, const btVector3& center, float radius) {
    btVector3 p = (center - frame.getOrigin()) * frame.getBasis();
    switch (s.kind) {
    case ColliderShape::Box: {
        // The box point nearest the centre; a centre inside the box is its own nearest point, at
        // distance 0, and so touches.
        btVector3 q(std::clamp(p.x(), -s.halfExtents.x, s.halfExtents.x),
                    std::clamp(p.y(), -s.halfExtents.y, s.halfExtents.y),
                    std::clamp(p.z(), -s.halfExtents.z, s.halfExtents.z));
        return (p - q).length2() <= radius * radius;
    }
    case ColliderShape::Sphere: {
        float r = radius + s.radius;
        return p.length2() <= r * r;
    }
    case ColliderShape::Capsule: {
        float r = radius + s.radius;
        return (p - ClosestOnSegment(p, s.axis, s.halfHeight)).length2() <= r * r;
    }
    }
    return false;
}

} // namespace engine
