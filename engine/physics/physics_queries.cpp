// Ray casts and sphere overlaps: Bullet's broadphase finds the candidates, the exact tests run on the
// colliders' own shapes.
#include "engine/physics/bt_convert.h"
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kFarthest = 1e5f; // rays longer than this are cut to it

// The broadphase proxy leads to its collision object, whose user pointer holds the actor. That
// pointer may be null, so both collectors test the result before using it.
const Actor* ActorOf(const btBroadphaseProxy* p) {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return static_cast<const Actor*>(o->getUserPointer());
}

// A body's colliders share one Bullet object, so each shape is placed by its own local offset. The
// object of a static or trigger actor already sits at its collider's frame; applying a trigger's
// local here would count the offset twice.
btTransform FrameOf(const Actor* a, const ColliderRecord* r) {
    const btTransform& base = a->obj->getWorldTransform();
    return a->kind == Actor::Kind::Body ? base * r->local : base;
}

// Keeps the nearest hit over all candidates: best starts as the ray's length and shrinks with each
// closer hit, so later shapes are tested against a shorter reach.
struct RayCollector final : btBroadphaseRayCallback {
    btVector3 from, dir;
    unsigned mask = 0;
    bool triggers = true;
    float best = 0;
    const ColliderRecord* hit = nullptr;
    btVector3 normal;

    bool process(const btBroadphaseProxy* proxy) override {
        const Actor* a = ActorOf(proxy);
        if (!a || !a->inWorld || (a->kind == Actor::Kind::Trigger && !triggers)) return true;
        for (const ColliderRecord* r : a->colliders) {
            // The & 31 keeps the shift within the mask's 32 bits. Layer 5 with mask 0x20 gives
            // (0x20 >> 5) & 1 = 1, so it passes.
            if (!((mask >> (r->layer & 31)) & 1u)) continue;
            float t;
            btVector3 n;
            // The first hit is taken even at t == best, the very end of the ray; after that only a
            // strictly closer one replaces it, so ties keep the earlier collider.
            if (RayHitsShape(r->shape, FrameOf(a, r), from, dir, best, t, n) && (!hit || t < best)) {
                best = t;
                hit = r;
                normal = n;
            }
        }
        return true;
    }
};

struct SphereCollector final : btBroadphaseAabbCallback {
    btVector3 center;
    float radius = 0;
    unsigned mask = 0;
    bool triggers = true;
    std::vector<Collider*>* out = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        const Actor* a = ActorOf(proxy);
        if (!a || !a->inWorld || (a->kind == Actor::Kind::Trigger && !triggers)) return true;
        for (const ColliderRecord* r : a->colliders)
            if (((mask >> (r->layer & 31)) & 1u) &&
                SphereTouchesShape(r->shape, FrameOf(a, r), center, radius))
                out->push_back(r->collider);
        return true;
    }
};
} // namespace

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) const {
    return Raycast(origin, direction, hit, maxDistance, impl_->defaultRaycastLayers);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           unsigned layerMask, QueryTriggers triggers) const {
    // Cleared before any early return, so a miss never leaves an earlier result behind.
    hit = RaycastHit{};
    const float len = direction.magnitude();
    // Written as negated comparisons so that NaN is refused too.
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
    impl_->EnsureBuilt();
    RayCollector cb;
    cb.from = ToBt(origin);
    // With a unit direction, ray parameters are world distances: direction (0, 0, 2) with
    // maxDistance 5 reaches 5 units, not 10.
    cb.dir = ToBt(direction / len);
    cb.mask = layerMask;
    cb.triggers =
        triggers == QueryTriggers::UseGlobal ? impl_->queriesHitTriggers : triggers == QueryTriggers::Collide;
    cb.best = std::min(maxDistance, kFarthest);
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = cb.dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / cb.dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = cb.best;
    impl_->broadphase.rayTest(cb.from, cb.from + cb.dir * cb.best, cb);
    if (!cb.hit) return false;
    hit.collider = cb.hit->collider;
    // After a hit, best is no longer the ray's length but the distance to the nearest shape.
    hit.distance = cb.best;
    hit.point = FromBt(cb.from + cb.dir * cb.best);
    hit.normal = FromBt(cb.normal);
    return true;
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, unsigned layerMask,
                                QueryTriggers triggers) const {
    out.clear();
    if (!(radius >= 0)) return 0;
    impl_->EnsureBuilt();
    SphereCollector cb;
    cb.center = ToBt(center);
    cb.radius = radius;
    cb.mask = layerMask;
    cb.triggers =
        triggers == QueryTriggers::UseGlobal ? impl_->queriesHitTriggers : triggers == QueryTriggers::Collide;
    cb.out = &out;
    btVector3 r(radius, radius, radius);
    // The box is only a coarse filter: at radius 1 its corners lie about 1.73 from the centre, so
    // process() tests the sphere itself.
    impl_->broadphase.aabbTest(cb.center - r, cb.center + r, cb);
    // Ordering by instance ID makes the result independent of the broadphase's visiting order; it
    // says nothing about distance.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return static_cast<int>(out.size());
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, unsigned layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

} // namespace engine
