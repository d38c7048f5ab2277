#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_impl.h"

namespace engine {

namespace {
// The Bullet body with the component's latest settings applied, or null while not simulated.
btRigidBody* Ready(PhysicsWorld::Impl* impl, Actor* a) {
    if (!impl || !a) return nullptr;
    impl->EnsureBuilt();
    impl->ApplyBodyState(a, false);
    return a->body();
}
} // namespace

void Rigidbody::OnEnable() {
    if (auto* p = world().service<PhysicsWorld>()) p->Register(this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->Unregister(this);
}

void Rigidbody::AddForce(Vector3 impulse) {
    btRigidBody* b = physics_ ? Ready(physics_->impl_.get(), actor_) : nullptr;
    if (!b || actor_->kinematic) return;
    b->applyCentralImpulse(ToBt(impulse));
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 impulse, Vector3 worldPoint) {
    btRigidBody* b = physics_ ? Ready(physics_->impl_.get(), actor_) : nullptr;
    if (!b || actor_->kinematic) return;
    b->applyImpulse(ToBt(impulse), ToBt(worldPoint) - b->getCenterOfMassPosition());
    b->activate(true);
}

void Rigidbody::AddTorque(Vector3 angularImpulse) {
    btRigidBody* b = physics_ ? Ready(physics_->impl_.get(), actor_) : nullptr;
    if (!b || actor_->kinematic) return;
    b->applyTorqueImpulse(ToBt(angularImpulse));
    b->activate(true);
}

Vector3 Rigidbody::velocity() const {
    return actor_ ? FromBt(actor_->body()->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    btRigidBody* b = physics_ ? Ready(physics_->impl_.get(), actor_) : nullptr;
    if (!b || actor_->kinematic) return;
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return actor_ ? FromBt(actor_->body()->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    btRigidBody* b = physics_ ? Ready(physics_->impl_.get(), actor_) : nullptr;
    if (!b || actor_->kinematic) return;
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
