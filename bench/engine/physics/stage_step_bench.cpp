// One frame of physics and navigation on a stage-sized scene: 200 boxes in piles, 12 buildings, 30 sphere
// triggers and 40 walking agents with kinematic capsule bodies. The same bodies and agents also run on bare
// Bullet (btDiscreteDynamicsWorld::stepSimulation) and DetourCrowd (dtCrowd::update) in the same process,
// frame by frame in turn, and the two medians are compared.
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/nav/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Lays out one repeatable random scene, sets it up both as game objects in the engine's World and
// directly in Bullet and DetourCrowd, and measures what a frame costs on each side. MakeLayout
// fixes the positions and destinations that EngineStage and BareStage both read, so the two carry
// the same load. The engine side must be built and stepped first, because BareStage borrows the
// navigation mesh that step builds. BM_StageFrame then alternates the two, leaves the first 60
// frames out of the timings and publishes medians and means as counters.
constexpr int kBoxes = 200, kPiles = 10, kTriggers = 30, kAgents = 40;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRetarget = 240; // frames between two destinations of an agent

// boxes and yaws run in parallel: box i is turned by yaws[i] degrees about the vertical axis.
// Buildings, boxes and triggers are given by their centres, agents by the point at their feet.
struct Layout {
    std::vector<Vector3> buildings, boxes, triggers, agents;
    std::vector<float> yaws;
    std::vector<Vector3> goals; // a long list of destinations, handed out in turn
};

// The seed is fixed, so the order of the draws is part of the result: one extra draw shifts the
// positions drawn after it.
Layout MakeLayout() {
    Layout l;
    std::minstd_rand rng(12345);
    std::uniform_real_distribution<float> u(0, 1);
    auto uni = [&](float a, float b) { return a + (b - a) * u(rng); };
    for (float z : {-16.0f, 0.0f, 16.0f})
        for (float x : {-21.0f, -7.0f, 7.0f, 21.0f})
            l.buildings.push_back({x, 3, z});
    // True inside a building's 4 by 4 footprint widened by margin on each side. With margin 1.5,
    // the buildings at x = 7 block x from 3.5 to 10.5.
    auto inBuilding = [&](float x, float z, float margin) {
        for (Vector3 b : l.buildings)
            if (std::fabs(x - b.x) < 2 + margin && std::fabs(z - b.z) < 2 + margin) return true;
        return false;
    };
    // Draws until a point is clear of the buildings. At margin 1.5 they block 12 * 49 = 588 of 56
    // * 56 = 3136 square units, so about four draws in five succeed; if the buildings covered the
    // whole area, the loop would never end.
    auto freePoint = [&](float margin) {
        for (;;) {
            float x = uni(-28, 28), z = uni(-28, 28);
            if (!inBuilding(x, z, margin)) return Vector3{x, 0, z};
        }
    };
    for (int p = 0; p < kPiles; ++p) {
        Vector3 c = freePoint(1.5f);
        // A pile has 200 / 10 = 20 boxes in five layers of four. For k = 7 both offsets are +0.45
        // and the layer is 7 / 4 = 1, at y = 2.75.
        for (int k = 0; k < kBoxes / kPiles; ++k) {
            float ox = (k % 2) ? 0.45f : -0.45f, oz = ((k / 2) % 2) ? 0.45f : -0.45f;
            // Neighbours in a layer start at least 0.9 - 0.04 = 0.86 apart, just over the 0.85
            // diagonal of a 0.6 square box, so they do not overlap at any yaw.
            l.boxes.push_back({c.x + ox + uni(-0.02f, 0.02f), 1.0f + 1.75f * static_cast<float>(k / 4),
                               c.z + oz + uni(-0.02f, 0.02f)});
            l.yaws.push_back(uni(0, 360));
        }
    }
    for (int i = 0; i < kTriggers; ++i) {
        Vector3 p = freePoint(1.2f);
        l.triggers.push_back({p.x, 0.5f, p.z});
    }
    for (int i = 0; i < kAgents; ++i)
        l.agents.push_back(freePoint(1.5f));
    for (int i = 0; i < 4000; ++i)
        l.goals.push_back(freePoint(1.5f));
    return l;
}

