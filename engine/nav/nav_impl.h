#pragma once
// Inside the navigation facility. Only the navigation sources include this.
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine {

class PhysicsWorld;
class NavMeshSurface;

struct AgentRecord {
    NavMeshAgent* agent = nullptr;
    int idx = -1;    // slot in the crowd; -1 while not on a mesh
    Vector3 written; // the object's position as last written
    bool hasTarget = false;
    Vector3 target; // the destination on the mesh
    dtPolyRef targetRef = 0;
    bool holding = false;    // asked to stand still (stopped, or within its stopping distance)
    bool withinStop = false; // within its stopping distance of the destination
    // Settings as given to the crowd.
    float speed = 0, acceleration = 0, radius = 0, height = 0;
    ObstacleAvoidance avoidance = ObstacleAvoidance::None;
};

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

struct Navigation::Impl {
    explicit Impl(World& w) : world(w) {}

    World& world;
    NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int capacity = 0;
    dtQueryFilter filter;
    int polygons = 0;
    double buildMs = 0;
    std::vector<std::unique_ptr<AgentRecord>> agents;
    std::vector<NavMeshSurface*> surfaces; // enabled surfaces; the last one is built
    const NavMeshSurface* built = nullptr;
    bool buildPending = false;
    int systemId = 0;
    int preStepId = 0;
    PhysicsWorld* physics = nullptr; // whose pre-step runs the navigation, if any

    bool Build(const NavMeshSurface& s);
    void EnsureMesh();
    void DropMesh();
    bool MakeCrowd(int cap);
    void Place(AgentRecord& r);
    void Unplace(AgentRecord& r);
    dtCrowdAgentParams Params(const AgentRecord& r) const;
    void ReadSettings(AgentRecord& r) const;
    bool Nearest(Vector3 p, const float* halfExtents, dtPolyRef& ref, Vector3& out) const;
    bool NearestForTarget(Vector3 p, dtPolyRef& ref, Vector3& out) const;
    bool NearestForAgent(const AgentRecord& r, Vector3 feet, dtPolyRef& ref, Vector3& out) const;
    bool Jump(AgentRecord& r, Vector3 feet);
    void Request(AgentRecord& r);
    void ApplyHold(AgentRecord& r);
    float Remaining(const AgentRecord& r) const;
    void MoveTo(AgentRecord& r, Vector3 feet);
    void WriteBack(AgentRecord& r, float dt);
    void Step(float dt);
};

} // namespace engine
