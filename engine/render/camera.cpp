/*
 * Converts points between world, viewport and screen space for a perspective camera, builds its
 * matrices and layer mask, and picks the world's main camera. Screen conversions go through
 * viewport space, where pixelSize supplies the scale, so the same code serves texture cameras and
 * the screen. The point conversions work from the transform and field of view directly instead of
 * the matrices, clamping the angle just as projectionMatrix does so that both agree.
 */
#include "engine/render/camera.h"

#include "engine/core/field_traits.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Keeps a depth away from zero without changing its side, so that points in the camera's plane project
// far off screen instead of dividing by zero.
float SafeDepth(float z) {
    const float kMin = 1e-6f;
    if (std::fabs(z) >= kMin) return z;
    return z < 0 ? -kMin : kMin;
}
} // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("skyTop", &Camera::skyTop)
        .Field("skyHorizon", &Camera::skyHorizon)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogEnd", &Camera::fogEnd)
        .Field("cullingLayers", &Camera::cullingLayers)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("targetWidth", &Camera::targetWidth)
        .Field("targetHeight", &Camera::targetHeight)
        .Field("transparentBackground", &Camera::transparentBackground)
        .Field("renderOnDemand", &Camera::renderOnDemand)
        .Field("focus", &Camera::focus)
        .Field("focusOffset", &Camera::focusOffset)
        .Field("cutawayRadius", &Camera::cutawayRadius)
        .Field("silhouetteColor", &Camera::silhouetteColor);
}

Vector2 Camera::pixelSize() const {
    // The lower clamp keeps a texture camera's size above zero, so aspect can divide by it.
    if (rendersToTexture())
        return {static_cast<float>(std::clamp(targetWidth, 1, 4096)),
                static_cast<float>(std::clamp(targetHeight, 1, 4096))};
    return ScreenSize(world());
}

float Camera::aspect() const {
    Vector2 s = pixelSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    return Mat4::View(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix() const {
    // Far is held at least 0.1% beyond near, because equal planes would leave the projection a
    // depth range of zero to divide by.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    return Mat4::Perspective(Clamp(fieldOfView, 1e-3f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (p - transform().position());
    float tanY = std::tan(Clamp(fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    float tanX = tanY * aspect();
    float z = SafeDepth(local.z);
    // With a 90 degree view and aspect 1, a point at local (1, 0, 2) gives x = 1 / 2 * 0.5 + 0.5 =
    // 0.75. The returned z is the raw depth, not the guarded one, so it is negative for points
    // behind the camera.
    return {local.x / (z * tanX) * 0.5f + 0.5f, local.y / (z * tanY) * 0.5f + 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    return ViewportToScreenPoint(WorldToViewportPoint(p));
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Vector2 s = pixelSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    Vector2 s = pixelSize();
    return {p.x / s.x, p.y / s.y, p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float tanY = std::tan(Clamp(fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    float tanX = tanY * aspect();
    // Undoes WorldToViewportPoint: with a 90 degree view and aspect 1, x 0.75 at z 2 becomes (1.5
    // - 1) * 1 * 2 = 1.
    Vector3 local{(2 * v.x - 1) * tanX * v.z, (2 * v.y - 1) * tanY * v.z, v.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(p));
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    float tanY = std::tan(Clamp(fieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
    float tanX = tanY * aspect();
    Vector3 local{(2 * v.x - 1) * tanX, (2 * v.y - 1) * tanY, 1};
    Quaternion r = transform().rotation();
    Vector3 dir = (r * local).normalized();
    // The offset uses local before it is normalised: its z is 1, so scaling by the near distance
    // lands on the near plane, even toward the corners.
    Vector3 origin = transform().position() + r * (local * std::max(nearClipPlane, 0.0f));
    return Ray(origin, dir);
}

Ray Camera::ScreenPointToRay(Vector3 p) const {
    return ViewportPointToRay(ScreenToViewportPoint(p));
}

unsigned Camera::cullingMask() const {
    if (cullingLayers.empty()) return ~0u;
    unsigned mask = 0;
    for (const std::string& name : cullingLayers) {
        int l = world().layers().NameToLayer(name);
        // Names without a layer in range add nothing; if none matches, the mask is 0 rather than
        // every layer.
        if (l >= 0 && l < 32) mask |= 1u << l;
    }
    return mask;
}

Camera* MainCamera(const World& world) {
    Camera* best = nullptr;
    auto consider = [&best](Camera* c) {
        if (!c->isActiveAndEnabled() || c->rendersToTexture()) return;
        // The strict comparison lets the first camera found win when depths are equal.
        if (!best || c->depth < best->depth) best = c;
    };
    if (RenderWorld* rw = world.service<RenderWorld>()) {
        for (RenderComponent* c : rw->cameras())
            consider(static_cast<Camera*>(c));
    } else {
        for (Camera* c : world.FindObjectsOfType<Camera>())
            consider(c);
    }
    return best;
}

} // namespace engine
