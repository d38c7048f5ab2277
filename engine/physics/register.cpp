#include "engine/physics/register.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& r) {
    // The bases first, so that the derived types take over their fields.
    r.AddStruct<Collider>("Collider");
    r.AddStruct<Joint>("Joint");
    r.AddComponent<Rigidbody>("Rigidbody");
    r.AddComponent<BoxCollider>("BoxCollider");
    r.AddComponent<SphereCollider>("SphereCollider");
    r.AddComponent<CapsuleCollider>("CapsuleCollider");
    r.AddComponent<HingeJoint>("HingeJoint");
    r.AddComponent<CharacterJoint>("CharacterJoint");
}

} // namespace engine
