#pragma once
// Makes the physics components known to scene files.
#include "engine/core/reflect.h"

namespace engine {

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, HingeJoint and CharacterJoint.
void RegisterPhysicsTypes(TypeRegistry& registry);

} // namespace engine
