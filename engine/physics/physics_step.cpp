// One physics frame: the scene's poses into Bullet, fixed sub-steps, poses back, then the reports.
#include "engine/core/world.h"
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Closer than this, two colliders start touching; once touching they stay so while Bullet keeps a contact
// point between them (up to its breaking distance), so that resting bodies do not flicker in and out.
constexpr float kTouchDistance = 0.001f;

bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool Near(const btTransform& a, const btTransform& b) {
    constexpr float e = 1e-6f;
    if ((a.getOrigin() - b.getOrigin()).length2() > e * e) return false;
    const btMatrix3x3 &ma = a.getBasis(), &mb = b.getBasis();
    for (int i = 0; i < 3; ++i)
        if ((ma[i] - mb[i]).length2() > e * e) return false;
    return true;
}
uint64_t PairKey(int a, int b) {
    auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}
Actor* ActorOf(const btCollisionObject* o) {
    return static_cast<Actor*>(o->getUserPointer());
}
btVector3 VelocityAt(const Actor* a, const btVector3& p) {
    if (a->kind != Actor::Kind::Body) {
        const ColliderRecord* r = a->colliders.empty() ? nullptr : a->colliders[0];
        if (!r || !r->body) return {0, 0, 0};
        a = r->body;
    }
    const btRigidBody* b = a->body();
    return b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition());
}
} // namespace

