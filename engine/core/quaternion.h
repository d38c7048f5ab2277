#pragma once
// Rotations. Turning by θ about y maps (x, y, z) to (x cos θ + z sin θ, y, −x sin θ + z cos θ);
// about z it maps (x, y, z) to (x cos θ − y sin θ, x sin θ + y cos θ, z). Angles are in degrees.
#include "engine/core/vector.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Euler angles in degrees, applied about z first, then x, then y (all about world axes).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    // Turns the forward axis (0, 0, 1) along forward, with upwards (world up by default) as up.
    // A zero direction gives the identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    // Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Inverse(Quaternion q);
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // Composition: (a * b) turns by b first, then by a.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotating a vector.
    Vector3 operator*(Vector3 v) const;
    // Same rotation (q and −q are the same turn).
    bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }

    Quaternion normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
};

} // namespace engine
