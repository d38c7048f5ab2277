#include "engine/physics/rigidbody.h"
#include "nav_fixture.h"

#include <cmath>

using namespace navtest;

using Agents = NavTest;

namespace {
const Vector3 kWallCenter{0, 1.5f, 0}, kWallSize{2, 3, 12};
} // namespace

// Whether or not an agent keeps its way short as it goes, it finds the way round.
class AgentRoutes : public NavTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Agents, AgentRoutes, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "OptimizingItsWay" : "KeepingToItsPlannedWay";
});

TEST_P(AgentRoutes, AroundAnObstacle) {
    Yard();
    Wall("Wall", kWallCenter, kWallSize);
    Build();
    NavMeshAgent* a = Walker("Walker", {-6, 0, 1});
    a->optimizePath = GetParam();
    ASSERT_TRUE(a->SetDestination({6, 0, 1}));
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), 11.9f);
    float slowest = 1e9f;
    int frames = 0;
    for (; frames < 600 && Vector3::Distance(a->transform().position(), {6, 0, 1}) > 0.1f; ++frames) {
        world.Step(kDt);
        Vector3 p = a->transform().position();
        ASSERT_FALSE(Inside(p, kWallCenter, kWallSize, 0.35f)) << p.x << " " << p.z;
        if (frames > 30 && frames < 120) slowest = std::min(slowest, a->velocity().magnitude());
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(slowest, 1.0f); // it walks on, it does not get stuck at the wall
    // The long way round, past an end of the wall: well over the 12 units straight through.
    EXPECT_GT(frames * kDt * a->speed, 16.0f);
    EXPECT_LT(a->remainingDistance(), 0.2f);
    // The object faces where it walked.
    EXPECT_GT(Vector3::Dot(a->transform().forward(), Vector3{1, 0, -1}.normalized()), 0.0f);
}

TEST_F(Agents, ThirtyAgentsReachTheirTargetsWithoutOverlapping) {
    Yard(40);
    Build();
    // Two groups of fifteen cross the yard through each other.
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> targets;
    for (int i = 0; i < 30; ++i) {
        const float side = i < 15 ? -1.0f : 1.0f;
        const float z = static_cast<float>(i % 15) * 1.6f - 11.2f;
        NavMeshAgent* a = Walker("A" + std::to_string(i), {side * 10, 0, z});
        agents.push_back(a);
        targets.push_back({-side * 10, 0, z + (i < 15 ? 0.8f : -0.8f)});
    }
    world.Step(kDt);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(agents[static_cast<size_t>(i)]->SetDestination(targets[static_cast<size_t>(i)]));
    float closest = 1e9f;
    for (int f = 0; f < 60 * 20; ++f) {
        world.Step(kDt);
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j)
                closest = std::min(closest, Vector3::Distance(agents[i]->transform().position(),
                                                              agents[j]->transform().position()));
    }
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(Vector3::Distance(agents[i]->transform().position(), targets[i]), 0.3f)
            << agents[i]->name();
    // Radius 0.4 each: centres never closer than the two radii (with a hair of give).
    EXPECT_GT(closest, 0.8f * 0.9f);
}

TEST_F(Agents, AnObjectTheGameMovesSlidesAlongWallsAndNeverEntersThem) {
    Yard();
    Wall("Wall", kWallCenter, kWallSize);
    Build();
    NavMeshAgent* player = Walker("Player", {-3, 0, -2});
    Run(0.1f);
    // The joystick points into the wall at a slant, at 5 units per second.
    const Vector3 step = Vector3{1, 0, 0.4f}.normalized() * (5.0f * kDt);
    float zAtWall = 0;
    for (int i = 0; i < 120; ++i) {
        Transform& t = player->transform();
        t.SetPosition(t.position() + step);
        world.Step(kDt);
        Vector3 p = t.position();
        ASSERT_FALSE(Inside(p, kWallCenter, kWallSize, 0.3f)) << i << ": " << p.x << " " << p.z;
        if (i == 60) zAtWall = p.z;
    }
    const Vector3 end = player->transform().position();
    EXPECT_NEAR(end.x, -1.5f, 0.3f);  // held at the wall, the agent radius off
    EXPECT_GT(end.z, zAtWall + 0.5f); // still sliding along it
    EXPECT_NEAR(end.y, 0.0f, 0.05f);
    // A jump (the game places the character elsewhere) lands it on the mesh.
    player->transform().SetPosition({-0.5f, 0, 3});
    world.Step(kDt);
    EXPECT_FALSE(Inside(player->transform().position(), kWallCenter, kWallSize, 0.3f));
    EXPECT_LT(Vector3::Distance(player->transform().position(), {-1.5f, 0, 3}), 0.3f);
}

