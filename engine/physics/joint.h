#pragma once
// Joints hold the body on their object to another body (or to the world), as a ragdoll's limbs are held
// to its pelvis and spine. Anchor and axes are in the joint object's own axes; the joint is made when both
// bodies are simulated, with the two bodies' poses at that moment as its rest pose.
#include "engine/core/field_traits.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class PhysicsWorld;
struct JointRecord;

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody; // null: held to a fixed point in the world
    Vector3 anchor;               // the joint's point, in this object's local space
    Vector3 axis{1, 0, 0};        // the hinge axis, or a character joint's twist axis
    bool enableCollision = false; // whether the two bodies still collide with each other

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Joint>& t) {
        t.Field("connectedBody", &Joint::connectedBody)
            .Field("anchor", &Joint::anchor)
            .Field("axis", &Joint::axis)
            .Field("enableCollision", &Joint::enableCollision);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    JointRecord* record_ = nullptr;
};

// Turns about one axis, optionally between two angles (degrees, from the rest pose).
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    float minAngle = 0;
    float maxAngle = 0;
    static void Reflect(TypeBuilder<HingeJoint>& t) {
        t.Base<Joint>()
            .Field("useLimits", &HingeJoint::useLimits)
            .Field("minAngle", &HingeJoint::minAngle)
            .Field("maxAngle", &HingeJoint::maxAngle);
    }
};

// A ball joint with limits: twist about axis between the two twist limits, swing about swingAxis up to
// swing1Limit and about the third axis up to swing2Limit (degrees).
class CharacterJoint : public Joint {
public:
    Vector3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    static void Reflect(TypeBuilder<CharacterJoint>& t) {
        t.Base<Joint>()
            .Field("swingAxis", &CharacterJoint::swingAxis)
            .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
            .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
            .Field("swing1Limit", &CharacterJoint::swing1Limit)
            .Field("swing2Limit", &CharacterJoint::swing2Limit);
    }
};

} // namespace engine
