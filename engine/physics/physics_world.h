#pragma once
// The physics facility of a world: rigid bodies, colliders and joints simulated with Bullet, trigger and
// collision reports, ray casts and sphere overlaps.
//
//   World world(registry);
//   PhysicsWorld physics(world); // publishes itself as world.service<PhysicsWorld>()
//
// The owner keeps it alive and destroys it before the world. Every frame, in the frame loop's physics
// phase, it moves static and kinematic colliders to their objects, steps the simulation at a fixed rate
// (so results do not depend on the frame rate), writes the dynamic bodies' poses to their objects and
// then reports what began touching: OnTriggerEnter and OnCollisionEnter go to every component of the
// objects involved (the collider's object, and its body's object when that is another one).
#include "engine/core/ray.h"
#include "engine/core/reflect.h"
#include "engine/core/vector.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Collider;
class Rigidbody;
class Joint;
class GameObject;
class Transform;

inline constexpr unsigned kAllLayers = 0xFFFFFFFFu;

// Whether a query sees trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& world() const;

    // Settings.
    Vector3 gravity() const;
    void SetGravity(Vector3 g);
    float fixedTimeStep() const;
    void SetFixedTimeStep(float seconds); // default 1/60
    int maxSubSteps() const;
    void SetMaxSubSteps(int n); // per frame; time beyond is dropped (default 8)
    int solverIterations() const;
    void SetSolverIterations(int n); // contact solver passes per sub-step (default 10)
    // The layer-pair collision matrix (every pair collides unless told otherwise).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    unsigned LayerCollisionMask(int layer) const;
    // Layers seen by ray casts that name no mask (default: all but "Ignore Raycast").
    unsigned defaultRaycastLayers() const;
    void SetDefaultRaycastLayers(unsigned mask);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit); // default true
    // Reads the "physics" object of the project settings: {"gravity": [x, y, z], "fixedTimeStep": s,
    // "maxSubSteps": n, "solverIterations": n, "queriesHitTriggers": b, "defaultRaycastLayers": ["Default",
    // ...], "ignoreLayerCollisions": [["Money", "Tray"], ...]}. False (err says why) on a malformed value.
    bool ApplySettings(const Json& physics, std::string& err);

    // The first collider hit by the ray within maxDistance on the mask's layers.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
                 QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const {
        return Raycast(ray.origin, ray.direction, hit, maxDistance);
    }
    // The colliders on the mask's layers that touch the sphere, written to out (cleared first) in the order
    // the colliders were made, whatever the order Bullet keeps them in.
    int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                      unsigned layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, unsigned layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal) const;

    // One frame of physics; the frame loop calls it with the frame time.
    void Step(float dt);
    // Steps run at the start of every physics frame, before the transforms are read (navigation moves its
    // agents there). Returns an id for RemovePreStep.
    int AddPreStep(std::function<void(float dt)> step);
    void RemovePreStep(int id);

    int bodyCount() const;     // simulated rigid bodies
    int colliderCount() const; // colliders taking part
    int jointCount() const;    // joints made

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void Register(Joint* j);
    void Unregister(Joint* j);
    Rigidbody* AttachedBody(const Collider& c) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace engine