const TypeRegistry& Registry() {
    // Filled on the first call and kept until the process ends, so it outlives the worlds built on
    // it.
    static const TypeRegistry r = [] {
        TypeRegistry reg;
        RegisterPhysicsTypes(reg);
        RegisterNavTypes(reg);
        return reg;
    }();
    return r;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle samples: index
// 870 of 1740.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

// ---- the engine's facilities ------------------------------------------------------------------------

struct EngineStage {
    // Declared first so that it is destroyed last, after the nav and physics objects built on it.
    World world{Registry()};
    std::unique_ptr<Navigation> nav;
    std::unique_ptr<PhysicsWorld> physics;
    std::vector<NavMeshAgent*> agents;
    // Written by the first timing system and read by the second, so lastUs covers what runs
    // between them in the latest step. Both lambdas capture this, so the stage must stay at one
    // address.
    std::chrono::steady_clock::time_point t0;
    double lastUs = 0;
    int entries = 0;

    // Each trigger has its own Counter, but all of them add to the stage's single total through
    // this pointer, which must be set before an enter event arrives.
    struct Counter : Component {
        int* entries = nullptr;
        void OnTriggerEnter(Collider&) override { ++*entries; }
    };

    explicit EngineStage(const Layout& l) {
        // Timing marks around the two facilities' steps (systems run in the order they are added).
        world.AddSystem(Phase::AfterRoutines, [this] { t0 = std::chrono::steady_clock::now(); });
        nav = std::make_unique<Navigation>(world);
        physics = std::make_unique<PhysicsWorld>(world);
        world.AddSystem(Phase::AfterRoutines, [this] {
            lastUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        });
        GameObject* stage = world.CreateGameObject("Stage");
        GameObject* ground = world.CreateGameObject("Ground", &stage->transform());
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
        for (Vector3 b : l.buildings) {
            GameObject* o = world.CreateGameObject("Building", &stage->transform());
            o->transform().SetPosition(b);
            o->AddComponent<BoxCollider>()->size = {4, 6, 4};
            o->AddComponent<NavMeshObstacle>();
        }
        // The same 0.4 as the agents' radius. The bare crowd walks on this mesh too, so a change
        // here affects both sides.
        stage->AddComponent<NavMeshSurface>()->agentRadius = 0.4f;
        for (size_t i = 0; i < l.boxes.size(); ++i) {
            GameObject* o = world.CreateGameObject("Box");
            o->transform().SetPosition(l.boxes[i]);
            o->transform().SetEulerAngles({0, l.yaws[i], 0});
            o->AddComponent<BoxCollider>()->size = {0.6f, 0.4f, 0.6f};
            o->AddComponent<Rigidbody>()->mass = 0.2f;
        }
        for (Vector3 t : l.triggers) {
            GameObject* o = world.CreateGameObject("Trigger");
            o->transform().SetPosition(t);
            auto* s = o->AddComponent<SphereCollider>();
            s->radius = 0.8f;
            s->isTrigger = true;
            o->AddComponent<Counter>()->entries = &entries;
        }
        for (Vector3 a : l.agents) {
            GameObject* o = world.CreateGameObject("Agent");
            o->transform().SetPosition(a);
            auto* c = o->AddComponent<CapsuleCollider>();
            c->center = {0, 0.9f, 0};
            c->radius = 0.4f;
            c->height = 1.8f;
            o->AddComponent<Rigidbody>()->isKinematic = true;
            auto* agent = o->AddComponent<NavMeshAgent>();
            agent->radius = 0.4f;
            agent->height = 1.8f;
            agent->speed = 3.5f;
            agent->acceleration = 8;
            agents.push_back(agent);
        }
    }
    // Agent i is due when f + 6 * i is a multiple of 240: agent 39 first at frame 6, agent 38 at
    // frame 12, agent 0 at frame 240. That spreads the requests to one agent every six frames.
    // They are made before Step, outside the interval that lastUs measures.
    void Frame(int f, const Layout& l) {
        for (int i = 0; i < kAgents; ++i)
            if ((f + 6 * i) % kRetarget == 0)
                agents[static_cast<size_t>(i)]->SetDestination(
                    l.goals[static_cast<size_t>((f / 6 + i) % 4000)]);
        world.Step(kDt);
    }
};

// ---- bare Bullet and DetourCrowd on the same bodies and agents ----------------------------------------

struct BareStage {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Keeps pointers to the four parts above, so they must be declared before it and are destroyed
    // after it.
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so the engine's 60 by 1 by 60 ground becomes 30, 0.5, 30.
    btBoxShape groundShape{btVector3(30, 0.5f, 30)}, buildingShape{btVector3(2, 3, 2)},
        boxShape{btVector3(0.3f, 0.2f, 0.3f)};
    btSphereShape triggerShape{0.8f};
    // Bullet's capsule height leaves out the round caps: 1.0 + 2 * 0.4 = 1.8, the engine's height.
    btCapsuleShape agentShape{0.4f, 1.0f};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<btRigidBody*> agentBodies;
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    std::vector<int> agents;

    // The mesh is only borrowed, so its owner must outlive this stage. The dynamics world holds
    // raw pointers to bodies that the objects vector owns.
    BareStage(const Layout& l, const dtNavMesh* mesh) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        auto addStatic = [&](btCollisionShape* s, Vector3 p, int flags) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(s);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            o->setCollisionFlags(flags);
            dynamics.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        };
        addStatic(&groundShape, {0, -0.5f, 0}, btCollisionObject::CF_STATIC_OBJECT);
        for (Vector3 b : l.buildings)
            addStatic(&buildingShape, b, btCollisionObject::CF_STATIC_OBJECT);
        for (Vector3 t : l.triggers)
            addStatic(&triggerShape, t,
                      btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // One inertia serves all boxes, as they share shape and mass. Left at zero, it would keep
        // them from rotating.
        btVector3 inertia;
        boxShape.calculateLocalInertia(0.2f, inertia);
        for (size_t i = 0; i < l.boxes.size(); ++i) {
            Vector3 p = l.boxes[i];
            auto m = std::make_unique<btDefaultMotionState>(btTransform(
                btQuaternion(btVector3(0, 1, 0), l.yaws[i] * kDeg2Rad), btVector3(p.x, p.y, p.z)));
            btRigidBody::btRigidBodyConstructionInfo info(0.2f, m.get(), &boxShape, inertia);
            auto b = std::make_unique<btRigidBody>(info);
            dynamics.addRigidBody(b.get());
            motions.push_back(std::move(m));
            objects.push_back(std::move(b));
        }
        query->init(mesh, 4096);
        // Room for 64 agents of radius up to 1.0, enough for the 40 of 0.4. dtCrowd::init takes a
        // non-const mesh, hence the cast.
        crowd->init(64, 1.0f, const_cast<dtNavMesh*>(mesh));
        dtObstacleAvoidanceParams p;
        // Copies the settings in slot 0, changes four and stores them in slot 3, which
        // obstacleAvoidanceType selects below.
        std::memcpy(&p, crowd->getObstacleAvoidanceParams(0), sizeof(p));
        p.velBias = 0.5f;
        p.adaptiveDivs = 7;
        p.adaptiveRings = 3;
        p.adaptiveDepth = 3;
        crowd->setObstacleAvoidanceParams(3, &p);
        for (Vector3 a : l.agents) {
            dtCrowdAgentParams ap{};
            ap.radius = 0.4f;
            ap.height = 1.8f;
            ap.maxAcceleration = 8;
            ap.maxSpeed = 3.5f;
            ap.collisionQueryRange = 0.4f * 12;
            ap.pathOptimizationRange = 0.4f * 30;
            ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE;
            ap.obstacleAvoidanceType = 3;
            float pos[3] = {a.x, a.y, a.z};
            agents.push_back(crowd->addAgent(pos, &ap));
            // The crowd places an agent by its feet and Bullet a capsule by its middle, so the
            // body sits 0.9 higher. Step must add the same offset.
            auto m = std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(a.x, a.y + 0.9f, a.z)));
            btRigidBody::btRigidBodyConstructionInfo info(0, m.get(), &agentShape);
            auto b = std::make_unique<btRigidBody>(info);
            // Mass 0 alone gives a static body; with this flag Bullet takes the pose from the
            // motion state. Deactivation is off because Bullet does not read the motion state of a
            // sleeping body.
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
            dynamics.addRigidBody(b.get());
            agentBodies.push_back(b.get());
            motions.push_back(std::move(m));
            objects.push_back(std::move(b));
        }
    }
    // Members die in reverse order, so the bodies would be freed before dynamics, leaving it with
    // dangling pointers. They are taken out here while both still exist.
    ~BareStage() {
        for (auto& o : objects)
            dynamics.removeCollisionObject(o.get());
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    // The due rule and goal index must match EngineStage::Frame, so that the same agent gets the
    // same destination in the same frame on both sides.
    void Retarget(int f, const Layout& l) {
        const float ext[3] = {2, 4, 2};
        for (int i = 0; i < kAgents; ++i) {
            if ((f + 6 * i) % kRetarget != 0) continue;
            Vector3 g = l.goals[static_cast<size_t>((f / 6 + i) % 4000)];
            float p[3] = {g.x, g.y, g.z}, n[3];
            dtPolyRef ref = 0;
            // Snaps the goal to the mesh, searching 2 units sideways and 4 up or down. With no
            // polygon in reach ref stays 0 and no new target is requested.
            query->findNearestPoly(p, ext, &filter, &ref, n);
            if (ref) crowd->requestMoveTarget(agents[static_cast<size_t>(i)], ref, n);
        }
    }
    // The bare frame: crowd update, the agents' bodies moved along, and the physics step.
    void Step() {
        // The crowd must move first: its new positions go into the motion states, which the
        // physics step then reads. The other way round, the capsules would lag a frame behind.
        crowd->update(kDt, nullptr);
        for (int i = 0; i < kAgents; ++i) {
            const float* p = crowd->getAgent(agents[static_cast<size_t>(i)])->npos;
            agentBodies[static_cast<size_t>(i)]->getMotionState()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p[0], p[1] + 0.9f, p[2])));
        }
        // The fixed step equals the frame time, so each call advances exactly one step with
        // nothing left over.
        dynamics.stepSimulation(kDt, 1, kDt);
    }
};

