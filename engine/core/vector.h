/*
 * Supplies float helpers and small 2D and 3D vectors that are passed and returned by value. The
 * arithmetic operators build new vectors, and the compound assignments are written through them,
 * so a change to an operator also reaches its compound form. Length, distance, normalizing and
 * equality rest on the squared length. The clamped interpolations run t through Clamp01, while the
 * unclamped ones let it overshoot.
 */
#pragma once
// Vectors in the world's conventions: y up, x right, z forward.
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The lower bound is tested first, so with lo above hi a value below lo gives lo and any other
// number gives hi. NaN fails both comparisons and is returned as it is.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// Linear interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// A t outside [0, 1] extrapolates: from 0 to 10 with t = 1.5 gives 15.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Equal ends return 0 instead of dividing by zero. Reversed ends work as well: a = 20, b = 10, v =
// 15 gives -5 / -10 = 0.5.
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Snapping to the target once it is within reach prevents overshoot: from 0 towards 5 with a
    // step of 3, the results are 3 and then 5. A negative maxDelta fails this test and moves away
    // from the target.
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}

// Equality is tolerant, reaching to a distance of about 1e-5, so two vectors may both equal a
// third without equalling each other. Don't rely on it for hashing or ordering.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    // Equal when the squared length of the difference is below 1e-10.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

    // Needs no square root, which makes it the cheaper choice for comparing lengths, provided that
    // the limit is squared too.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // Dividing by a tiny length would blow up rounding errors or give infinities, so lengths
        // up to 1e-5 yield the zero vector. (3, 4) has length 5 and becomes (0.6, 0.8).
        return m > 1e-5f ? *this / m : Vector2{};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Clamp01(t);
        return a + (b - a) * t;
    }
    // Unsigned angle in degrees between two vectors.
    static float Angle(Vector2 a, Vector2 b);
    // Signed angle in degrees from a to b, counter-clockwise positive.
    static float SignedAngle(Vector2 a, Vector2 b);
};
// A member operator needs the vector on the left; this free function allows 2 * v as well.
inline constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit on purpose of use: a Vector2 can stand wherever a Vector3 is expected, with z = 0.
    // The way back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Equal when the squared length of the difference is below 1e-10.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr explicit operator Vector2() const { return {x, y}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector; the zero vector for (near) zero input.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the operands flips the sign. With these axes right x up = (1,0,0)
    // x (0,1,0) = (0,0,1), which is forward.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Linear interpolation with t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // Unsigned angle in degrees.
    static float Angle(Vector3 a, Vector3 b);
    // Angle from a to b in degrees, signed by the side of axis.
    static float SignedAngle(Vector3 a, Vector3 b, Vector3 axis);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
    // Works per component, so the result may equal neither input: (1,5,0) and (3,2,0) give
    // (1,2,0). When one operand is NaN, fmin and fmax return the other.
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
};
inline constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

} // namespace engine
