/*
 * Builds, combines and applies the 4×4 matrices for drawing. Points are columns, so in a product
 * the right-hand matrix acts first. The builders start from a default Mat4, the identity, and rely
 * on it for the entries they don't write. View takes its rotation from TRS, and MultiplyPoint
 * divides the result of Transform4 by w.
 */
#include "engine/render/mat4.h"

#include <cmath>
#include <utility>

namespace engine {

// Expects a unit quaternion, since nothing here normalizes it. Each of the first three columns is
// a rotated axis times its own scale, so scaling happens before rotation.
Mat4 Mat4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Mat4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y,
          wz = w * z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r.at(1, 0) = (2 * (xy + wz)) * s.x;
    r.at(2, 0) = (2 * (xz - wy)) * s.x;
    r.at(0, 1) = (2 * (xy - wz)) * s.y;
    r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r.at(2, 1) = (2 * (yz + wx)) * s.y;
    r.at(0, 2) = (2 * (xz + wy)) * s.z;
    r.at(1, 2) = (2 * (yz - wx)) * s.z;
    r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 r;
    // Cotangent of half the vertical angle: 90 degrees gives 1 / tan(45°) = 1.
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // With n = 1 and f = 3 this row gives -2z - 3, so z = -1 becomes -1 / 1 = -1 and z = -3
    // becomes 3 / 3 = 1 after the divide. Equal n and f would divide by zero.
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    // Clears the identity's 1, so that w is exactly -z.
    r.at(3, 3) = 0;
    return r;
}

Mat4 Mat4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 2 / (rt - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = -2 / (f - n);
    r.at(0, 3) = -(rt + l) / (rt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::View(Vector3 p, Quaternion q) {
    // Inverse of the eye's rigid pose, then z flipped so that the eye looks down −z.
    Quaternion inv = Quaternion::Inverse(q);
    Mat4 r = TRS({}, inv, {1, 1, 1});
    // The inverse pose maps v to inv * (v - p), so its translation is -p turned by inv.
    Vector3 t = inv * (-p);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    // Negates the whole row, translation included, so it must follow the writes to column 3.
    for (int c = 0; c < 4; ++c)
        r.at(2, c) = -r.at(2, c);
    return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

void Mat4::Transform4(Vector3 p, float out[4]) const {
    for (int row = 0; row < 4; ++row)
        out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
}

Vector3 Mat4::MultiplyPoint(Vector3 p) const {
    float v[4];
    Transform4(p, v);
    // Keeps the divisor away from zero for points in the eye's plane; the result is then huge.
    float w = std::fabs(v[3]) < 1e-20f ? 1e-20f : v[3];
    return {v[0] / w, v[1] / w, v[2] / w};
}

Vector3 Mat4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Mat4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-30) return Mat4{}; // singular: the identity is the least harm
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Copied first, because the loop overwrites a[col][col] with 1 at c = col.
        double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Copied for the same reason: the subtraction clears a[r][col] while later columns
            // still need the factor.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = static_cast<float>(a[r][c + 4]);
    return out;
}

} // namespace engine
