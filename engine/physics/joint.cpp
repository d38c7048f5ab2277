/*
 * Registers a joint with the physics world, if there is one, while the joint is enabled.
 */
#include "engine/physics/joint.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Joint::OnEnable() {
    if (auto* p = world().service<PhysicsWorld>()) p->Register(this);
}

void Joint::OnDisable() {
    if (physics_) physics_->Unregister(this);
}

} // namespace engine