// Static colliders sleep (their boxes are refreshed when they move) and still triggers keep their boxes:
// what is left are the bodies that are awake and the triggers that moved. They are refreshed in the order
// of the world's object list, as Bullet would, since the order boxes move in is the order pairs are found.
void DynamicsWorld::updateAabbs() {
    boxes_.clear();
    for (const std::vector<Actor*>* list : {&owner_.bodyActors, &owner_.staleTriggers})
        for (const Actor* a : *list)
            if (a->inWorld && a->obj->isActive()) boxes_.push_back(a->obj.get());
    std::sort(boxes_.begin(), boxes_.end(), [](const btCollisionObject* x, const btCollisionObject* y) {
        return x->getWorldArrayIndex() < y->getWorldArrayIndex();
    });
    for (btCollisionObject* o : boxes_)
        updateSingleAabb(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (Actor* a : owner_.bodyActors) {
        btRigidBody* b = a->body();
        if (!a->inWorld || !b->isKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) continue;
        Actor::KinematicVelocity& v = a->velocity;
        // The motion state's frame is ours (set every sub-step, with no offset for the centre of mass), so
        // the frame Bullet takes from it is a function of it. Compared bit for bit: the same frames give
        // the same velocities.
        const btTransform& placed = a->motion->m_graphicsWorldTrans;
        const btTransform& from = b->getInterpolationWorldTransform();
        auto same = [](const btTransform& x, const btTransform& y) {
            return std::memcmp(&x, &y, sizeof x) == 0;
        };
        if (v.valid && std::memcmp(&timeStep, &v.step, sizeof timeStep) == 0 && same(from, v.from) &&
            same(placed, v.placed)) {
            b->setWorldTransform(v.to);
            b->setLinearVelocity(v.linear);
            b->setAngularVelocity(v.angular);
            b->setInterpolationLinearVelocity(v.linear);
            b->setInterpolationAngularVelocity(v.angular);
            b->setInterpolationWorldTransform(v.to);
            continue;
        }
        v.from = from;
        v.placed = placed;
        b->saveKinematicState(timeStep);
        v.to = b->getWorldTransform();
        v.step = timeStep;
        v.linear = b->getLinearVelocity();
        v.angular = b->getAngularVelocity();
        v.valid = timeStep != 0;
    }
}

void PhysicsWorld::Step(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::Impl::Step(float dt) {
    if (reporting) return; // a report handler cannot step the world again
    for (size_t i = 0; i < preSteps.size(); ++i)
        preSteps[i].step(dt);
    SyncIn();
    accumulator += std::max(0.0f, dt);
    // A frame time a hair short of a whole step (float rounding) still counts as a step.
    int n = static_cast<int>(std::floor(accumulator / fixedStep + 1e-3));
    if (n > maxSubSteps) {
        n = maxSubSteps;
        accumulator = 0;
    } else {
        accumulator = std::max(0.0, accumulator - n * static_cast<double>(fixedStep));
    }
    for (int k = 1; k <= n; ++k)
        SubStep(k, n);
    if (n > 0) {
        for (Actor* a : bodyActors)
            if (a->kinematic) a->from = a->target;
        SyncOut();
    }
    Report();
}

// Takes over the collider's trigger flag, layer and shape; true when the trigger flag changed.
bool PhysicsWorld::Impl::RefreshFields(ColliderRecord* r, bool poseChanged, bool& changed) {
    Collider* c = r->collider;
    bool triggerChanged = false;
    if (c->isTrigger != r->trigger) {
        r->trigger = c->isTrigger;
        ForgetContacts(r);
        triggerChanged = true;
        changed = true;
    }
    const int layer = c->gameObject().layer();
    if (layer != r->layer) {
        r->layer = layer;
        changed = true;
        if (Actor* a = r->actor) {
            RefreshFilterBits(a);
            if (a->inWorld) dynamics.refreshBroadphaseProxy(a->obj.get());
        }
    }
    // The world scale only changes with the pose.
    if (poseChanged) r->scale = c->transform().lossyScale();
    ShapeDesc d = c->Describe(r->scale);
    if (!(d == r->shape)) {
        changed = true;
        r->shape = d;
        r->btShape->setUserPointer(nullptr);
        retired.push_back(std::move(r->btShape));
        r->btShape = MakeBulletShape(d);
        r->btShape->setUserPointer(r);
        if (r->actor) MarkDirty(r->actor);
    }
    return triggerChanged;
}

void PhysicsWorld::Impl::ColliderChanged(ColliderRecord* r) {
    Collider* c = r->collider;
    bool relink = false;
    bool changed = false;
    // A new parent anywhere above tells the pose: with the pose untold the chain is unchanged too.
    int& quiet = quietFrames[r->index];
    if (quiet != kMovedNow) {
        if (RefreshFields(r, false, changed)) topologyDirty = true;
        quiet = changed ? 0 : quiet + 1;
        return;
    }
    quiet = 0;
    if (reparented) {
        const Transform* t = &c->transform();
        for (const Transform* link : r->chain) {
            if (t != link) {
                relink = true;
                break;
            }
            t = t->parent();
        }
        if (!r->body && t) relink = true; // a static collider moved below another object
    }
    if (RefreshFields(r, true, changed)) relink = true;
    if (relink) topologyDirty = true;
}

void PhysicsWorld::Impl::Teleport(Actor* a, const btTransform& t) {
    btRigidBody* b = a->body();
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    a->motion->setWorldTransform(t);
    b->activate(true);
}

void PhysicsWorld::Impl::SyncIn() {
    syncs++;
    EnsureBuilt();
    // The poses told since the last read are the ones read now.
    readPoses.swap(changedPoses);
    for (WatchedPose* p : readPoses) {
        p->queued = false;
        p->readAt = syncs;
        for (const ColliderRecord* r : p->colliders)
            quietFrames[r->index] = kMovedNow; // looked at now
    }
    // A collider that has neither moved nor changed for a while is looked at every few reads.
    for (size_t i = 0; i < colliders.size(); ++i)
        if (quietFrames[i] < kSettledAfter || (syncs + i) % kSettledEvery == 0)
            ColliderChanged(colliders[i].get());
    reparented = false; // every moved collider's chain has been looked at
    EnsureBuilt();
    if (jointsDirty) {
        jointsDirty = false;
        for (auto& j : joints)
            if (!j->constraint) BuildJoint(j.get());
    }
    // Every body is looked at (its fields may have changed); of the static and trigger actors only those
    // whose pose was read as changed now. All in the actor list's order: the order static boxes are
    // refreshed in is the order Bullet finds their pairs in.
    visiting.assign(bodyActors.begin(), bodyActors.end());
    for (const WatchedPose* p : readPoses)
        for (const ColliderRecord* r : p->colliders)
            if (Actor* a = r->own; a && (a->kind == Actor::Kind::Static || !a->colliders[0]->body))
                visiting.push_back(a);
    readPoses.clear();
    std::sort(visiting.begin(), visiting.end(),
              [](const Actor* x, const Actor* y) { return x->index < y->index; });
    for (Actor* a : visiting) {
        const Transform& t = a->go->transform();
        if (a->kind == Actor::Kind::Body) {
            const bool applied = ApplyBodyState(a, false);
            bool partMoved = false;
            for (ColliderRecord* r : a->triggers)
                partMoved = partMoved || Moved(r->pose);
            if (a->hasChildFrames)
                for (ColliderRecord* r : a->colliders)
                    partMoved = partMoved || (!r->onBodyObject && Moved(r->pose));
            if (!applied && !partMoved && !Moved(a->pose)) continue; // nothing here has moved
            const Vector3 p = t.position();
            const Quaternion q = t.rotation();
            const btTransform frame = BodyFrame(a, p, q);
            if (a->kinematic)
                a->target = frame;
            else if (!Same(p, a->lastPos) || !Same(q, a->lastRot))
                Teleport(a, frame);
            a->lastPos = p;
            a->lastRot = q;
            if (a->hasChildFrames && a->compound) {
                bool moved = false;
                for (ColliderRecord* r : a->colliders) {
                    if (r->onBodyObject || !Moved(r->pose)) continue;
                    btTransform rel = frame.inverseTimes(ShapeFrame(r));
                    if (Near(rel, r->local)) continue;
                    r->local = rel;
                    a->compound->updateChildTransform(r->child, rel, false);
                    moved = true;
                }
                if (moved) a->compound->recalculateLocalAabb();
            }
            for (ColliderRecord* r : a->triggers)
                if (Moved(r->pose)) r->local = frame.inverseTimes(ShapeFrame(r));
        } else {
            const Vector3 p = t.position();
            const Quaternion q = t.rotation();
            if (Same(p, a->lastPos) && Same(q, a->lastRot)) continue;
            a->lastPos = p;
            a->lastRot = q;
            a->obj->setWorldTransform(ShapeFrame(a->colliders[0]));
            if (a->kind == Actor::Kind::Static)
                dynamics.updateSingleAabb(a->obj.get());
            else
                TriggerMoved(a);
        }
    }
}

void PhysicsWorld::Impl::SubStep(int k, int n) {
    const float f = static_cast<float>(k) / static_cast<float>(n);
    for (Actor* a : bodyActors) {
        if (!a->kinematic) continue;
        btTransform now = a->target;
        if (k < n) {
            now.setOrigin(a->from.getOrigin().lerp(a->target.getOrigin(), f));
            now.setRotation(a->from.getRotation().slerp(a->target.getRotation(), f));
        }
        a->motion->setWorldTransform(now);
    }
    MoveTriggers();
    dynamics.stepSimulation(fixedStep, 0, fixedStep);
    for (Actor* a : staleTriggers)
        a->boxStale = false;
    staleTriggers.clear();
    CollectContacts();
}

// Triggers that belong to a body move with it, sub-step by sub-step.
void PhysicsWorld::Impl::MoveTriggers() {
    for (Actor* a : bodyActors) {
        if (a->triggers.empty()) continue;
        btTransform frame;
        if (a->kinematic)
            a->motion->getWorldTransform(frame);
        else
            frame = a->body()->getWorldTransform();
        for (ColliderRecord* r : a->triggers) {
            const btTransform now = frame * r->local;
            btCollisionObject* o = r->actor->obj.get();
            if (now == o->getWorldTransform()) continue;
            o->setWorldTransform(now);
            TriggerMoved(r->actor);
        }
    }
}

void PhysicsWorld::Impl::TriggerMoved(Actor* a) {
    if (a->boxStale) return;
    a->boxStale = true;
    staleTriggers.push_back(a);
}

// Finds the pairs of colliders touching after a sub-step and notes the ones that were not touching before.
void PhysicsWorld::Impl::CollectContacts() {
    scratchPairs.clear();
    const int manifolds = dispatcher.getNumManifolds();
    auto add = [&](ColliderRecord* r0, ColliderRecord* r1, const btManifoldPoint& pt) {
        if (!r0 || !r1 || r0 == r1 || !LayersCollide(r0->layer, r1->layer)) return;
        const uint64_t key = PairKey(r0->id, r1->id);
        if (pt.getDistance() > kTouchDistance && !std::binary_search(touching.begin(), touching.end(), key))
            return;
        scratchPairs.push_back({key, static_cast<uint32_t>(scratchPairs.size()), r0, r1, &pt});
    };
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        Actor* a0 = ActorOf(m->getBody0());
        Actor* a1 = ActorOf(m->getBody1());
        if (!a0 || !a1) continue;
        if (!a0->compound && !a1->compound) {
            // One collider on each side: the closest point speaks for the pair.
            int best = 0;
            for (int j = 1; j < n; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
            add(a0->ColliderAt(-1), a1->ColliderAt(-1), m->getContactPoint(best));
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            add(a0->compound ? a0->ColliderAt(pt.m_index0) : a0->ColliderAt(-1),
                a1->compound ? a1->ColliderAt(pt.m_index1) : a1->ColliderAt(-1), pt);
        }
    }
    std::sort(scratchPairs.begin(), scratchPairs.end(), [](const PairEntry& x, const PairEntry& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    scratchKeys.clear();
    size_t old = 0;
    for (size_t i = 0; i < scratchPairs.size(); ++i) {
        const PairEntry& e = scratchPairs[i];
        if (!scratchKeys.empty() && scratchKeys.back() == e.key) continue;
        scratchKeys.push_back(e.key);
        while (old < touching.size() && touching[old] < e.key)
            ++old;
        if (old < touching.size() && touching[old] == e.key) continue;
        BeganContact b;
        b.a = e.a;
        b.b = e.b;
        b.point = e.point->getPositionWorldOnB();
        b.normalOnB = e.point->m_normalWorldOnB;
        b.velocityA = VelocityAt(e.a->actor, b.point);
        b.velocityB = VelocityAt(e.b->actor, b.point);
        b.trigger = e.a->actor->kind == Actor::Kind::Trigger || e.b->actor->kind == Actor::Kind::Trigger;
        began.push_back(b);
    }
    touching.swap(scratchKeys);
}

void PhysicsWorld::Impl::SyncOut() {
    for (Actor* a : bodyActors) {
        if (a->kinematic) continue;
        const btRigidBody* b = a->body();
        const bool active = b->isActive();
        if (!active && !a->awake) continue; // asleep since the last write
        a->awake = active;
        const btTransform& t = b->getWorldTransform();
        const Quaternion q = FromBt(t.getRotation());
        const Vector3 p = FromBt(t.getOrigin()) - q * a->com;
        Transform& tr = a->go->transform();
        tr.SetPositionAndRotation(p, q);
        a->lastPos = tr.position();
        a->lastRot = tr.rotation();
    }
}

namespace {
// The objects told about a collider's contact: its own, and its body's when that is another one.
int Targets(const ColliderRecord* r, GameObject* out[2]) {
    int n = 0;
    out[n++] = &r->collider->gameObject();
    if (r->body && r->body->go != out[0]) out[n++] = r->body->go;
    return n;
}
} // namespace

void PhysicsWorld::Impl::Report() {
    if (began.empty()) return;
    reporting = true;
    for (size_t i = 0; i < began.size(); ++i) {
        if (began[i].dead) continue;
        const BeganContact e = began[i];
        Collider* ca = e.a->collider;
        Collider* cb = e.b->collider;
        GameObject* ta[2];
        GameObject* tb[2];
        const int na = Targets(e.a, ta), nb = Targets(e.b, tb);
        Rigidbody* ra = e.a->body ? e.a->body->rb : nullptr;
        Rigidbody* rb = e.b->body ? e.b->body->rb : nullptr;
        // Tells one side; stops as soon as either collider stops taking part.
        auto tell = [&](GameObject* const* targets, int count, auto&& call) {
            for (int k = 0; k < count && !began[i].dead; ++k) {
                scratchComponents.clear();
                targets[k]->GetComponents<Component>(scratchComponents);
                for (size_t c = 0; c < scratchComponents.size() && !began[i].dead; ++c)
                    call(scratchComponents[c]);
            }
        };
        if (e.trigger) {
            tell(ta, na, [&](Component* c) { c->OnTriggerEnter(*cb); });
            tell(tb, nb, [&](Component* c) { c->OnTriggerEnter(*ca); });
            continue;
        }
        Collision forA{cb,
                       rb,
                       &cb->gameObject(),
                       ca,
                       FromBt(e.point),
                       FromBt(e.normalOnB),
                       FromBt(e.velocityB - e.velocityA)};
        Collision forB{ca,
                       ra,
                       &ca->gameObject(),
                       cb,
                       FromBt(e.point),
                       FromBt(-e.normalOnB),
                       FromBt(e.velocityA - e.velocityB)};
        tell(ta, na, [&](Component* c) { c->OnCollisionEnter(forA); });
        tell(tb, nb, [&](Component* c) { c->OnCollisionEnter(forB); });
    }
    began.clear();
    reporting = false;
}

// ---- joints ----------------------------------------------------------------------------------------

namespace {
// An orthonormal basis with the given first axis (column) and the second as close to hint as possible.
btMatrix3x3 BasisFrom(Vector3 first, Vector3 hint) {
    btVector3 x = ToBt(first);
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBt(hint);
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    btVector3 z = x.cross(y);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
} // namespace

void PhysicsWorld::Impl::BuildJoint(JointRecord* j) {
    Joint* joint = j->joint;
    auto it = bodyByObject.find(&joint->gameObject());
    if (it == bodyByObject.end()) {
        jointsDirty = true; // waits for its body
        return;
    }
    Actor* a = it->second;
    Actor* b = nullptr;
    if (!joint->connectedBody.unset()) {
        Rigidbody* other = joint->connectedBody.get();
        b = other ? other->actor_ : nullptr;
        if (!b || b == a) {
            jointsDirty = true; // waits for the connected body
            return;
        }
    }
    const Transform& t = joint->transform();
    auto* hinge = dynamic_cast<HingeJoint*>(joint);
    auto* character = dynamic_cast<CharacterJoint*>(joint);
    btMatrix3x3 local;
    if (hinge) {
        // Bullet's hinges turn about the frame's z axis.
        btVector3 z = ToBt(joint->axis);
        if (z.length2() < 1e-12f) z = btVector3(1, 0, 0);
        z.normalize();
        btVector3 x, y;
        btPlaneSpace1(z, x, y);
        local = btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    } else {
        // Six-axis joints twist about the frame's x axis.
        local = BasisFrom(joint->axis, character ? character->swingAxis : Vector3::up());
    }
    btTransform world(btMatrix3x3(ToBt(t.rotation())) * local, ToBt(t.TransformPoint(joint->anchor)));
    btRigidBody& ra = *a->body();
    btTransform inA = ra.getWorldTransform().inverse() * world;
    btTransform inB = b ? b->body()->getWorldTransform().inverse() * world : world;
    std::unique_ptr<btTypedConstraint> c;
    if (hinge) {
        auto h = b ? std::make_unique<btHingeConstraint>(ra, *b->body(), inA, inB)
                   : std::make_unique<btHingeConstraint>(ra, inA);
        if (hinge->useLimits) h->setLimit(hinge->minAngle * kDeg2Rad, hinge->maxAngle * kDeg2Rad);
        c = std::move(h);
    } else {
        auto g = b ? std::make_unique<btGeneric6DofSpring2Constraint>(ra, *b->body(), inA, inB)
                   : std::make_unique<btGeneric6DofSpring2Constraint>(ra, inA);
        g->setLinearLowerLimit(btVector3(0, 0, 0));
        g->setLinearUpperLimit(btVector3(0, 0, 0));
        if (character) {
            g->setAngularLowerLimit(
                btVector3(character->lowTwistLimit, -character->swing1Limit, -character->swing2Limit) *
                kDeg2Rad);
            g->setAngularUpperLimit(
                btVector3(character->highTwistLimit, character->swing1Limit, character->swing2Limit) *
                kDeg2Rad);
        } else {
            g->setAngularLowerLimit(btVector3(0, 0, 0));
            g->setAngularUpperLimit(btVector3(0, 0, 0));
        }
        c = std::move(g);
    }
    dynamics.addConstraint(c.get(), !joint->enableCollision);
    j->constraint = std::move(c);
    j->a = a;
    j->b = b;
    a->joints.push_back(j);
    if (b) b->joints.push_back(j);
}

void PhysicsWorld::Impl::DropJoint(JointRecord* j) {
    if (j->constraint) {
        dynamics.removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    if (j->a) std::erase(j->a->joints, j);
    if (j->b) std::erase(j->b->joints, j);
    j->a = j->b = nullptr;
    jointsDirty = true;
}

} // namespace engine
