#pragma once
// 4×4 matrices for drawing, column-major as OpenGL takes them: m[col * 4 + row].
#include "engine/core/quaternion.h"

namespace engine {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    // Translation, rotation and scale, applied scale first.
    static Mat4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Perspective projection onto the GL clip cube; the eye looks along −z.
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // The view matrix of an eye at position with rotation: the eye's forward (+z) maps to −z.
    static Mat4 View(Vector3 position, Quaternion rotation);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const;
    Vector3 MultiplyPoint(Vector3 p) const;    // with the perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const; // affine part only
    Vector3 MultiplyVector(Vector3 v) const;
    // x, y, z, w of M * (p, 1).
    void Transform4(Vector3 p, float out[4]) const;
    Mat4 Inverse() const;
};

} // namespace engine
