/*
 * Builds the stage from a layout and plays its gameplay, adding up counts and timings along the
 * way. The constructor creates the scene and fills Parts, the shared record through which the
 * Gameplay component reaches the bodies, the tables and the totals. Each world step runs
 * Gameplay's Update, which moves characters, respawns and kicks boxes every 60 frames, then casts
 * rays and overlaps spheres; the physics step follows, between two timing systems. Boxes stay in
 * layout order throughout, since kicks and respawns find them by index.
 */
#include "bench/engine/peer/peer_stage.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace peer {

using namespace engine;

namespace {
// Has an arbitrary starting point, so only differences between two calls mean anything.
double NowUs() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

struct SpawnPose {
    Vector3 position;
    Quaternion rotation;
};
} // namespace

struct Stage::Parts {
    const Layout* layout = nullptr;
    PhysicsWorld* physics = nullptr;
    Counts* counts = nullptr;
    Split* split = nullptr;
    int worldLayer = 0, boxLayer = 0, characterLayer = 0, triggerLayer = 0;
    unsigned solidMask = 0; // world, boxes and characters
    // Runs parallel to spawns, in layout order: box k of pile p sits at p * kBoxesPerPile + k in
    // both.
    std::vector<Rigidbody*> boxes;
    std::vector<SpawnPose> spawns;
    // Entry c belongs to entry c of the layout's characters.
    std::vector<Transform*> characters;
    // Positions in the ray and sphere tables. They carry over from frame to frame, so each frame
    // continues where the last one stopped.
    size_t nextRay = 0, nextSphere = 0;
    // Result buffer shared by the blocking test and the sphere overlaps. Each query's return value
    // is used straight away, so nothing here has to survive the next query.
    std::vector<Collider*> found;
    double physicsStart = 0;
};

namespace {

// Counts the bodies that enter the trigger it sits beside.
class TriggerCounter final : public Component {
public:
    Counts* counts = nullptr;
    // The constructor sets the real layer; -1 stands for none until then.
    int characterLayer = -1;
    void OnTriggerEnter(Collider& other) override {
        ++counts->triggerEntries;
        if (other.gameObject().layer() == characterLayer) ++counts->triggerEntriesByCharacters;
    }
};

// The frame's gameplay, in the order the peer's script runs it before the physics step.
class Gameplay final : public Component {
public:
    Stage::Parts* parts = nullptr;

    void Update() override {
        Stage::Parts& p = *parts;
        const auto f = static_cast<int>(world().frameCount());
        const double t0 = NowUs();
        MoveCharacters(p, f);
        const double t1 = NowUs();
        // At frame 60 the index is 0, at 120 it is 1, and at 3600 it is 59. Frame 0 would give -1,
        // which Kick ignores. Events are picked by their place in the list, not by their frame
        // number. Respawning goes first, so a box brought back can be kicked in the same frame.
        if (f % kImpulseEvery == 0) {
            Respawn(p);
            Kick(p, f / kImpulseEvery - 1);
        }
        const double t2 = NowUs();
        CastRays(p);
        const double t3 = NowUs();
        OverlapSpheres(p);
        const double t4 = NowUs();
        p.split->characters += t1 - t0;
        p.split->kicks += t2 - t1;
        p.split->rays += t3 - t2;
        p.split->spheres += t4 - t3;
    }

private:
    // A capsule standing at `at` that the world's static colliders would cut into (its two cap spheres and
    // the one between them).
    static bool Blocked(Stage::Parts& p, Vector3 at) {
        // This is 0.9 - 0.4 = 0.5, so the spheres sit at -0.5, 0 and +0.5 from the centre. With
        // the centre at 0.95 the lowest point is 0.05, just above the ground's top at 0. The
        // ground is on the world layer too, so a lower centre would make every position count as
        // blocked.
        const float half = kCharHeight * 0.5f - kCharRadius;
        for (float dy : {-half, 0.0f, half})
            if (p.physics->OverlapSphere(at + Vector3{0, dy, 0}, kCharRadius, p.found, 1u << p.worldLayer,
                                         QueryTriggers::Ignore) > 0)
                return true;
        return false;
    }

