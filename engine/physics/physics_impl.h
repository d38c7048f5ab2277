#pragma once
// Inside the physics facility: the records kept for every collider, body and joint, and the Bullet world.
// Only the physics sources include this.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <unordered_map>

namespace engine {

struct Actor;
struct ColliderRecord;

// A transform the physics reads (one that carries a collider or a body), told by the transform when its
// world pose may have changed; only such poses are read again.
struct WatchedPose final : PoseWatcher {
    Transform* t = nullptr;
    std::vector<WatchedPose*>* changed = nullptr; // the world's list of poses to read
    std::vector<ColliderRecord*> colliders;       // on its object
    Actor* body = nullptr;                        // the body on its object, or null
    bool queued = false;                          // in the list of poses to read
    uint64_t readAt = 0;                          // the scene read that last found it changed
    bool* reparented = nullptr;                   // the world's mark of a new parent since the last read
    void PoseMayHaveChanged(Transform&) override {
        if (queued) return;
        queued = true;
        changed->push_back(this);
    }
    void ParentsChanged(Transform&) override { *reparented = true; }
};

struct ColliderRecord {
    Collider* collider = nullptr;
    int id = 0;                       // the collider's instance id
    const unsigned* matrix = nullptr; // the world's layer collision masks (read by the compound filter)
    ShapeDesc shape;                  // geometry in world units, as last built
    std::unique_ptr<btCollisionShape> btShape;
    int layer = 0;
    bool trigger = false;
    Actor* actor = nullptr;   // where the shape is simulated: its body, or its own static or trigger actor
    Actor* body = nullptr;    // the body it moves with (triggers too), or null
    Actor* own = nullptr;     // its own actor when it is static or a trigger
    int child = -1;           // its index in the actor's compound, -1 when it is the whole shape
    btTransform local;        // shape frame relative to the actor's collision object (or to its body's frame)
    bool onBodyObject = true; // sits on its body's own object (its frame relative to the body is fixed)
    // Its transform and the ancestors up to its body's object (or up to the top): a change means reparenting.
    std::vector<const Transform*> chain;
    size_t index = 0;            // in the world's collider list
    WatchedPose* pose = nullptr; // its transform's
    Vector3 scale;
};

struct Actor {
    enum class Kind : uint8_t { Body, Static, Trigger };
    Kind kind = Kind::Static;
    Rigidbody* rb = nullptr; // bodies only
    GameObject* go = nullptr;
    std::unique_ptr<btCollisionObject> obj; // a btRigidBody for bodies
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> colliders; // solid shapes (bodies), or the one collider
    std::vector<ColliderRecord*> triggers;  // trigger colliders that move with this body
    std::vector<JointRecord*> joints;       // joints that use this body
    std::vector<ColliderRecord*> built;     // the solid colliders its shape was last built from
    Vector3 com;                            // centre of mass from the object's origin, object axes
    Vector3 lastPos;                        // the object's pose as last read or written
    Quaternion lastRot;
    WatchedPose* pose = nullptr; // bodies: their object's
    btTransform from, target;    // kinematic: frame at the last frame and now; target also per sub-step
    // Kinematic: the frames Bullet last worked its velocities out from, and what it found. A body that
    // stays put has the same frames step after step, so the same velocities.
    struct KinematicVelocity {
        btTransform from, placed, to; // last step's frame, the motion state's frame, the frame Bullet took
        btScalar step = 0;
        btVector3 linear, angular;
        bool valid = false;
    } velocity;
    bool inWorld = false;
    bool queued = false;         // in the world's list of actors to rebuild
    bool boxStale = false;       // a trigger moved since the last sub-step: Bullet refreshes its box
    bool awake = true;           // dynamic: was awake at the last write-back
    bool hasChildFrames = false; // some collider on a child object: refresh its frame every step
    // Body state as applied to Bullet.
    bool kinematic = false;
    bool gravity = true;
    float mass = 0;
    float drag = 0, angularDrag = 0;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    unsigned layerBits = 0, collideMask = 0;
    size_t index = 0; // in the world's actor list

    btRigidBody* body() const { return static_cast<btRigidBody*>(obj.get()); }
    bool dynamic() const { return kind == Kind::Body && !kinematic; }
    ColliderRecord* ColliderAt(int child) const {
        if (colliders.empty()) return nullptr;
        if (child < 0 || static_cast<size_t>(child) >= colliders.size()) return colliders[0];
        return colliders[static_cast<size_t>(child)];
    }
};

struct JointRecord {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    Actor* a = nullptr;
    Actor* b = nullptr; // null: held to the world
};

// A contact or trigger overlap between two colliders that began during the frame.
struct BeganContact {
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    btVector3 point;     // on b
    btVector3 normalOnB; // from b towards a
    btVector3 velocityA, velocityB;
    bool trigger = false;
    bool dead = false; // a collider stopped taking part before the report
};

struct PairEntry {
    uint64_t key = 0;
    uint32_t order = 0; // found in this order (keeps sorting stable)
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    const btManifoldPoint* point = nullptr;
};

// Bullet's world, refreshing the boxes of awake objects only where they can have moved: triggers stay
// awake (so that a resting body inside one keeps counting as inside) but most of them never move. It
// visits the bodies and the moved triggers from the physics' own lists, not every object of the town.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(PhysicsWorld::Impl& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}
    void updateAabbs() override;
    // The velocities of kinematic bodies from their motion since the last step.
    void saveKinematicState(btScalar timeStep) override;

private:
    PhysicsWorld::Impl& owner_;
    std::vector<btCollisionObject*> boxes_; // refreshed in this step, in the world's order
};

class LayerPairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    // Bullet's contact and pair-algorithm pools, sized for a stage: its default 4096 of each keep about
    // 4 MB resident from the start. Past a pool's end Bullet takes more from the heap, one at a time.
    static constexpr int kContactPool = 1024, kAlgorithmPool = 1024;
    static btDefaultCollisionConstructionInfo PoolSizes();
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld dynamics;
    LayerPairFilter filter;
    btEmptyShape emptyShape;

    unsigned matrix[32];
    unsigned defaultRaycastLayers;
    bool queriesHitTriggers = true;
    float fixedStep = 1.0f / 60.0f;
    int maxSubSteps = 8;
    double accumulator = 0;
    int systemId = 0;
    struct PreStep {
        int id;
        std::function<void(float)> step;
    };
    std::vector<PreStep> preSteps;
    int nextPreStepId = 1;

    std::unordered_map<const Transform*, std::unique_ptr<WatchedPose>> poses;
    std::vector<WatchedPose*> changedPoses; // told since the last scene read
    // Something watched, or above it, went to another parent since the last scene read: only then can a
    // collider's chain of parents differ from the one it was placed by.
    bool reparented = true;
    std::vector<WatchedPose*> readPoses; // being read now
    std::vector<Actor*> visiting;        // the actors brought in line with the scene in this read
    std::vector<std::unique_ptr<ColliderRecord>> colliders; // registration order
    // Per collider (by its index): scene reads since it last moved or changed, or kMovedNow when its pose
    // is read as changed in this read. Kept apart from the records so that the colliders left alone in a
    // read are passed over without visiting their records, and the others without visiting their poses.
    std::vector<int> quietFrames;
    static constexpr int kMovedNow = -1;
    std::vector<std::unique_ptr<Actor>> actors; // bodies and own actors of static and triggers
    std::vector<Actor*> bodyActors;             // registered bodies, registration order
    std::unordered_map<const GameObject*, Actor*> bodyByObject;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<Actor*> dirty; // actors whose shape must be rebuilt
    // Triggers that moved since the last sub-step: the only ones whose boxes Bullet refreshes.
    std::vector<Actor*> staleTriggers;
    std::vector<Actor*> rebuilding;                         // the ones being rebuilt now
    std::vector<std::unique_ptr<btCollisionShape>> retired; // shapes still held by unrebuilt bodies
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    bool topologyDirty = false;
    uint64_t syncs = 0; // scene reads so far
    // A collider quiet for kSettledAfter reads has its fields looked at every kSettledEvery reads (a
    // move is still seen at once); game code changes the fields of colliders it has just placed.
    static constexpr int kSettledAfter = 120;
    static constexpr uint64_t kSettledEvery = 4;
    bool jointsDirty = false;

    // Contacts as of the last sub-step (sorted keys), this sub-step's, and what began this frame.
    std::vector<uint64_t> touching;
    std::vector<PairEntry> scratchPairs;
    std::vector<uint64_t> scratchKeys;
    std::vector<BeganContact> began;
    std::vector<Component*> scratchComponents;
    bool reporting = false;

    // Registration.
    WatchedPose* Watch(Transform& t);
    void Unwatch(WatchedPose* p); // once nothing on its object takes part any more
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);

    // Keeping Bullet in line with the scene.
    void Relink();
    Actor* FindBody(const GameObject& go) const;
    Actor* NewActor(Actor::Kind kind, GameObject* go);
    void DeleteActor(Actor* a);
    void Detach(Actor* a); // out of the Bullet world
    void Attach(Actor* a); // into it, with its filter bits
    void RebuildActor(Actor* a);
    void MarkDirty(Actor* a);
    void EnsureBuilt();
    void RebuildBodyShape(Actor* a);
    // Brings the body in line with its Rigidbody's fields; true when anything changed.
    bool ApplyBodyState(Actor* a, bool force);
    void RefreshFilterBits(Actor* a);
    void RefreshAllProxies();
    void BuildJoint(JointRecord* j);
    void DropJoint(JointRecord* j);
    // Reads the collider's fields again (and its world scale when its pose changed); changed is set when
    // anything differs; returns whether its trigger flag did.
    bool RefreshFields(ColliderRecord* r, bool poseChanged, bool& changed);
    void ColliderChanged(ColliderRecord* r);
    bool Moved(const WatchedPose* p) const { return p->readAt == syncs; }
    void SyncIn();
    void SyncOut();
    void MoveTriggers();
    void TriggerMoved(Actor* a);
    void CollectContacts();
    void Report();
    void SubStep(int k, int n);
    void Step(float dt);
    void Teleport(Actor* a, const btTransform& t);
    btTransform BodyFrame(const Actor* a, Vector3 pos, Quaternion rot) const;
    btTransform ShapeFrame(const ColliderRecord* r) const; // world frame of a collider's shape
    void ForgetContacts(ColliderRecord* r);
    bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
};

} // namespace engine
