// The physics world's set-up, settings and registration, and how colliders are grouped into bodies.
#include "engine/physics/physics_world.h"

#include "engine/core/world.h"
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Keeps a Bullet dynamics world in line with the scene's Rigidbody, Collider and Joint components.
// Registering a component makes its record and sets topologyDirty, jointsDirty or both; colliders
// are grouped later, when EnsureBuilt runs Relink and then rebuilds the actors in the dirty list.
// Relink gives a solid collider to the nearest body at or above its object, and gives triggers and
// bodiless colliders an actor of their own. Layer rules live in one matrix, read by the pair
// filter, the compound child test and the records. Shapes dropped meanwhile wait in the retired
// lists until the rebuild is done.
constexpr float kFriction = 0.6f;

// Bullet asks this for every pair of shapes inside compound bodies; our shapes carry their collider's
// record, whose layer decides. Shapes of other Bullet worlds carry nothing and always collide.
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRecord*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRecord*>(b->getUserPointer());
    // Both records come from the same world when its bodies meet, so reading the matrix through
    // the first one is enough.
    if (!ra || !rb || !ra->matrix) return true;
    // Row of one layer, bit of the other: for layers 3 and 5 this reads bit 5 of matrix[3]. The &
    // 31 keeps index and shift inside the 32 rows and 32 bits.
    return (ra->matrix[ra->layer & 31] >> (rb->layer & 31)) & 1u;
}

Actor* ActorOf(const btCollisionObject* o) {
    return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr;
}
} // namespace

// Decides for a pair of boxes whether Bullet should look closer. It works on whole actors, so it
// may let through a pair in which only some parts may touch; ChildShapesCollide then sorts out the
// parts of compound shapes.
bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    Actor* a = ActorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Actor* b = ActorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // Objects without an Actor fall back to Bullet's usual two-way group and mask test.
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    }
    if (a == b) return false;
    const bool ta = a->kind == Actor::Kind::Trigger, tb = b->kind == Actor::Kind::Trigger;
    if (ta && tb) return false;
    if (ta || tb) {
        const Actor* t = ta ? a : b;
        const Actor* o = ta ? b : a;
        // A trigger actor holds a single collider, put there by Relink, so the first entry tells
        // which body the trigger belongs to.
        const ColliderRecord* r = t->colliders.empty() ? nullptr : t->colliders[0];
        if (!r || r->body == o) return false;                         // a body's own trigger
        if (o->kind == Actor::Kind::Static && !r->body) return false; // nothing moves either
    } else if (a->kind == Actor::Kind::Static && b->kind == Actor::Kind::Static) {
        return false;
    } else if ((a->kind == Actor::Kind::Static && b->kinematic) ||
               (b->kind == Actor::Kind::Static && a->kinematic)) {
        // A kinematic body is not pushed by static colliders and pushes none: they are not tested (a
        // character walking on the ground would be, every sub-step). Triggers still see it.
        return false;
    }
    // Both values are unions over the actor's colliders. A body with parts on layers 3 and 5 has
    // layerBits 0x28; if layer 3 ignores layer 7 but layer 5 does not, it still passes against an
    // actor on layer 7 because of the second part.
    return (a->layerBits & b->collideMask) && (b->layerBits & a->collideMask);
}

// ---- set-up --------------------------------------------------------------------------------------

btDefaultCollisionConstructionInfo PhysicsWorld::Impl::PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kContactPool;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    return info;
}

// Bullet's world keeps pointers to the dispatcher, broadphase and solver handed over here, so
// those members have to outlive dynamics.
PhysicsWorld::Impl::Impl(World& w)
    : world(w), dispatcher(&config), dynamics(*this, &dispatcher, &broadphase, &solver, &config) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders get their boxes updated when they move; only awake objects are refreshed each step.
    dynamics.setForceUpdateAllAabbs(false);
    // New pairs of moved boxes are looked for once per step, all moved boxes against the trees at once,
    // instead of one search through the whole town for every box that leaves its margin. The same pairs are
    // found in the same step, before any contact is worked out; only the order they are found in differs.
    broadphase.m_deferedcollide = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // These two are global variables of Bullet, shared by all its worlds in the process. That is
    // why the callback is a free function that finds the matrix through the shapes and not through
    // an Impl.
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
    // All bits set means that every layer collides with every other until a setting says
    // otherwise.
    std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
    defaultRaycastLayers = ~(1u << 2); // everything but "Ignore Raycast"
}