// Read the counters, not the benchmark's own time, which also includes building both stages and
// the queries. The argument 1800 means 30 seconds of game time.
void BM_StageFrame(benchmark::State& state) {
    const Layout layout = MakeLayout();
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EngineStage ours(layout);
        ours.world.Step(kDt); // builds the navigation mesh
        // Declared after ours and so destroyed before it, while the borrowed mesh still exists.
        BareStage bare(layout, ours.nav->navMesh());
        std::vector<double> oursUs, bareUs, queryUs;
        std::vector<Collider*> found;
        std::minstd_rand rng(777);
        std::uniform_real_distribution<float> u(-30, 30);
        int rayHits = 0;
        for (int f = 1; f <= frames; ++f) {
            ours.Frame(f, layout);
            bare.Retarget(f, layout);
            auto t = std::chrono::steady_clock::now();
            bare.Step();
            double b =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
            // The game's queries of a frame: 100 downward rays and 10 sphere overlaps.
            t = std::chrono::steady_clock::now();
            RaycastHit hit;
            // Rays start at y = 25 and reach down to -25, past the ground's top at 0. Their x and
            // z span the ground's 60 by 60 area.
            for (int r = 0; r < 100; ++r)
                rayHits += ours.physics->Raycast({u(rng), 25, u(rng)}, Vector3::down(), hit, 50, kAllLayers);
            for (int s = 0; s < 10; ++s)
                ours.physics->OverlapSphere({u(rng), 1, u(rng)}, 8.5f, found);
            double q =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
            // 1800 frames leave 1740 samples for each series. Trigger entries and ray hits are
            // counted from the start, without this filter.
            if (f > 60) { // after the first second's settling of the piles
                oursUs.push_back(ours.lastUs);
                bareUs.push_back(b);
                queryUs.push_back(q);
            }
        }
        const double mo = Median(oursUs), mb = Median(bareUs);
        state.counters["ours_median_us"] = mo;
        state.counters["bare_median_us"] = mb;
        state.counters["ratio"] = mb > 0 ? mo / mb : 0;
        state.counters["ours_mean_us"] = Mean(oursUs);
        state.counters["bare_mean_us"] = Mean(bareUs);
        state.counters["queries_median_us"] = Median(queryUs);
        state.counters["trigger_entries"] = ours.entries;
        state.counters["ray_hits"] = rayHits;
        state.counters["navmesh_build_ms"] = ours.nav->lastBuildMilliseconds();
        std::printf(
            "stage frame, physics+navigation: ours %.1f us median (%.1f mean), bare Bullet+DetourCrowd "
            "%.1f us median (%.1f mean), ratio %.3f; 100 rays + 10 overlaps %.1f us\n",
            mo, Mean(oursUs), mb, Mean(bareUs), mb > 0 ? mo / mb : 0, Median(queryUs));
    }
}
BENCHMARK(BM_StageFrame)->Arg(1800)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
