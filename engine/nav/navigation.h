#pragma once
// The navigation facility of a world: the navigation mesh of the loaded stage, path queries on it, and the
// crowd that walks the agents (DetourCrowd).
//
//   World world(registry);
//   Navigation nav(world); // publishes itself as world.service<Navigation>()
//
// The owner keeps it alive and destroys it before the world. Every frame, after the frame routines and
// before the physics step (so that bodies and triggers see where the agents went), it builds the mesh
// when a NavMeshSurface has come in, keeps objects that the game moved on the mesh, steps the crowd and
// writes the agents' positions to their objects. The crowd steers twenty times a second (and at once when
// an agent comes to its stopping distance or one standing still is let go on its way); on the frames
// between, each object moves on along its agent's velocity. Made after the PhysicsWorld, it runs at the start
// of that world's step (and stops with it); made before, it runs as a step of its own just ahead of it.
#include "engine/core/vector.h"

#include <memory>
#include <vector>

class dtNavMesh;

namespace engine {

class World;
class NavMeshAgent;
class NavMeshSurface;

class Navigation {
public:
    explicit Navigation(World& world);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    World& world() const;

    // Builds the mesh from the surface now (also done by itself once a surface is enabled). False, with an
    // error logged, when nothing walkable results; agents then wait for a mesh.
    bool Build(const NavMeshSurface& surface);
    bool hasNavMesh() const;
    int polygonCount() const;
    double lastBuildMilliseconds() const;
    // Whether the last mesh was one built before from exactly the same colliders and settings (a stage
    // loaded again), copied instead of built afresh.
    bool lastMeshReused() const;
    const dtNavMesh* navMesh() const;

    // The point of the mesh nearest p within maxDistance.
    bool SamplePosition(Vector3 p, float maxDistance, Vector3& onMesh) const;
    // The corners of the way from one point to another, both ends included; when to cannot be reached,
    // the way ends at the reachable point nearest it. False when from is not near the mesh.
    bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

    // One frame of navigation; the frame loop runs it.
    void Step(float dt);
    int agentCount() const; // enabled agents

    struct Impl;

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;
    void Register(NavMeshAgent* a);
    void Unregister(NavMeshAgent* a);
    void Register(NavMeshSurface* s);
    void Unregister(NavMeshSurface* s);

    std::unique_ptr<Impl> impl_;
};

} // namespace engine
