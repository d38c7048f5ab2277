#pragma once
// Inside the navigation facility. Only the navigation sources include this.
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_cache.h"
#include "engine/nav/navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstdint>

namespace engine {

class PhysicsWorld;
class NavMeshSurface;

struct AgentRecord {
    NavMeshAgent* agent = nullptr;
    int idx = -1;       // slot in the crowd; -1 while not on a mesh
    Vector3 wrote;      // the position last given to the object
    Vector3 written;    // and the object's position as it came out
    uint64_t stamp = 0; // the object's pose stamp just after that write
    // The way the object was last turned to face, the look and up axes it was worked out from, and the
    // rotation last given to the object with its pose stamp just after: while nothing has moved the object
    // since, giving it that rotation again would change nothing.
    Vector3 lookedAlong, lookedUp;
    Quaternion facing;
    Quaternion turnedTo;
    uint64_t turnedAt = UINT64_MAX; // none yet
    bool hasTarget = false;
    Vector3 asked;  // the destination as asked for (off the mesh, perhaps)
    Vector3 target; // and as found on the mesh
    dtPolyRef targetRef = 0;
    dtPolyRef upPoly = 0; // the polygon whose normal is upNormal (0: none yet)
    Vector3 upNormal;
    bool holding = false;    // asked to stand still (stopped, or within its stopping distance)
    bool withinStop = false; // within its stopping distance of the destination
    bool fewWalls = false;   // the crowd's wall list holds only those of its own polygon (not steering)
    // Settings as given to the crowd.
    float speed = 0, acceleration = 0, radius = 0, height = 0, avoidanceRange = 0;
    ObstacleAvoidance avoidance = ObstacleAvoidance::None;
    bool optimizePath = true;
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
    bool reused = false; // the last mesh came from the cache
    NavMeshCache meshes; // what the last meshes were built from
    std::vector<std::unique_ptr<AgentRecord>> agents;
    std::vector<NavMeshSurface*> surfaces; // enabled surfaces; the last one is built
    const NavMeshSurface* built = nullptr;
    bool buildPending = false;
    int systemId = 0;
    int preStepId = 0;
    PhysicsWorld* physics = nullptr; // whose pre-step runs the navigation, if any
    float sinceCrowdStep = 0;        // seconds of frames since the crowd last steered
    bool released = false;           // since then an agent that stood still was let go on its way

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
    void SteerOrWalk(AgentRecord& r);
    float Remaining(const AgentRecord& r) const;
    void MoveTo(AgentRecord& r, Vector3 feet);
    Vector3 SurfaceUp(AgentRecord& r, dtPolyRef ref) const;
    void WriteBack(AgentRecord& r, float dt, float ahead);
    void Step(float dt);
};

} // namespace engine