PhysicsWorld::Impl::~Impl() {
    // The transforms belong to the scene and may live on, so they must let go of the watchers that
    // are freed with poses.
    for (auto& [t, p] : poses)
        p->t->SetWatcher(nullptr);
    // Constraints refer to their bodies, so they leave the Bullet world before the actors do.
    for (auto& j : joints)
        if (j->constraint) dynamics.removeConstraint(j->constraint.get());
    for (auto& a : actors)
        Detach(a.get());
}

// The system and the service are in place first, then the project settings, then the components
// already in the scene. Bodies and colliders may register in either order, because Relink does the
// grouping later.
PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {
    world.SetService<PhysicsWorld>(this);
    impl_->systemId = world.AddSystem(Phase::AfterRoutines, [this] { Step(impl_->world.deltaTime()); });
    // Settings from the project, when the world has content.
    std::string text, err;
    if (!world.contentDir().empty() && world.ReadContentFile("project.json", text, err)) {
        // The flags turn exceptions off and allow comments. Malformed text therefore gives a
        // discarded value, which is not an object, and the settings keep their defaults.
        Json j = Json::parse(text, nullptr, false, true);
        if (j.is_object())
            if (auto it = j.find("physics"); it != j.end() && !ApplySettings(*it, err))
                world.log().Error("project.json: physics: " + err);
    }
    // Whatever is already taking part joins now.
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>())
        if (rb->isActiveAndEnabled()) Register(rb);
    for (Collider* c : world.FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled()) Register(c);
    for (Joint* j : world.FindObjectsOfType<Joint>())
        if (j->isActiveAndEnabled()) Register(j);
}

// This body runs before impl_ is destroyed, so the records can still be walked to clear the
// components' back pointers. With physics_ null, a later Unregister of such a component returns at
// once.
PhysicsWorld::~PhysicsWorld() {
    World& w = impl_->world;
    w.RemoveSystem(impl_->systemId);
    // Another physics world may have taken over the service since; its entry must stay.
    if (w.service<PhysicsWorld>() == this) w.SetService<PhysicsWorld>(nullptr);
    for (auto& r : impl_->colliders) {
        r->collider->physics_ = nullptr;
        r->collider->record_ = nullptr;
    }
    for (Actor* a : impl_->bodyActors) {
        a->rb->physics_ = nullptr;
        a->rb->actor_ = nullptr;
    }
    for (auto& j : impl_->joints) {
        j->joint->physics_ = nullptr;
        j->joint->record_ = nullptr;
    }
}

World& PhysicsWorld::world() const {
    return impl_->world;
}

// ---- settings --------------------------------------------------------------------------------------

Vector3 PhysicsWorld::gravity() const {
    return FromBt(impl_->dynamics.getGravity());
}

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->dynamics.setGravity(ToBt(g));
    // Each Bullet body has its own gravity, and Bullet's world setter passes over sleeping bodies,
    // so it is written here for all dynamic ones that use gravity. Bodies not built yet get theirs
    // in ApplyBodyState.
    for (Actor* a : impl_->bodyActors)
        if (a->gravity && !a->kinematic) a->body()->setGravity(ToBt(g));
}

float PhysicsWorld::fixedTimeStep() const {
    return impl_->fixedStep;
}

void PhysicsWorld::SetFixedTimeStep(float seconds) {
    // A value out of range is ignored and the old step stays: 0.02 is taken, 0.5 and 0 are not,
    // and neither is NaN, since it fails both comparisons.
    if (seconds > 1e-4f && seconds <= 0.25f) impl_->fixedStep = seconds;
}

int PhysicsWorld::maxSubSteps() const {
    return impl_->maxSubSteps;
}

void PhysicsWorld::SetMaxSubSteps(int n) {
    // Unlike the time step, this is clamped: 0 becomes 1 and 100 becomes 64.
    impl_->maxSubSteps = std::clamp(n, 1, 64);
}

int PhysicsWorld::solverIterations() const {
    return impl_->dynamics.getSolverInfo().m_numIterations;
}

void PhysicsWorld::SetSolverIterations(int n) {
    impl_->dynamics.getSolverInfo().m_numIterations = std::clamp(n, 1, 100);
}

// The matrix must stay symmetric, so both rows change: ignoring layers 3 and 5 clears bit 5 of row
// 3 and bit 3 of row 5. Equal layers are fine, as the same bit is then written twice. Layers
// outside 0 to 31 change nothing.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    unsigned* m = impl_->matrix;
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    // The child test reads the matrix directly, but the actors hold masks worked out from it, and
    // pairs already found were judged by the old ones.
    impl_->RefreshAllProxies();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // A layer out of range is reported as not ignored, while LayerCollisionMask gives such a layer
    // an empty mask.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersCollide(a, b);
}

unsigned PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? impl_->matrix[layer] : 0u;
}

