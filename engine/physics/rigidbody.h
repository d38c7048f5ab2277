#pragma once
// Rigid bodies: scene objects moved by the simulation (dynamic) or by the game (kinematic). The public
// fields may be changed at any time; they take effect at the next physics step or the next call below.
#include "engine/core/field_traits.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
struct Actor;

// Bit flags; freezing position or rotation holds the body still along those world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezePositionXZ = 10,
    FreezePosition = 14,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAll(RigidbodyConstraints c, RigidbodyConstraints bits) {
    return (static_cast<int>(c) & static_cast<int>(bits)) == static_cast<int>(bits);
}
inline constexpr EnumEntry<RigidbodyConstraints> kRigidbodyConstraintsNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezePositionXZ", RigidbodyConstraints::FreezePositionXZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};
constexpr std::span<const EnumEntry<RigidbodyConstraints>> EnumEntries(RigidbodyConstraints) {
    return kRigidbodyConstraintsNames;
}

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;         // linear damping, 0 to 1
    float angularDrag = 0.05f; // angular damping, 0 to 1
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Every force the game applies is an impulse (mass times velocity change). A kinematic body ignores it.
    void AddForce(Vector3 impulse);
    void AddForceAtPosition(Vector3 impulse, Vector3 worldPoint);
    void AddTorque(Vector3 angularImpulse);

    // World-space velocities; the angular one in radians per second. Zero while not simulated.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    Vector3 worldCenterOfMass() const;
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("constraints", &Rigidbody::constraints);
    }

private:
    friend class PhysicsWorld;
    // The simulated body with the latest field values applied, while it is dynamic; otherwise null.
    btRigidBody* Dynamic();

    PhysicsWorld* physics_ = nullptr;
    Actor* actor_ = nullptr;
};

} // namespace engine
