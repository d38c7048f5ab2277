#pragma once
// Pedestrians: walk from one random spot to the next, and fly as ragdolls when a big enough stack
// runs into them.
#include "game/characters/unit_behaviour.h"

namespace engine {
class NavMeshAgent;
class Rigidbody;
} // namespace engine

namespace game {

class AiRagdoll;

class RoamingAiBehaviour : public UnitBehaviour {
public:
    bool isForMain = false;
    std::vector<engine::Ref<engine::GameObject>> wayPoints;
    std::vector<engine::Ref<engine::GameObject>> moneys, LowItems, MidItems, HighItems;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<AiRagdoll> ragdoll;

    void Awake() override;
    void Update() override;
    void Init(bool forMain, const std::vector<engine::Ref<engine::GameObject>>& points);
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<RoamingAiBehaviour>& t);

private:
    void Walk();
    bool isTarget = false;
    engine::Ref<engine::GameObject> target;
};

// Keeps up to maxNum pedestrians walking, one more every delay seconds.
class SpawnRoamingAI : public engine::Component {
public:
    bool isForMain = false;
    int currentNum = 0;
    int maxNum = 0;
    std::vector<engine::Ref<engine::GameObject>> wayPoints;
    std::vector<engine::Ref<engine::GameObject>> aiSpawnZone;
    engine::Ref<engine::GameObject> parent;
    float timer = 0;
    float delay = 1;

    void Update() override;
    static void Reflect(engine::TypeBuilder<SpawnRoamingAI>& t);
};

// A knocked-down pedestrian: thrown by the impulse on its spine, gone 3 seconds later.
class AiRagdoll : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> spine;

    // Remembers the limbs' pose as built, and puts them back in it each time the pool hands it out.
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<AiRagdoll>& t);

private:
    float timer = 0;        // seconds since it was handed out
    float disapearTime = 3; // seconds it lies before it goes back to the pool
    struct LimbPose {
        engine::Ref<engine::Rigidbody> body;
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    std::vector<LimbPose> rest;
};

} // namespace game