unsigned PhysicsWorld::defaultRaycastLayers() const {
    return impl_->defaultRaycastLayers;
}

void PhysicsWorld::SetDefaultRaycastLayers(unsigned mask) {
    impl_->defaultRaycastLayers = mask;
}

bool PhysicsWorld::queriesHitTriggers() const {
    return impl_->queriesHitTriggers;
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) {
    impl_->queriesHitTriggers = hit;
}

// Settings take effect one by one as they are read. On the first error the function stops with err
// set, and those already applied stay in force.
bool PhysicsWorld::ApplySettings(const Json& j, std::string& err) {
    if (!j.is_object()) {
        err = "expected an object";
        return false;
    }
    LayerTable& layers = impl_->world.layers();
    auto layerOf = [&](const Json& v, int& out) {
        // A negative number from NameToLayer means that there is no such layer. The out value may
        // be used only when this returns true, as a value that is not a string leaves it unset.
        if (!v.is_string() || (out = layers.NameToLayer(v.get<std::string>())) < 0) {
            err = "unknown layer " + v.dump();
            return false;
        }
        return true;
    };
    for (auto& [key, v] : j.items()) {
        if (key == "gravity") {
            Vector3 g;
            if (!ReadJson(v, g, err)) return false;
            SetGravity(g);
        } else if (key == "fixedTimeStep" && v.is_number()) {
            SetFixedTimeStep(v.get<float>());
        } else if (key == "maxSubSteps" && v.is_number_integer()) {
            SetMaxSubSteps(v.get<int>());
        } else if (key == "solverIterations" && v.is_number_integer()) {
            SetSolverIterations(v.get<int>());
        } else if (key == "queriesHitTriggers" && v.is_boolean()) {
            SetQueriesHitTriggers(v.get<bool>());
        } else if (key == "defaultRaycastLayers" && v.is_array()) {
            unsigned mask = 0;
            for (auto& n : v) {
                int l;
                if (!layerOf(n, l)) return false;
                // Layers 3 and 5 give 0x28. The list replaces the whole mask, so an empty array
                // leaves no layer in it.
                mask |= 1u << l;
            }
            SetDefaultRaycastLayers(mask);
        } else if (key == "ignoreLayerCollisions" && v.is_array()) {
            for (auto& pair : v) {
                int a, b;
                if (!pair.is_array() || pair.size() != 2) {
                    err = "ignoreLayerCollisions: expected pairs of layer names";
                    return false;
                }
                if (!layerOf(pair[0], a) || !layerOf(pair[1], b)) return false;
                IgnoreLayerCollision(a, b);
            }
        } else {
            // A known key with a value of the wrong type ends up here too: "maxSubSteps": 2.5 is
            // not an integer, so its branch is passed over.
            err = "unknown or malformed setting \"" + key + "\"";
            return false;
        }
    }
    return true;
}

int PhysicsWorld::AddPreStep(std::function<void(float)> step) {
    impl_->preSteps.push_back({impl_->nextPreStepId, std::move(step)});
    // The step was stored under the current number, which moves on only now. Numbers are not
    // handed out again after a removal, so an old id cannot remove somebody else's step.
    return impl_->nextPreStepId++;
}

void PhysicsWorld::RemovePreStep(int id) {
    std::erase_if(impl_->preSteps, [id](const Impl::PreStep& s) { return s.id == id; });
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodyActors.size());
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}

int PhysicsWorld::jointCount() const {
    int n = 0;
    for (auto& j : impl_->joints)
        n += j->constraint != nullptr;
    return n;
}

// ---- registration ------------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider* c) {
    // A component belongs to one physics world at a time; physics_ is the mark, and registering it
    // again does nothing.
    if (c->physics_) return;
    impl_->AddCollider(c);
    c->physics_ = this;
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c->physics_ != this) return;
    impl_->RemoveCollider(c);
    c->physics_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody* rb) {
    if (rb->physics_) return;
    // The ignored Rigidbody keeps a null physics_, so its Unregister does nothing and leaves the
    // first body alone.
    if (impl_->bodyByObject.count(&rb->gameObject())) {
        impl_->world.log().Warning("\"" + rb->gameObject().name + "\" has a second Rigidbody; it is ignored");
        return;
    }
    impl_->AddBody(rb);
    rb->physics_ = this;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    if (rb->physics_ != this) return;
    impl_->RemoveBody(rb);
    rb->physics_ = nullptr;
}

void PhysicsWorld::Register(Joint* j) {
    if (j->physics_) return;
    impl_->AddJoint(j);
    j->physics_ = this;
}

