/*
 * Turns a collider's fields and its object's scale into a shape in world units, and places that
 * shape in the world. Describe works the scale into the sizes and the centre; ShapeFrame then adds
 * only rotation and position, so it needs a shape described with the object's current scale.
 */
#include "engine/physics/collider.h"

#include "engine/core/world.h"
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
} // namespace

void Collider::OnEnable() {
    if (auto* p = world().service<PhysicsWorld>()) p->Register(this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(this);
}

btTransform Collider::ShapeFrame(const ShapeDesc& s) const {
    const Transform& t = transform();
    const Quaternion r = t.rotation();
    return ToBt(t.position() + r * s.center, r);
}

Bounds Collider::bounds() const {
    ShapeDesc s = Describe(transform().lossyScale());
    return ShapeBounds(s, ShapeFrame(s));
}

Rigidbody* Collider::attachedRigidbody() const {
    // Before the collider is registered, the nearest Rigidbody in the scene answers instead.
    if (physics_) return physics_->AttachedBody(*this);
    return GetComponentInParent<Rigidbody>();
}

ShapeDesc BoxCollider::Describe(Vector3 scale) const {
    ShapeDesc s;
    s.kind = ColliderShape::Box;
    s.center = Vector3::Scale(center, scale);
    s.halfExtents = Abs(Vector3::Scale(size, scale)) * 0.5f;
    return s;
}

ShapeDesc SphereCollider::Describe(Vector3 scale) const {
    Vector3 a = Abs(scale);
    ShapeDesc s;
    s.kind = ColliderShape::Sphere;
    s.center = Vector3::Scale(center, scale);
    // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 3, 2)
    // gives 1.5.
    s.radius = std::fabs(radius) * std::max({a.x, a.y, a.z});
    return s;
}

ShapeDesc CapsuleCollider::Describe(Vector3 scale) const {
    Vector3 a = Abs(scale);
    const int axis = static_cast<int>(direction);
    const float along = axis == 0 ? a.x : (axis == 1 ? a.y : a.z);
    const float across =
        axis == 0 ? std::max(a.y, a.z) : (axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y));
    ShapeDesc s;
    s.kind = ColliderShape::Capsule;
    s.center = Vector3::Scale(center, scale);
    s.axis = axis;
    s.radius = std::fabs(radius) * across;
    // Half the straight part, without the caps: height 2 and radius 0.5 unscaled give 1 - 0.5 =
    // 0.5. A capsule too short for its radius gets 0 and is a sphere.
    s.halfHeight = std::max(0.0f, std::fabs(height) * along * 0.5f - s.radius);
    return s;
}

} // namespace engine