    // Each character walks its loop at a steady speed; as a kinematic body it shoves boxes aside, and only
    // the world's buildings stop it.
    static void MoveCharacters(Stage::Parts& p, int f) {
        // Computed from the frame number instead of being accumulated, so a blocked character does
        // not fall behind its schedule: once its target is free it is placed at the point due for
        // that frame. Frame 12 is 1 metre along.
        const float along = kCharSpeed * static_cast<float>(f) / 60.0f;
        for (size_t c = 0; c < p.characters.size(); ++c) {
            const Character& ch = p.layout->characters[c];
            Transform& t = *p.characters[c];
            const Vector3 pos = t.position();
            // The target of the frame before. A character that reached it shows no deviation,
            // while one held back by a building shows a growing distance.
            const Vector3 last = PathPoint(ch, ch.s0 + along - kCharSpeed / 60.0f);
            p.counts->charMaxPathDeviation =
                std::max(p.counts->charMaxPathDeviation, Vector3::Distance(pos, last));
            const Vector3 target = PathPoint(ch, ch.s0 + along);
            if (!Blocked(p, target)) t.SetPosition(target);
        }
    }

    // Boxes thrown off the stage come back above their starting place, at rest.
    static void Respawn(Stage::Parts& p) {
        for (size_t i = 0; i < p.boxes.size(); ++i) {
            Rigidbody* rb = p.boxes[i];
            Transform& t = rb->transform();
            // Checked only once every 60 frames, so a box may be well below the limit by the time
            // it is moved.
            if (t.position().y >= kRespawnBelowY) continue;
            const SpawnPose& s = p.spawns[i];
            t.SetPositionAndRotation(s.position + Vector3{0, kRespawnLift, 0}, s.rotation);
            // Moving the transform alone would leave the speed gained in the fall, so both
            // velocities are cleared. The body is then woken so that it drops from its new height.
            rb->SetVelocity({});
            rb->SetAngularVelocity({});
            rb->WakeUp();
            ++p.counts->respawns;
        }
    }

    static void Kick(Stage::Parts& p, int event) {
        if (event < 0 || static_cast<size_t>(event) >= p.layout->impulses.size()) return;
        const ImpulseEvent& e = p.layout->impulses[static_cast<size_t>(event)];
        for (int k = 0; k < kBoxesPerPile; ++k) {
            const float a = e.angles[static_cast<size_t>(k)];
            // A unit vector, as 0.8 squared plus 0.6 squared is 1, so every box gets the same
            // strength whatever its angle. An angle of 0 gives (5.6, 4.2, 0) after scaling by 7.
            const Vector3 dir{0.8f * std::cos(a), 0.6f, 0.8f * std::sin(a)};
            // Box 3 of pile 2 is index 43. The parser has already checked the pile number, the
            // angle count and that the piles are complete.
            p.boxes[static_cast<size_t>(e.pile * kBoxesPerPile + k)]->AddForce(dir * kImpulse);
            ++p.counts->impulses;
        }
    }

    static void CastRays(Stage::Parts& p) {
        const auto& table = p.layout->rays;
        RaycastHit hit;
        for (int j = 0; j < kRaysPerFrame; ++j) {
            const Vector2 xz = table[p.nextRay];
            // Wraps to the start of the table; a table of 1000 entries would repeat every 10
            // frames.
            p.nextRay = (p.nextRay + 1) % table.size();
            // Starts at y = 25 and reaches down to -25, passing through the ground's level. It can
            // hit buildings, boxes and characters, and triggers are left out.
            if (p.physics->Raycast({xz.x, kRayTop, xz.y}, Vector3::down(), hit, kRayLength, p.solidMask,
                                   QueryTriggers::Ignore)) {
                ++p.counts->rayHits;
                p.counts->rayHitYSum += hit.point.y;
            }
        }
    }

    static void OverlapSpheres(Stage::Parts& p) {
        const auto& table = p.layout->spheres;
        for (int j = 0; j < kSpheresPerFrame; ++j) {
            const Vector2 xz = table[p.nextSphere];
            p.nextSphere = (p.nextSphere + 1) % table.size();
            int n = p.physics->OverlapSphere({xz.x, kSphereY, xz.y}, kSphereRadius, p.found, p.solidMask,
                                             QueryTriggers::Ignore);
            // A query that finds 300 colliders counts as 256, so both the total and the maximum
            // are capped.
            n = std::min(n, kSphereMaxResults);
            p.counts->sphereResults += n;
            p.counts->sphereMax = std::max(p.counts->sphereMax, n);
        }
    }
};

// No Rigidbody is added, which is what keeps the ground and buildings fixed.
GameObject* StaticBox(World& w, const char* name, Vector3 at, Vector3 size, int layer) {
    GameObject* o = w.CreateGameObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

} // namespace

// Keeps a reference to the layout, not a copy, so the caller's Layout must outlive the stage.
// Parts is on the heap, so the pointers and lambdas that refer to it stay valid for the stage's
// lifetime.
Stage::Stage(const Layout& layout) : layout_(layout), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.layout = &layout_;
    p.counts = &counts_;
    p.split = &split_;
    LayerTable& layers = world_.layers();
    p.worldLayer = layers.AddLayer("World");
    p.boxLayer = layers.AddLayer("Box");
    p.characterLayer = layers.AddLayer("Character");
    p.triggerLayer = layers.AddLayer("Trigger");
    p.solidMask = (1u << p.worldLayer) | (1u << p.boxLayer) | (1u << p.characterLayer);

