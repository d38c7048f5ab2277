#pragma once
// An agent walks its object over the navigation mesh to a destination, steering around obstacles and the
// other agents. While enabled it also keeps its object on the walkable surface when the game moves the
// object itself: the object slides along walls and never enters an obstacle. A disabled agent leaves its
// object alone; enabled again, it starts from wherever the object is then.
#include "engine/core/field_traits.h"

namespace engine {

class Navigation;
struct AgentRecord;

enum class ObstacleAvoidance { None, LowQuality, MedQuality, GoodQuality, HighQuality };
inline constexpr EnumEntry<ObstacleAvoidance> kObstacleAvoidanceNames[] = {
    {"None", ObstacleAvoidance::None},
    {"LowQuality", ObstacleAvoidance::LowQuality},
    {"MedQuality", ObstacleAvoidance::MedQuality},
    {"GoodQuality", ObstacleAvoidance::GoodQuality},
    {"HighQuality", ObstacleAvoidance::HighQuality}};
constexpr std::span<const EnumEntry<ObstacleAvoidance>> EnumEntries(ObstacleAvoidance) {
    return kObstacleAvoidanceNames;
}

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          // top speed, units per second
    float angularSpeed = 120.0f; // turning, degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f; // stops this close to the destination
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;    // height of the object's origin above the surface
    bool updateRotation = true; // turns the object to face where it walks
    bool updateUpAxis = false;  // also tilts the object's up axis to the surface's normal
    ObstacleAvoidance obstacleAvoidanceType = ObstacleAvoidance::HighQuality;
    // How far it looks for other agents and walls to steer around, in world units (at least three radii);
    // 0 for twelve radii. Slow walkers need less than runners. It steers only while another agent is
    // this near; alone, it walks straight along its way.
    float avoidanceRange = 0.0f;
    // Keeps its way short as it goes: every frame it looks past its next corner and cuts across where the
    // way is clear, and now and then it searches the stretch ahead for a shorter way round. Without, it
    // keeps to the way it planned (the corners of that way are still rounded), for less work per frame.
    bool optimizePath = true;
    // Holds the agent where it is (it slows down at its acceleration) without forgetting the destination.
    bool isStopped = false;

    // False while the agent is not on a navigation mesh (disabled, or no mesh here). A destination off
    // the mesh or out of reach leads to the nearest point that can be reached.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    bool hasPath() const;
    bool pathPending() const { return false; }
    // Along the path to the destination; 0 when there is none.
    float remainingDistance() const;
    Vector3 velocity() const;
    // Sets the agent's current velocity (zero stops it at once); it accelerates again towards its path.
    void SetVelocity(Vector3 v);
    Vector3 desiredVelocity() const;
    bool isOnNavMesh() const;
    // Moves the agent (and its object) to the point of the mesh nearest position, dropping its path.
    bool Warp(Vector3 position);
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t) {
        t.Field("speed", &NavMeshAgent::speed)
            .Field("angularSpeed", &NavMeshAgent::angularSpeed)
            .Field("acceleration", &NavMeshAgent::acceleration)
            .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .Field("radius", &NavMeshAgent::radius)
            .Field("height", &NavMeshAgent::height)
            .Field("baseOffset", &NavMeshAgent::baseOffset)
            .Field("updateRotation", &NavMeshAgent::updateRotation)
            .Field("updateUpAxis", &NavMeshAgent::updateUpAxis)
            .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
            .Field("avoidanceRange", &NavMeshAgent::avoidanceRange)
            .Field("optimizePath", &NavMeshAgent::optimizePath)
            .Field("isStopped", &NavMeshAgent::isStopped);
    }

private:
    friend class Navigation;
    Navigation* nav_ = nullptr;
    AgentRecord* record_ = nullptr;
};

} // namespace engine
