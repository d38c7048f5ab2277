/*
 * Carries the game's calls on a body to the Bullet body behind it. Anything that changes motion
 * goes through Dynamic(), which first applies the latest field values and yields null for a body
 * that is kinematic or not simulated, so those calls then do nothing. The getters read the actor
 * as it stands, without that refresh.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_impl.h"

namespace engine {

btRigidBody* Rigidbody::Dynamic() {
    if (!physics_ || !actor_) return nullptr;
    PhysicsWorld::Impl& impl = *physics_->impl_;
    impl.EnsureBuilt();
    // Comes before the kinematic test, so that a change to isKinematic made just before this call
    // already counts.
    impl.ApplyBodyState(actor_, false);
    return actor_->kinematic ? nullptr : actor_->body();
}

void Rigidbody::OnEnable() {
    if (auto* p = world().service<PhysicsWorld>()) p->Register(this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->Unregister(this);
}

void Rigidbody::AddForce(Vector3 impulse) {
    btRigidBody* b = Dynamic();
    if (!b) return;
    b->applyCentralImpulse(ToBt(impulse));
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 impulse, Vector3 worldPoint) {
    btRigidBody* b = Dynamic();
    if (!b) return;
    // Bullet wants the lever arm from the centre of mass: with the centre at (0, 1, 0), a push at
    // (0, 3, 0) has arm (0, 2, 0).
    b->applyImpulse(ToBt(impulse), ToBt(worldPoint) - b->getCenterOfMassPosition());
    b->activate(true);
}

void Rigidbody::AddTorque(Vector3 angularImpulse) {
    btRigidBody* b = Dynamic();
    if (!b) return;
    b->applyTorqueImpulse(ToBt(angularImpulse));
    b->activate(true);
}

Vector3 Rigidbody::velocity() const {
    return actor_ ? FromBt(actor_->body()->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    btRigidBody* b = Dynamic();
    if (!b) return;
    // Setting a velocity bypasses the axis factors that Bullet applies to impulses, so they are
    // multiplied in here; a factor of 0 keeps that axis still.
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return actor_ ? FromBt(actor_->body()->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    btRigidBody* b = Dynamic();
    if (!b) return;
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const Transform& t = transform();
    return actor_ ? t.position() + t.rotation() * actor_->com : t.position();
}

bool Rigidbody::IsSleeping() const {
    return actor_ && !actor_->kinematic && !actor_->body()->isActive();
}

void Rigidbody::WakeUp() {
    if (actor_ && !actor_->kinematic) actor_->body()->activate(true);
}

} // namespace engine