    // The physics step is timed by two systems around it (systems run in the order they are added).
    world_.AddSystem(Phase::AfterRoutines, [&p] { p.physicsStart = NowUs(); });
    // Has to be created between the two timing systems, because its own step takes its place in
    // the order at this point. Moved elsewhere, the measured interval would no longer enclose the
    // step.
    physics_ = std::make_unique<PhysicsWorld>(world_);
    world_.AddSystem(Phase::AfterRoutines, [&p] { p.split->physics += NowUs() - p.physicsStart; });
    p.physics = physics_.get();
    physics_->SetGravity({0, -kGravity, 0});
    physics_->SetFixedTimeStep(kDt);
    // Triggers watch boxes and characters only.
    for (int other : {p.worldLayer, p.triggerLayer})
        physics_->IgnoreLayerCollision(p.triggerLayer, other);

    StaticBox(world_, "Ground", kGroundCenter, kGroundSize, p.worldLayer);
    for (Vector3 b : layout.buildings)
        StaticBox(world_, "Building", b, kBuildingSize, p.worldLayer);

    for (const Box& b : layout.boxes) {
        GameObject* o = world_.CreateGameObject("Box");
        o->SetLayer(p.boxLayer);
        // The layout gives yaw in radians and AngleAxis takes degrees.
        const Quaternion rot = Quaternion::AngleAxis(b.yaw * kRad2Deg, Vector3::up());
        o->transform().SetPositionAndRotation(b.position, rot);
        o->AddComponent<BoxCollider>()->size = kBoxSize;
        auto* rb = o->AddComponent<Rigidbody>();
        rb->mass = kBoxMass;
        rb->drag = kDamping;
        rb->angularDrag = kDamping;
        p.boxes.push_back(rb);
        p.spawns.push_back({b.position, rot});
    }

    for (Vector3 t : layout.triggers) {
        GameObject* o = world_.CreateGameObject("Trigger");
        o->SetLayer(p.triggerLayer);
        o->transform().SetPosition(t);
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = kTriggerRadius;
        s->isTrigger = true;
        auto* counter = o->AddComponent<TriggerCounter>();
        counter->counts = &counts_;
        counter->characterLayer = p.characterLayer;
    }

    for (const Character& c : layout.characters) {
        GameObject* o = world_.CreateGameObject("Character");
        o->SetLayer(p.characterLayer);
        // Starting on the path at s0 makes the first frame's deviation check compare against the
        // place where the character really stands.
        o->transform().SetPosition(PathPoint(c, c.s0));
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->radius = kCharRadius;
        capsule->height = kCharHeight;
        // Moved by the gameplay through its transform and not by gravity or contacts.
        o->AddComponent<Rigidbody>()->isKinematic = true;
        p.characters.push_back(&o->transform());
    }

    world_.CreateGameObject("Gameplay")->AddComponent<Gameplay>()->parts = &p;
    // Everything joins the simulation now rather than in the first frame.
    physics_->Step(0);
}

// Without the explicit reset, reverse member order would destroy the counts and Parts before the
// physics world. The destructor is also defined here because Parts is only a complete type in this
// file.
Stage::~Stage() {
    physics_.reset(); // before the world's objects go
}

StageEnd Stage::End() const {
    StageEnd e;
    for (const Rigidbody* rb : parts_->boxes) {
        const Vector3 o = rb->transform().position();
        // The limits follow the ground: 60 metres square around the origin, with its underside at
        // y = -1. Awake boxes are counted separately, including any that have fallen off.
        if (std::fabs(o.x) < 30 && std::fabs(o.z) < 30 && o.y > -1) ++e.boxesOnStage;
        if (!rb->IsSleeping()) ++e.boxesAwake;
    }
    return e;
}

} // namespace peer