TEST_F(Agents, ADisabledAgentLeavesItsObjectAloneAndStartsAgainWhereItIs) {
    Yard();
    Build();
    NavMeshAgent* a = Walker("Rival", {-8, 0, 0});
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Run(1);
    const float walked = a->transform().position().x;
    EXPECT_GT(walked, -6.0f);
    a->SetEnabled(false); // stunned: its body takes over
    EXPECT_FALSE(a->SetDestination({8, 0, 8}));
    a->transform().SetPosition({0, 0.3f, 5});
    Run(1);
    EXPECT_TRUE(a->transform().position() == (Vector3{0, 0.3f, 5}));
    a->SetEnabled(true);
    world.Step(kDt);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {0, 0, 5}), 0.05f);
    EXPECT_FALSE(a->hasPath()); // the old way is forgotten
    Run(0.5f);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {0, 0, 5}), 0.05f);
    ASSERT_TRUE(a->SetDestination({0, 0, -5}));
    Run(4);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {0, 0, -5}), 0.1f);
}

TEST_F(Agents, StoppedAgentsHoldAndKeepTheirDestination) {
    Yard();
    Build();
    NavMeshAgent* a = Walker("Rival", {-8, 0, 0});
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Run(1);
    a->isStopped = true;
    Run(1);
    EXPECT_LT(a->velocity().magnitude(), 0.01f);
    const Vector3 held = a->transform().position();
    const uint64_t stamp = a->transform().poseStamp();
    Run(0.5f);
    EXPECT_TRUE(a->transform().position() == held);
    // Standing, it leaves its object's pose alone: nothing downstream sees it move.
    EXPECT_EQ(a->transform().poseStamp(), stamp);
    a->SetDestination({8, 0, 2}); // set while stopped: remembered, not walked
    Run(0.5f);
    EXPECT_TRUE(a->transform().position() == held);
    a->isStopped = false;
    Run(0.3f);
    EXPECT_GT(a->velocity().magnitude(), 1.0f);
    a->SetVelocity({});
    EXPECT_TRUE(a->velocity() == Vector3::zero());
    Run(5);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {8, 0, 2}), 0.1f);
}

TEST_F(Agents, AgentsStopAtTheirStoppingDistance) {
    Yard();
    Build();
    NavMeshAgent* a = Walker("Rival", {-8, 0, 0});
    a->stoppingDistance = 1.0f;
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    Run(6);
    const float gap = Vector3::Distance(a->transform().position(), {4, 0, 0});
    EXPECT_GT(gap, 0.5f); // it brakes once within reach, at its acceleration
    EXPECT_LT(gap, 1.1f);
    EXPECT_LT(a->velocity().magnitude(), 0.01f);
}

TEST_F(Agents, BodiesAndTriggersSeeWhereTheAgentsWentInTheSameFrame) {
    // The physics world first this time: the navigation then runs at the start of its step.
    nav.reset();
    physics.reset();
    physics = std::make_unique<PhysicsWorld>(world);
    nav = std::make_unique<Navigation>(world);
    Yard();
    Build();
    NavMeshAgent* a = Walker("Rival", {-5, 0, 0}, 6);
    auto* capsule = a->gameObject().AddComponent<CapsuleCollider>();
    capsule->center = {0, 1, 0};
    capsule->radius = 0.4f;
    a->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    for (int i = 0; i < 60; ++i) {
        world.Step(kDt);
        const Vector3 p = a->transform().position();
        RaycastHit hit;
        ASSERT_TRUE(physics->Raycast(p + Vector3{0, 10, 0}, Vector3::down(), hit));
        ASSERT_EQ(hit.collider, capsule) << "frame " << i;
    }
    EXPECT_GT(a->transform().position().x, -1.0f);
}