void PhysicsWorld::Unregister(Joint* j) {
    if (j->physics_ != this) return;
    impl_->RemoveJoint(j);
    j->physics_ = nullptr;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) const {
    // Body links are set in Relink, so a collider added just now would otherwise report no body,
    // or one that is out of date.
    impl_->EnsureBuilt();
    return c.record_ && c.record_->body ? c.record_->body->rb : nullptr;
}

// There is one WatchedPose per Transform, shared by the body and all colliders on that object.
// Callers add themselves to it afterwards; Unwatch counts on that to know when it is no longer
// needed.
WatchedPose* PhysicsWorld::Impl::Watch(Transform& t) {
    std::unique_ptr<WatchedPose>& slot = poses[&t];
    if (!slot) {
        slot = std::make_unique<WatchedPose>();
        slot->t = &t;
        slot->changed = &changedPoses;
        slot->reparented = &reparented;
        t.SetWatcher(slot.get());
        slot->PoseMayHaveChanged(t); // read at the next scene read
    }
    return slot.get();
}

void PhysicsWorld::Impl::Unwatch(WatchedPose* p) {
    if (!p->colliders.empty() || p->body) return;
    p->t->SetWatcher(nullptr);
    // The queue holds plain pointers, so the entry has to go before poses frees the object.
    // Callers must not touch p once this function has returned.
    if (p->queued) std::erase(changedPoses, p);
    poses.erase(p->t);
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = c;
    rec->id = c->GetInstanceID();
    // This is a pointer to the shared table and not a copy, so later layer changes reach the
    // record without any update.
    rec->matrix = matrix;
    rec->layer = c->gameObject().layer();
    rec->trigger = c->isTrigger;
    rec->shape = c->Describe(c->transform().lossyScale());
    rec->btShape = MakeBulletShape(rec->shape);
    rec->btShape->setUserPointer(rec.get());
    rec->local.setIdentity();
    rec->index = colliders.size();
    rec->pose = Watch(c->transform());
    rec->pose->colliders.push_back(rec.get());
    c->record_ = rec.get();
    colliders.push_back(std::move(rec));
    // quietFrames runs parallel to colliders and must grow, shrink and be reordered with it.
    quietFrames.push_back(0);
    topologyDirty = true;
}

// Everything that points to the record is cleared before the record is freed: contacts, its own
// actor, the body's lists, the pose and the shape's user pointer.
void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
    ColliderRecord* rec = c->record_;
    if (!rec) return;
    ForgetContacts(rec);
    if (rec->own) DeleteActor(rec->own);
    if (Actor* b = rec->body) {
        std::erase(b->colliders, rec);
        std::erase(b->triggers, rec);
        // Triggers are not part of the body's shape, so losing one needs no rebuild.
        if (!rec->trigger) MarkDirty(b);
    }
    std::erase(rec->pose->colliders, rec);
    Unwatch(rec->pose);
    // A body may still hold the shape until it is rebuilt.
    rec->btShape->setUserPointer(nullptr);
    // The shape is parked rather than freed; EnsureBuilt empties this list after the rebuild that
    // takes the shape out of the body.
    retired.push_back(std::move(rec->btShape));
    size_t i = rec->index;
    c->record_ = nullptr;
    // The last entry fills the gap: removing number 1 of 5 moves number 4 into place 1, and its
    // index must follow. This assignment can free rec, which is why its index was copied first. If
    // rec is itself the last, it moves onto itself and pop_back frees it.
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
    quietFrames[i] = quietFrames.back();
    quietFrames.pop_back();
}

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
    Actor* a = NewActor(Actor::Kind::Body, &rb->gameObject());
    a->rb = rb;
    a->motion = std::make_unique<btDefaultMotionState>();
    // Zero mass and the empty shape are placeholders. NewActor has already queued the actor, and
    // RebuildBodyShape puts in the real shape, mass and frame.
    btRigidBody::btRigidBodyConstructionInfo info(0, a->motion.get(), &emptyShape);
    info.m_friction = kFriction;
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(a);
    a->obj = std::move(body);
    bodyActors.push_back(a);
    bodyByObject[a->go] = a;
    a->pose = Watch(a->go->transform());
    a->pose->body = a;
    rb->actor_ = a;
    // Colliders on this object or below it may now belong to this body instead of an outer one or
    // an actor of their own.
    topologyDirty = true;
    jointsDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
    Actor* a = rb->actor_;
    if (!a) return;
    rb->actor_ = nullptr;
    // The actor is about to be freed, so its records let go of it first. The next Relink gives
    // them to a body further up or to static actors. Triggers keep their own actor and lose just
    // the link to the body.
    for (ColliderRecord* r : a->colliders) {
        r->actor = nullptr;
        r->body = nullptr;
    }
    for (ColliderRecord* r : a->triggers)
        r->body = nullptr;
    DeleteActor(a);
    topologyDirty = true;
}

