#pragma once
// Colliders: the shapes of scene objects for contacts, triggers and queries. A collider moves with the
// nearest Rigidbody on its object or above it (all such colliders form one compound body); without one it
// is static. It takes part only while its object is active and it is enabled, on its object's layer.
#include "engine/core/bounds.h"
#include "engine/core/field_traits.h"
#include "engine/physics/shapes.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

class Collider : public Component {
public:
    // A trigger reports entries and lets everything pass through it.
    bool isTrigger = false;
    // Offset of the shape from the object's origin, in the object's axes (scaled with it).
    Vector3 center;

    // The world-space box around the collider, from its object's current pose.
    Bounds bounds() const;
    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The shape in world units for the given scale of its object.
    virtual ShapeDesc Describe(Vector3 scale) const = 0;
    // Where a shape described for this collider sits in the world now.
    btTransform ShapeFrame(const ShapeDesc& s) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    ShapeDesc Describe(Vector3 scale) const override;
    static void Reflect(TypeBuilder<BoxCollider>& t) { t.Base<Collider>().Field("size", &BoxCollider::size); }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ShapeDesc Describe(Vector3 scale) const override;
    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Base<Collider>().Field("radius", &SphereCollider::radius);
    }
};

enum class CapsuleDirection { X, Y, Z };
inline constexpr EnumEntry<CapsuleDirection> kCapsuleDirectionNames[] = {
    {"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}};
constexpr std::span<const EnumEntry<CapsuleDirection>> EnumEntries(CapsuleDirection) {
    return kCapsuleDirectionNames;
}

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end, caps included
    CapsuleDirection direction = CapsuleDirection::Y;
    ShapeDesc Describe(Vector3 scale) const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Base<Collider>()
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
};

// What a body is told when one of its colliders starts touching another collider.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's body (null for a static collider)
    GameObject* gameObject = nullptr; // the other collider's object
    Collider* thisCollider = nullptr; // the collider of the object told
    Vector3 point;                    // where they touch, in world space
    Vector3 normal;                   // pointing from the other collider towards this one
    Vector3 relativeVelocity;         // the other body's velocity minus this one's
};

} // namespace engine