TEST_F(Agents, ADestinationAskedAgainAfterTheMeshIsRebuiltLiesOnTheNewMesh) {
    Yard();
    NavMeshSurface* first = Build();
    NavMeshAgent* a = Walker("Rival", {-6, 0, 1});
    const Vector3 goal{6, 0, 1};
    ASSERT_TRUE(a->SetDestination(goal));
    Run(0.5f);
    // The ground is raised by a unit and the stage's mesh built again; the rival keeps asking for the
    // same point, every frame, as it does on its way to its truck.
    surface->transform().Find("Ground")->SetPosition({0, 0.5f, 0});
    first->SetEnabled(false);
    Build();
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(a->SetDestination(goal));
        world.Step(kDt);
    }
    EXPECT_NEAR(a->destination().y, 1.0f, 0.1f);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {6, 1, 1}), 0.2f);
}

TEST_F(Agents, AnAgentThatFollowsTheSurfaceTiltsOnARampAndStandsUpAgainOnTheFlat) {
    Yard();
    // A ramp of 15 degrees from x = 2 up to x = 9.7, 2 units high at its top.
    constexpr float kSlope = 15.0f;
    GameObject* ramp = world.CreateGameObject("Ramp", &surface->transform());
    const float rad = kSlope * 3.14159265f / 180.0f;
    ramp->transform().SetPosition({2 + 4 * std::cos(rad), 4 * std::sin(rad) - 0.1f, 0});
    ramp->transform().SetEulerAngles({0, 0, kSlope});
    ramp->AddComponent<BoxCollider>()->size = {8, 0.2f, 4};
    Build();
    NavMeshAgent* a = Walker("Pedestrian", {-6, 0, 0}, 2);
    a->updateUpAxis = true;
    const Vector3 rampUp = Quaternion::Euler({0, 0, kSlope}) * Vector3::up();
    auto tilt = [&] { return Vector3::Dot(a->transform().up(), rampUp); };
    ASSERT_TRUE(a->SetDestination({7.5f, 1.5f, 0}));
    Run(2);
    EXPECT_GT(a->transform().up().y, 0.999f); // still on the flat
    Run(4);
    ASSERT_GT(a->transform().position().y, 1.0f); // on the ramp
    EXPECT_GT(tilt(), 0.999f);
    ASSERT_TRUE(a->SetDestination({-6, 0, 0}));
    Run(6);
    ASSERT_LT(a->transform().position().y, 0.2f); // back on the flat
    EXPECT_GT(a->transform().up().y, 0.999f);
}

// Two agents walk at each other, a little off the same line. An agent steers round the other once it is
// within its avoidance range (twelve radii unless set; never under three, so that it still feels what it
// touches), and never walks into it.
TEST_F(Agents, AgentsSteerRoundEachOtherFromTheirAvoidanceRange) {
    struct Case {
        float range;              // avoidanceRange of both
        float turnsFrom, turnsTo; // the gap between them when the first turns aside
    };
    const Case cases[] = {{0.0f, 3.5f, 5.0f}, {2.5f, 1.5f, 2.6f}, {0.1f, 0.7f, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.range));
        World w(Registry());
        Navigation n(w);
        PhysicsWorld ph(w);
        GameObject* stage = w.CreateGameObject("Stage");
        GameObject* g = w.CreateGameObject("Ground", &stage->transform());
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {30, 1, 30};
        stage->AddComponent<NavMeshSurface>()->agentRadius = 0.5f;
        auto walker = [&](const char* name, Vector3 at, Vector3 to) {
            GameObject* o = w.CreateGameObject(name);
            o->transform().SetPosition(at);
            auto* a = o->AddComponent<NavMeshAgent>();
            a->speed = 1.6f;
            a->radius = 0.4f;
            a->acceleration = 20;
            a->avoidanceRange = c.range;
            a->obstacleAvoidanceType = ObstacleAvoidance::LowQuality;
            w.Step(kDt);
            EXPECT_TRUE(a->SetDestination(to));
            return a;
        };
        NavMeshAgent* a = walker("A", {-8, 0, 0}, {8, 0, 0});
        NavMeshAgent* b = walker("B", {8, 0, 0.2f}, {-8, 0, 0.2f});
        float turnedAt = -1, closest = 1e9f;
        for (int f = 0; f < 60 * 12; ++f) {
            w.Step(kDt);
            const Vector3 pa = a->transform().position(), pb = b->transform().position();
            const float gap = Vector3::Distance(pa, pb);
            closest = std::min(closest, gap);
            if (turnedAt < 0 && pa.x < pb.x && (std::fabs(pa.z) > 0.05f || std::fabs(pb.z - 0.2f) > 0.05f))
                turnedAt = gap;
        }
        EXPECT_GT(turnedAt, c.turnsFrom);
        EXPECT_LT(turnedAt, c.turnsTo);
        EXPECT_GT(closest, 0.8f * 0.9f); // two radii of 0.4, with a hair of give
        EXPECT_LT(Vector3::Distance(a->transform().position(), {8, 0, 0}), 0.3f);
        EXPECT_LT(Vector3::Distance(b->transform().position(), {-8, 0, 0.2f}), 0.3f);
    }
}