void PhysicsWorld::Impl::AddJoint(Joint* j) {
    auto rec = std::make_unique<JointRecord>();
    rec->joint = j;
    j->record_ = rec.get();
    joints.push_back(std::move(rec));
    jointsDirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(Joint* j) {
    JointRecord* rec = j->record_;
    if (!rec) return;
    // DropJoint still needs the record, so it comes before the erase that frees it.
    DropJoint(rec);
    j->record_ = nullptr;
    std::erase_if(joints, [rec](auto& p) { return p.get() == rec; });
}

// ---- actors ------------------------------------------------------------------------------------------

Actor* PhysicsWorld::Impl::NewActor(Actor::Kind kind, GameObject* go) {
    auto a = std::make_unique<Actor>();
    a->kind = kind;
    a->go = go;
    a->index = actors.size();
    a->from.setIdentity();
    a->target.setIdentity();
    // A body needs a btRigidBody made from construction info, so AddBody supplies the object for
    // that kind.
    if (kind != Actor::Kind::Body) {
        a->obj = std::make_unique<btCollisionObject>();
        a->obj->setUserPointer(a.get());
        a->obj->setFriction(kFriction);
    }
    Actor* raw = a.get();
    actors.push_back(std::move(a));
    MarkDirty(raw);
    return raw;
}

// Takes the actor out of Bullet and out of every list that holds a plain pointer to it, then frees
// it. Owners of such pointers outside those lists, such as Rigidbody::actor_ and the records' body
// links, are cleared by the caller.
void PhysicsWorld::Impl::DeleteActor(Actor* a) {
    Detach(a);
    if (a->boxStale) std::erase(staleTriggers, a);
    // The loop runs over a copy, so it stays valid if dropping a joint changes a->joints.
    for (JointRecord* j : std::vector<JointRecord*>(a->joints))
        DropJoint(j);
    std::erase(dirty, a);
    if (a->kind == Actor::Kind::Body) {
        std::erase(bodyActors, a);
        bodyByObject.erase(a->go);
        if (a->pose) {
            a->pose->body = nullptr;
            Unwatch(a->pose);
            a->pose = nullptr;
        }
    }
    // This clears own for triggers and static colliders, and Relink relies on it when it deletes
    // an actor and then tests r->own again.
    for (ColliderRecord* r : a->colliders)
        if (r->own == a) r->own = nullptr;
    if (a->compound) retiredCompounds.push_back(std::move(a->compound));
    size_t i = a->index;
    actors[i] = std::move(actors.back());
    actors[i]->index = i;
    actors.pop_back();
}

void PhysicsWorld::Impl::MarkDirty(Actor* a) {
    // The flag keeps an actor in the list at most once. RebuildActor clears it.
    if (a->queued) return;
    a->queued = true;
    dirty.push_back(a);
}

void PhysicsWorld::Impl::Detach(Actor* a) {
    if (!a->inWorld) return;
    if (a->kind == Actor::Kind::Body)
        dynamics.removeRigidBody(a->body());
    else
        dynamics.removeCollisionObject(a->obj.get());
    a->inWorld = false;
}

// Colliders on layers 3 and 5 give bits 0x28 and a mask that joins rows 3 and 5. An actor without
// colliders gets zero for both, so the pair filter lets it meet no other actor.
void PhysicsWorld::Impl::RefreshFilterBits(Actor* a) {
    unsigned bits = 0, mask = 0;
    for (ColliderRecord* r : a->colliders) {
        bits |= 1u << (r->layer & 31);
        mask |= matrix[r->layer & 31];
    }
    a->layerBits = bits;
    a->collideMask = mask;
}

void PhysicsWorld::Impl::Attach(Actor* a) {
    if (a->inWorld) return;
    // Bullet stores group and mask in the proxy when the object is added, so they have to be
    // current first. The casts to int keep the bit pattern, even for layer 31.
    RefreshFilterBits(a);
    const int group = static_cast<int>(a->layerBits), mask = static_cast<int>(a->collideMask);
    if (a->kind == Actor::Kind::Body)
        dynamics.addRigidBody(a->body(), group, mask);
    else
        dynamics.addCollisionObject(a->obj.get(), group, mask);
    a->inWorld = true;
}

void PhysicsWorld::Impl::RefreshAllProxies() {
    for (auto& a : actors) {
        RefreshFilterBits(a.get());
        // Bullet throws the proxy away with its pairs and makes a new one, so pairs are judged
        // afresh. It carries the old group and mask over, but for actors the filter reads the bits
        // refreshed just above.
        if (a->inWorld) dynamics.refreshBroadphaseProxy(a->obj.get());
    }
}

Actor* PhysicsWorld::Impl::FindBody(const GameObject& go) const {
    // The search starts at the object itself, so the nearest body wins: a collider under an arm
    // with a body, itself under a torso with a body, goes to the arm.
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        auto it = bodyByObject.find(&t->gameObject());
        if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
}

// Places every collider: in its body, or in a static or trigger actor of its own.
void PhysicsWorld::Impl::Relink() {
    topologyDirty = false;
    // The lists are filled again from nothing, while built still holds the parts of the last
    // rebuild for the comparison at the end.
    for (Actor* b : bodyActors) {
        b->colliders.clear();
        b->triggers.clear();
        b->hasChildFrames = false;
    }
    for (auto& up : colliders) {
        ColliderRecord* r = up.get();
        bool changed = false; // a collider added just now may have had its fields set since
        RefreshFields(r, true, changed);
        GameObject& go = r->collider->gameObject();
        Actor* body = FindBody(go);
        r->body = body;
        r->onBodyObject = body && body->go == &go;
        // The chain runs from the collider's transform up to and including the body's, or up to
        // the root when there is no body.
        r->chain.clear();
        for (const Transform* t = &go.transform(); t; t = t->parent()) {
            r->chain.push_back(t);
            if (body && t == &body->go->transform()) break;
        }
        const Actor::Kind ownKind = r->trigger ? Actor::Kind::Trigger : Actor::Kind::Static;
        if (r->trigger || !body) {
            // If isTrigger was switched, the actor has the wrong kind and a new one is made;
            // otherwise the existing actor is kept.
            if (r->own && r->own->kind != ownKind) DeleteActor(r->own);
            if (!r->own) {
                r->own = NewActor(ownKind, &go);
                r->own->colliders.push_back(r);
            }
            r->actor = r->own;
            if (body) {
                body->triggers.push_back(r);
                const Transform& bt = body->go->transform();
                // The trigger's place is stored relative to the body frame. If the body is rebuilt
                // and its centre of mass moves, RebuildBodyShape works it out again.
                r->local = BodyFrame(body, bt.position(), bt.rotation()).inverseTimes(ShapeFrame(r));
            }
        } else {
            // A solid collider that now has a body gives up its static actor, or it would be in
            // the world twice.
            if (r->own) DeleteActor(r->own);
            r->actor = body;
            body->colliders.push_back(r);
            if (!r->onBodyObject) body->hasChildFrames = true;
        }
    }
    // Only bodies whose list of parts differs from the one last built are rebuilt; the others keep
    // their shape, joints and contacts.
    for (Actor* b : bodyActors)
        if (b->colliders != b->built) MarkDirty(b);
}

void PhysicsWorld::Impl::EnsureBuilt() {
    // Relink itself marks actors dirty, so it must come before the empty test.
    if (topologyDirty) Relink();
    if (dirty.empty()) return;
    // After the swap, an actor marked during the rebuild goes into the other list and waits for
    // the next call, so the loop's own vector does not change.
    rebuilding.swap(dirty);
    for (Actor* a : rebuilding)
        RebuildActor(a);
    rebuilding.clear();
    // Bodies may have held these shapes until the loop above replaced them, so they are freed only
    // now.
    retired.clear();
    retiredCompounds.clear();
}

btTransform PhysicsWorld::Impl::ShapeFrame(const ColliderRecord* r) const {
    return r->collider->ShapeFrame(r->shape);
}

btTransform PhysicsWorld::Impl::BodyFrame(const Actor* a, Vector3 pos, Quaternion rot) const {
    // Bullet puts a body's origin at its centre of mass, the scene at the object's pivot. With the
    // object at (10, 0, 0) and com (0, 1, 0), the frame is at (10, 1, 0); turned 90 degrees about
    // z, it is at (9, 0, 0).
    return ToBt(pos + rot * a->com, rot);
}

void PhysicsWorld::Impl::RebuildActor(Actor* a) {
    a->queued = false;
    // Shape, flags and filter bits are changed while the object is out of the world, and Attach
    // puts it back with the new ones.
    Detach(a);
    const Transform& t = a->go->transform();
    a->lastPos = t.position();
    a->lastRot = t.rotation();
    if (a->kind == Actor::Kind::Body) {
        RebuildBodyShape(a);
    } else {
        ColliderRecord* r = a->colliders[0];
        r->child = -1;
        r->local.setIdentity();
        btCollisionObject* o = a->obj.get();
        o->setCollisionShape(r->btShape.get());
        o->setWorldTransform(ShapeFrame(r));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (a->kind == Actor::Kind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        // Triggers stay awake so that a resting body inside them keeps counting as inside.
        o->forceActivationState(a->kind == Actor::Kind::Trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    Attach(a);
    // A static object sleeps, so the per-step refresh passes over its box.
    if (a->kind != Actor::Kind::Body) dynamics.updateSingleAabb(a->obj.get());
    if (a->kind == Actor::Kind::Trigger) TriggerMoved(a);
}

namespace {
// A body whose colliders are all triggers (a thrown ragdoll's limbs) still turns: its trigger shapes
// give it an inertia as if they were solid, each about its own centre, the mass shared equally.
btVector3 TriggerInertia(const std::vector<ColliderRecord*>& triggers, float mass) {
    btVector3 sum(0, 0, 0);
    for (ColliderRecord* r : triggers) {
        if (!r->btShape) continue;
        btVector3 local(0, 0, 0);
        // A mass of 6 over three triggers gives 2 to each. With no triggers the sum stays zero,
        // which Bullet takes as a body that cannot be turned.
        r->btShape->calculateLocalInertia(mass / static_cast<float>(triggers.size()), local);
        sum += local;
    }
    return sum;
}

// Inertia of a set of shapes about the centre of mass (diagonal part only), mass shared by volume.
btVector3 CompoundInertia(const std::vector<ColliderRecord*>& parts, float mass) {
    float total = 0;
    for (ColliderRecord* r : parts)
        total += ShapeVolume(r->shape);
    btVector3 sum(0, 0, 0);
    for (ColliderRecord* r : parts) {
        // Without any volume to go by, the parts share the mass equally.
        float share = total > 0 ? ShapeVolume(r->shape) / total : 1.0f / static_cast<float>(parts.size());
        float m = mass * share;
        btVector3 local;
        r->btShape->calculateLocalInertia(m, local);
        const btMatrix3x3& R = r->local.getBasis();
        // The shape's inertia is along its own axes; R * diag * R^T turns it into the body's axes.
        btMatrix3x3 I = R.scaled(local) * R.transpose();
        // local is relative to the centre of mass, so RebuildBodyShape has to set it before this
        // is called.
        const btVector3& d = r->local.getOrigin();
        // Parallel axis theorem: a part of mass 2 at offset (0, 3, 0) adds 2 * 9 = 18 about x and
        // z, and nothing about y.
        sum += btVector3(I[0][0] + m * (d.y() * d.y() + d.z() * d.z()),
                         I[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                         I[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
    }
    return sum;
}
} // namespace

void PhysicsWorld::Impl::RebuildBodyShape(Actor* a) {
    btRigidBody* body = a->body();
    const Transform& t = a->go->transform();
    const Vector3 pos = t.position();
    const Quaternion rot = t.rotation();
    const btTransform objFrame = ToBt(pos, rot);
    auto& parts = a->colliders;
    if (a->compound) retiredCompounds.push_back(std::move(a->compound));

    // Centre of mass: the parts' centres weighted by volume.
    btVector3 com(0, 0, 0);
    float volume = 0;
    std::vector<btTransform> rel(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        rel[i] = objFrame.inverseTimes(ShapeFrame(parts[i]));
        // The tiny floor gives flat or empty shapes some weight, so volume is above zero whenever
        // there are parts. With volumes 1 at x = 0 and 3 at x = 4, the centre is at x = 12 / 4 =
        // 3.
        float v = std::max(ShapeVolume(parts[i]->shape), 1e-9f);
        com += rel[i].getOrigin() * v;
        volume += v;
    }
    if (volume > 0) com /= volume;
    a->com = FromBt(com);

    btCollisionShape* shape = &emptyShape;
    // The centre of mass of a single part is the part's own centre, so its shape can serve
    // directly. A part on a child object may be turned against the body and needs a compound to
    // hold its frame.
    if (parts.size() == 1 && parts[0]->onBodyObject) {
        parts[0]->child = -1;
        parts[0]->local.setIdentity();
        shape = parts[0]->btShape.get();
    } else if (!parts.empty()) {
        // The argument asks Bullet for a bounding box tree over the children, used here from nine
        // parts up.
        a->compound = std::make_unique<btCompoundShape>(parts.size() > 8);
        // Moves part frames from the pivot to the centre of mass: with com at x = 3, parts at x =
        // 0 and x = 4 end up at -3 and 1.
        btTransform toCom(btQuaternion::getIdentity(), -com);
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i]->child = static_cast<int>(i);
            parts[i]->local = toCom * rel[i];
            a->compound->addChildShape(parts[i]->local, parts[i]->btShape.get());
        }
        shape = a->compound.get();
    }
    body->setCollisionShape(shape);
    a->built = parts;
    btTransform frame = BodyFrame(a, pos, rot);
    // All stored poses are set to the same frame, so the shift of the origin is not taken for
    // movement.
    a->from = a->target = frame;
    body->setWorldTransform(frame);
    body->setInterpolationWorldTransform(frame);
    a->motion->setWorldTransform(frame);
    // This needs the compound and the parts' local frames from above for the inertia. The body is
    // out of the world here, and RebuildActor attaches it afterwards.
    ApplyBodyState(a, true);
    for (ColliderRecord* r : a->triggers)
        r->local = frame.inverseTimes(ShapeFrame(r));
    for (JointRecord* j : std::vector<JointRecord*>(a->joints))
        DropJoint(j); // their frames were relative to the old centre of mass
}

// Brings the Bullet body in line with the Rigidbody's public fields.
bool PhysicsWorld::Impl::ApplyBodyState(Actor* a, bool force) {
    const Rigidbody& r = *a->rb;
    // Bullet takes a mass of zero as immovable, so a dynamic body gets at least a tiny one. The
    // comparison below uses the raised value, so a mass of 0 does not look like a change each
    // time.
    const float mass = std::max(r.mass, 1e-4f);
    const bool kinematic = r.isKinematic;
    if (!force && kinematic == a->kinematic && mass == a->mass && r.constraints == a->constraints &&
        r.useGravity == a->gravity && r.drag == a->drag && r.angularDrag == a->angularDrag)
        return false;
    btRigidBody* body = a->body();
    const bool modeChange = force || kinematic != a->kinematic;
    const bool wasIn = a->inWorld;
    // Bullet sorts bodies into moving and static ones when they are added, so a change of mode
    // takes the body out and puts it back.
    if (modeChange && wasIn) Detach(a);

    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    if (kinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (a->compound)
            inertia = CompoundInertia(a->colliders, mass);
        else if (!a->colliders.empty())
            a->colliders[0]->btShape->calculateLocalInertia(mass, inertia);
        else
            inertia = TriggerInertia(a->triggers, mass);
        body->setMassProps(mass, inertia);
    }
    body->updateInertiaTensor();
    auto c = static_cast<int>(r.constraints);
    auto freeAxis = [c](int bit) { return (c & bit) ? 0.0f : 1.0f; };
    // A factor of 0 locks an axis. Bits 2, 4 and 8 lock movement along x, y and z, and 16, 32 and
    // 64 turning about them: 80 = 16 + 64 leaves turning about y alone.
    body->setLinearFactor(btVector3(freeAxis(2), freeAxis(4), freeAxis(8)));
    body->setAngularFactor(btVector3(freeAxis(16), freeAxis(32), freeAxis(64)));
    body->setDamping(std::clamp(r.drag, 0.0f, 1.0f), std::clamp(r.angularDrag, 0.0f, 1.0f));
    if (r.useGravity) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(kinematic ? btVector3(0, 0, 0) : dynamics.getGravity());
    } else {
        // Without this flag Bullet would give the body the world's gravity again when it is added
        // or when the world's gravity changes.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    if (modeChange) {
        // Speed is cleared on a real switch of mode only; a forced call after a change of shape
        // lets a moving body keep its velocity.
        if (kinematic != a->kinematic) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
        if (kinematic) {
            body->forceActivationState(DISABLE_DEACTIVATION);
            // Start and target are both the present pose, so the body does not set off towards an
            // old target.
            a->from = a->target = body->getWorldTransform();
            a->motion->setWorldTransform(a->target);
        } else {
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        }
    }
    a->kinematic = kinematic;
    a->mass = mass;
    a->constraints = r.constraints;
    a->gravity = r.useGravity;
    a->drag = r.drag;
    a->angularDrag = r.angularDrag;
    a->awake = true;
    // The pair filter reads a->kinematic, so the cached values are stored before the body goes
    // back in.
    if (modeChange && wasIn) Attach(a);
    return true;
}

void PhysicsWorld::Impl::ForgetContacts(ColliderRecord* r) {
    const auto id = static_cast<uint32_t>(r->id);
    // A key packs two 32-bit ids, one in each half: for ids 7 and 9, (7 << 32) | 9. The collider
    // may be in either half, so both are compared.
    std::erase_if(touching, [id](uint64_t k) {
        return static_cast<uint32_t>(k) == id || static_cast<uint32_t>(k >> 32) == id;
    });
    // These entries are marked and stay in the list; their pointer to the record must not be
    // followed once dead is set, as RemoveCollider goes on to free it.
    for (BeganContact& b : began)
        if (b.a == r || b.b == r) b.dead = true;
}

} // namespace engine
