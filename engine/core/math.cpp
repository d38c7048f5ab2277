/*
 * Implements the longer vector and quaternion functions, taking and giving angles in degrees and
 * working in radians inside. Rotations are quaternions, so half angles go into the sines and
 * cosines, and turning a vector relies on unit length. Near-zero lengths and nearly parallel
 * directions are caught before they spoil a division, and cosines are bounded before acos, since
 * rounding can push them just past 1.
 */
#include "engine/core/quaternion.h"

#include <algorithm>

namespace engine {

float Vector2::Angle(Vector2 a, Vector2 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    return std::acos(Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

// The sign of the cross product picks the direction: from (1, 0) to (0, 1) s is 1, so the result
// is +90, and the other way round -90. Parallel vectors count as positive.
float Vector2::SignedAngle(Vector2 a, Vector2 b) {
    float s = a.x * b.y - a.y * b.x;
    return Angle(a, b) * (s < 0 ? -1.0f : 1.0f);
}

Vector3 Vector3::MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float len = d.magnitude();
    if (len <= maxDelta || len == 0.0f) return target;
    return cur + d / len * maxDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float Vector3::Angle(Vector3 a, Vector3 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    return std::acos(Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector3::SignedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    float s = Dot(axis, Cross(a, b));
    return Angle(a, b) * (s < 0 ? -1.0f : 1.0f);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal) {
    float sq = normal.sqrMagnitude();
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets normal have other lengths than 1: (1, 1, 0) with normal
    // (0, 2, 0) loses 2/4 of it and gives (1, 0, 0).
    return v - normal * (Dot(v, normal) / sq);
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion holds half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // (about y) * (about x) * (about z), multiplied out.
    const float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
    // Most turns in the clips and the game are about one axis: a zero angle's sine is the zero itself
    // (its sign kept) and its cosine exactly 1, the very values the library gives, without the call.
    auto sinCos = [](float h, float& s, float& c) {
        if (h == 0) {
            s = h;
            c = 1;
        } else {
            s = std::sin(h);
            c = std::cos(h);
        }
    };
    float sx, cx, sy, cy, sz, cz;
    sinCos(hx, sx, cx);
    sinCos(hy, sy, cy);
    sinCos(hz, sz, cz);
    return {cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

// Expects a unit quaternion and does not normalize, so another length distorts the result.
Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w (q × v) + 2 q × (q × v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < 1e-20f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking straight along the up axis: any right axis will do; keep it stable.
        r = Vector3::Cross(Vector3::forward(), f);
        if (r.sqrMagnitude() < 1e-12f) r = Vector3::right();
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch derives one component from the diagonal and divides by s, four times that
    // component, so the branch is picked to keep it away from zero. A half turn about y has the
    // diagonal -1, 1, -1: the third branch gives s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosom = Dot(a, b);
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // For nearly equal rotations sinom would be close to zero, so linear weights stand in, and
    // normalizing restores the length.
    if (cosom > 0.9995f) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        float omega = std::acos(Clamp(cosom, -1.0f, 1.0f));
        float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}
        .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    // The dot product is the cosine of half the angle, hence the doubling. Turns below about 0.16
    // degrees read as 0, which RotateTowards takes as having arrived.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 1.0f - 1e-6f) return identity();
    // Opposite directions leave both the cross product and 1 + d near zero, which gives no axis,
    // so one at right angles to a is chosen.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The length of c is the sine of the angle and 1 + d is 1 plus its cosine; they stand in the
    // ratio of the half angle's sine to its cosine, so normalizing is enough and no trigonometry
    // is needed.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    Quaternion q = normalized();
    float sinx = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // With x near 90 or -90 degrees, y and z turn about the same line, so z is set to 0 and y
    // takes the whole: Euler(90, 30, 10) reads back as about (90, 20, 0).
    if (std::fabs(sinx) >= 0.99999f) {
        ex = std::copysign(kPi / 2.0f, sinx);
        ey = 2.0f * std::atan2(q.y, q.w);
        ez = 0.0f;
    } else {
        ex = std::asin(sinx);
        ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    auto wrap = [](float rad) {
        float d = std::fmod(rad * kRad2Deg, 360.0f);
        if (d < 0) d += 360.0f;
        // Adding 360 to a tiny negative angle can round to 360 itself, which must read as 0.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

} // namespace engine