// An agent with nobody within its avoidance range walks at the velocity its way asks for; once another
// comes within range it weighs other velocities to get round it, and when that one has gone it walks
// straight at its way again.
TEST_F(Agents, AnAgentSteersOnlyWhileAnotherIsWithinItsRange) {
    Yard(40);
    Build();
    NavMeshAgent* a = Walker("A", {-12, 0, 0});
    NavMeshAgent* b = Walker("B", {12, 0, 0.3f});
    a->avoidanceRange = b->avoidanceRange = 3;
    world.Step(kDt);
    ASSERT_TRUE(a->SetDestination({12, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-12, 0, 0.3f}));
    int alone = 0, steered = 0, aloneOff = 0;
    for (int f = 0; f < 60 * 8; ++f) {
        world.Step(kDt);
        const float gap = Vector3::Distance(a->transform().position(), b->transform().position());
        const float off = Vector3::Distance(a->velocity(), a->desiredVelocity());
        if (f < 20) continue; // up to speed
        if (gap > 3.5f) {
            ++alone;
            if (off > 1e-4f) ++aloneOff;
        } else if (gap < 2.5f && off > 0.05f) {
            ++steered;
        }
    }
    EXPECT_GT(alone, 200);
    EXPECT_EQ(aloneOff, 0);
    EXPECT_GT(steered, 5);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {12, 0, 0}), 0.3f);
}

// Two agents meeting head-on beside a wall steer round each other, and the one by the wall turns away from
// it, not into it: while steering an agent weighs the walls round it too, though it did not look at them
// while it walked alone.
TEST_F(Agents, AgentsSteeringRoundEachOtherBesideAWallDoNotHeadIntoIt) {
    Yard(40);
    Wall("South", {0, 1.5f, -4.5f}, {30, 3, 4}); // its face at z = -2.5, the walkable edge at -2
    Wall("North", {0, 1.5f, 4.5f}, {30, 3, 4});
    Build();
    NavMeshAgent* a = Walker("A", {-12, 0, -1.9f});
    NavMeshAgent* b = Walker("B", {12, 0, -1.5f});
    a->obstacleAvoidanceType = b->obstacleAvoidanceType = ObstacleAvoidance::MedQuality;
    world.Step(kDt);
    ASSERT_TRUE(a->SetDestination({12, 0, -1.9f}));
    ASSERT_TRUE(b->SetDestination({-12, 0, -1.5f}));
    float intoWall = 0, closest = 1e9f;
    for (int f = 0; f < 60 * 8; ++f) {
        world.Step(kDt);
        closest = std::min(closest, Vector3::Distance(a->transform().position(), b->transform().position()));
        for (NavMeshAgent* x : {a, b})
            if (x->transform().position().z < -1.5f) intoWall = std::max(intoWall, -x->velocity().z);
    }
    EXPECT_LT(intoWall, 0.1f);
    EXPECT_GT(closest, 0.8f * 0.9f);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {12, 0, -1.9f}), 0.3f);
    EXPECT_LT(Vector3::Distance(b->transform().position(), {-12, 0, -1.5f}), 0.3f);
}

// The crowd steers its agents twenty times a second; between its steps each object still moves on every
// frame, as far as its speed takes it in the frame, so a walk looks as smooth at sixty frames a second.
TEST_F(Agents, AWalkerMovesOnEveryFrameBetweenTheCrowdsSteps) {
    Yard(40);
    Build();
    NavMeshAgent* a = Walker("A", {-15, 0, 0}, 3);
    world.Step(kDt);
    ASSERT_TRUE(a->SetDestination({15, 0, 0}));
    Run(0.5f); // up to speed
    Vector3 last = a->transform().position();
    for (int f = 0; f < 60; ++f) {
        world.Step(kDt);
        const Vector3 at = a->transform().position();
        SCOPED_TRACE(f);
        EXPECT_NEAR(Vector3::Distance(at, last), 3 * kDt, 0.1f * 3 * kDt);
        last = at;
    }
}

// A walker faces the way it walks, and faces it again when its way turns or when the game turns its object
// a little off it, even by less than a frame's turn, while it walks on at the same velocity.
TEST_F(Agents, AWalkerFacesItsWayAfterItsWayTurnsAndAfterTheGameTurnsItsObject) {
    Yard(40);
    Build();
    NavMeshAgent* a = Walker("A", {-15, 0, -10}, 3);
    a->angularSpeed = 720; // degrees per second: 12 a frame
    world.Step(kDt);
    auto facing = [&] { return Vector3::Dot(a->transform().forward(), a->velocity().normalized()); };
    const struct {
        const char* what;
        Vector3 destination; // asked for before the step (the current one again: none new)
        float nudgeDegrees;  // the game turns the object about the up axis before the step
    } steps[] = {
        {"east", {15, 0, -10}, 0},
        {"nudged by less than a frame's turn", {15, 0, -10}, 5},
        {"nudged by more", {15, 0, -10}, 40},
        {"turned north", {0, 0, 15}, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(a->SetDestination(s.destination));
        Transform& t = a->transform();
        if (s.nudgeDegrees != 0)
            t.SetRotation(Quaternion::AngleAxis(s.nudgeDegrees, Vector3::up()) * t.rotation());
        Run(0.5f);
        EXPECT_GT(a->velocity().magnitude(), 2.5f);
        EXPECT_GT(facing(), 0.9999f);
    }
}

// An agent held still and then let go on its way sets off in the very frame it is let go, whenever that
// frame falls between the crowd's steps: a rival that is let go and held again a frame later (as one that
// finds nothing to pick up does, over and over) still walks on. It is let go either by clearing its stop, or
// by clearing it and asking for a destination in the same frame, as a rival does.
TEST_F(Agents, AnAgentLetGoSetsOffInThatFrameWhereverItFallsBetweenTheCrowdsSteps) {
    Yard(40);
    Build();
    NavMeshAgent* a = Walker("A", {-15, 0, 0}, 3);
    world.Step(kDt);
    ASSERT_TRUE(a->SetDestination({15, 0, 0}));
    Run(0.5f);
    for (bool askAgain : {false, true})
        for (int extraFrames = 0; extraFrames < 3; ++extraFrames) {
            SCOPED_TRACE(std::string(askAgain ? "asked again" : "stop cleared") + ", " +
                         std::to_string(extraFrames) + " more frame(s) held");
            a->isStopped = true;
            Run(1.0f);
            for (int f = 0; f < extraFrames; ++f)
                world.Step(kDt);
            ASSERT_EQ(a->velocity().magnitude(), 0.0f);
            const Vector3 before = a->transform().position();
            a->isStopped = false;
            if (askAgain) {
                ASSERT_TRUE(a->SetDestination({15, 0, 0}));
            }
            world.Step(kDt);
            EXPECT_GT(a->velocity().magnitude(), 0.0f);
            EXPECT_GT(Vector3::Distance(a->transform().position(), before), 0.0f);
        }
}
