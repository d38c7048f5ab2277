#include "physics_fixture.h"

using namespace phystest;

using Reports = PhysicsTest;

namespace {
int Count(const std::vector<std::string>& v, const std::string& name) {
    return static_cast<int>(std::count(v.begin(), v.end(), name));
}
} // namespace

TEST_F(Reports, ATriggerReportsOneEntryPerEntry) {
    // The mover passes through the pickup, waits inside, leaves, and comes back: two entries.
    enum class Mover { Kinematic, Dynamic, ChildOfKinematic };
    for (Mover kind : {Mover::Kinematic, Mover::Dynamic, Mover::ChildOfKinematic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        GameObject* pickup = Object("Pickup", {0, 0.5f, 0});
        Sphere(pickup, 0.8f, true);
        auto* seen = pickup->AddComponent<Listener>();
        GameObject* walker = Object("Walker", {-3, 0.5f, 0});
        GameObject* feet = walker;
        if (kind == Mover::ChildOfKinematic) feet = Object("Feet", {-3, 0.5f, 0}, &walker->transform());
        Box(feet, {0.5f, 0.5f, 0.5f});
        Rigidbody* rb = Body(walker, kind != Mover::Dynamic, false);
        auto* felt = feet->AddComponent<Listener>();
        auto go = [&](float x) {
            if (kind == Mover::Dynamic) {
                const float from = walker->transform().position().x;
                rb->SetVelocity({(x - from) / 0.5f, 0, 0});
                Run(0.5f);
                rb->SetVelocity({});
            } else {
                for (int i = 1; i <= 30; ++i) {
                    Vector3 p = walker->transform().position();
                    walker->transform().SetPosition({p.x + (x - p.x) / static_cast<float>(31 - i), p.y, p.z});
                    world.Step(kDt);
                }
            }
        };
        go(0);
        EXPECT_EQ(Count(seen->triggers, "Feet") + Count(seen->triggers, "Walker"), 1);
        EXPECT_EQ(felt->triggers, std::vector<std::string>{"Pickup"});
        Run(1.0f); // staying inside reports nothing more
        go(3);
        go(0.2f);
        EXPECT_EQ(seen->triggers.size(), 2u);
        EXPECT_EQ(felt->triggers.size(), 2u);
        EXPECT_TRUE(seen->collisions.empty());
        world.Destroy(pickup);
        world.Destroy(walker);
        world.Step(kDt);
    }
}

TEST_F(Reports, DisabledAndInactiveCollidersTakePartInNothing) {
    GameObject* pickup = Object("Pickup", {0, 0.5f, 0});
    BoxCollider* zone = Box(pickup, {2, 2, 2}, true);
    auto* seen = pickup->AddComponent<Listener>();
    GameObject* walker = Object("Walker", {0, 0.5f, 0});
    Sphere(walker, 0.3f);
    Body(walker, true);
    zone->SetEnabled(false);
    Run(0.2f);
    EXPECT_TRUE(seen->triggers.empty());
    RaycastHit hit;
    EXPECT_FALSE(
        physics->Raycast({0, 0.5f, -5}, Vector3::forward(), hit, 10, kAllLayers, QueryTriggers::Collide) &&
        hit.collider == zone);
    zone->SetEnabled(true); // enabled with the walker inside: that is an entry
    Run(0.2f);
    EXPECT_EQ(seen->triggers.size(), 1u);
    walker->SetActive(false);
    Run(0.2f);
    walker->SetActive(true); // leaving by deactivation and coming back is another entry
    Run(0.2f);
    EXPECT_EQ(seen->triggers.size(), 2u);
    pickup->SetActive(false);
    walker->transform().SetPosition({0, 0.6f, 0});
    Run(0.2f);
    EXPECT_EQ(seen->triggers.size(), 2u);
    EXPECT_EQ(physics->OverlapSphere({0, 0.5f, 0}, 3).size(), 1u); // only the walker is left
}

TEST_F(Reports, AContactReportsOnceToBothSides) {
    struct Case {
        const char* name;
        bool firstKinematic, secondKinematic;
    };
    const Case cases[] = {{"dynamic on static", false, false},
                          {"kinematic meets kinematic", true, true},
                          {"kinematic pushes dynamic", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Object("A", {-2, 0.5f, 0});
        Box(a, {1, 1, 1});
        auto* la = a->AddComponent<Listener>();
        Body(a, c.firstKinematic, false);
        GameObject* b = Object("B", {2, 0.5f, 0});
        Box(b, {1, 1, 1});
        auto* lb = b->AddComponent<Listener>();
        if (std::string(c.name) == "dynamic on static") {
            b->transform().SetPosition({-2, -0.6f, 0});
            a->GetComponent<Rigidbody>()->useGravity = true;
        } else {
            Body(b, c.secondKinematic, false);
        }
        for (int i = 0; i < 90; ++i) { // a walks into b and stays against it
            Vector3 p = a->transform().position();
            if (c.firstKinematic && p.x < 1.1f) a->transform().SetPosition({p.x + 0.05f, p.y, p.z});
            world.Step(kDt);
        }
        EXPECT_EQ(la->collisions, std::vector<std::string>{"B"});
        EXPECT_EQ(lb->collisions, std::vector<std::string>{"A"});
        ASSERT_EQ(la->contacts.size(), 1u);
        EXPECT_EQ(la->contacts[0].thisCollider, a->GetComponent<Collider>());
        EXPECT_EQ(la->contacts[0].collider, b->GetComponent<Collider>());
        EXPECT_EQ(lb->contacts[0].collider, a->GetComponent<Collider>());
        EXPECT_TRUE(la->triggers.empty());
        world.Destroy(a);
        world.Destroy(b);
        world.Step(kDt);
    }
}

TEST_F(Reports, AKinematicBodyMeetsStaticCollidersOnlyThroughTriggers) {
    // A kinematic walker on the ground and into a wall: neither pushes the other, and nothing is told;
    // the pickup in its way still sees it.
    GameObject* ground = Object("Ground", {0, -0.5f, 0});
    Box(ground, {20, 1, 20});
    auto* groundHeard = ground->AddComponent<Listener>();
    GameObject* wall = Object("Wall", {2, 0.5f, 0});
    Box(wall, {1, 1, 1});
    GameObject* pickup = Object("Pickup", {0, 0.5f, 0});
    Sphere(pickup, 0.5f, true);
    GameObject* walker = Object("Walker", {-2, 0.5f, 0});
    Box(walker, {1, 1, 1});
    Body(walker, true, false);
    auto* heard = walker->AddComponent<Listener>();
    for (int i = 0; i < 80; ++i) {
        Vector3 p = walker->transform().position();
        walker->transform().SetPosition({p.x + 0.05f, p.y, p.z});
        world.Step(kDt);
    }
    EXPECT_GT(walker->transform().position().x, 1.9f) << "the wall does not hold a kinematic body";
    EXPECT_TRUE(heard->collisions.empty()) << ::testing::PrintToString(heard->collisions);
    EXPECT_TRUE(groundHeard->collisions.empty());
    EXPECT_EQ(heard->triggers, std::vector<std::string>{"Pickup"});
}

TEST_F(Reports, ACollidersOnAChildReportToItsObjectAndItsBody) {
    // A carrier with its tray on a child object: the tray moves with the carrier's body and tells both.
    int tray = Layer("Tray");
    auto carrier = [&](const std::string& name, float x) {
        GameObject* root = Object(name, {x, 0.9f, 0});
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        Body(root, true);
        GameObject* t = Object(name + "Tray", {x + 0.6f, 1.5f, 0}, &root->transform());
        t->SetLayer(tray);
        Box(t, {0.8f, 0.2f, 0.6f});
        return root;
    };
    GameObject* p = carrier("P", -3);
    GameObject* q = carrier("Q", 3);
    // Only the trays meet: the carriers' capsules never touch each other.
    physics->IgnoreLayerCollision(0, 0);
    physics->IgnoreLayerCollision(0, tray);
    q->transform().SetEulerAngles({0, 180, 0});
    auto* pRoot = p->AddComponent<Listener>();
    auto* pTray = p->transform().GetChild(0)->gameObject().AddComponent<Listener>();
    auto* qTray = q->transform().GetChild(0)->gameObject().AddComponent<Listener>();
    for (int i = 0; i < 60; ++i) {
        p->transform().Translate({0.05f, 0, 0}, Space::World);
        q->transform().Translate({-0.05f, 0, 0}, Space::World);
        world.Step(kDt);
    }
    EXPECT_EQ(pTray->collisions, std::vector<std::string>{"QTray"});
    EXPECT_EQ(qTray->collisions, std::vector<std::string>{"PTray"});
    EXPECT_EQ(pRoot->collisions, std::vector<std::string>{"QTray"});
    ASSERT_EQ(pTray->contacts.size(), 1u);
    EXPECT_EQ(pTray->contacts[0].rigidbody, q->GetComponent<Rigidbody>());
    EXPECT_EQ(pTray->contacts[0].collider->attachedRigidbody(), q->GetComponent<Rigidbody>());
}

TEST_F(Reports, AReportHandlerMayDeactivateWhatItMeets) {
    // A pickup that deactivates the walker on entry: the walker's other entries that frame are dropped.
    struct Eater : Component {
        void OnTriggerEnter(Collider& other) override { other.gameObject().SetActive(false); }
    };
    for (float x : {-1.0f, 1.0f}) {
        GameObject* pickup = Object("Pickup", {x, 0.5f, 0});
        Box(pickup, {1, 1, 1}, true);
        pickup->AddComponent<Eater>();
    }
    GameObject* walker = Object("Walker", {0, 0.5f, 0});
    Box(walker, {3, 0.5f, 0.5f});
    Body(walker, true);
    auto* felt = walker->AddComponent<Listener>();
    Run(0.1f);
    EXPECT_FALSE(walker->activeSelf());
    EXPECT_LE(felt->triggers.size(), 1u);
    EXPECT_TRUE(logs.empty());
}

// The pairs of a moved body are looked for once per step, over all moved bodies at once: whatever jumps
// into something, however far, meets it in the frame it got there, and a still pair is not told again.
TEST_F(Reports, WhatJumpsIntoAnotherColliderMeetsItInThatFrame) {
    struct Case {
        const char* what;
        bool kinematic;
        bool trigger; // the one jumped into
        bool targetHasBody;
    };
    const Case cases[] = {
        {"kinematic into a pickup", true, true, false},
        {"kinematic into a kinematic", true, false, true},
        {"dynamic into a static wall", false, false, false},
        {"dynamic into a pickup", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* target = Object("Target", {30, 0.5f, 0});
        Box(target, {1, 1, 1}, c.trigger);
        if (c.targetHasBody) Body(target, true, false);
        auto* seen = target->AddComponent<Listener>();
        GameObject* jumper = Object("Jumper", {-30, 0.5f, 0});
        Box(jumper, {0.5f, 0.5f, 0.5f});
        Body(jumper, c.kinematic, false);
        auto* felt = jumper->AddComponent<Listener>();
        Run(0.2f);
        ASSERT_TRUE(felt->triggers.empty() && felt->collisions.empty());
        jumper->transform().SetPosition({29.4f, 0.5f, 0}); // 59 units in one frame, into the target's side
        world.Step(kDt);
        const size_t met = c.trigger ? felt->triggers.size() : felt->collisions.size();
        EXPECT_EQ(met, 1u);
        EXPECT_EQ(c.trigger ? seen->triggers.size() : seen->collisions.size(), 1u);
        Run(0.2f);
        EXPECT_EQ(c.trigger ? felt->triggers.size() : felt->collisions.size(), met);
        world.Destroy(target);
        world.Destroy(jumper);
        world.Step(kDt);
    }
}

// A trigger moved by the game, or carried by a body that moves, has its box refreshed where it lands, fresh
// or after standing still for long: it meets what it lands on in that frame.
TEST_F(Reports, ATriggerMovedFarMeetsWhatItLandsOnInThatFrame) {
    struct Case {
        const char* what;
        bool carried;    // on a child of a kinematic carrier (the carrier is moved); else placed itself
        int standFrames; // still before the move
    };
    const Case cases[] = {
        {"a pickup placed onto a walker", false, 12},
        {"a pickup placed onto a walker after standing long", false, 300},
        {"a carried tray moved into a wall", true, 12},
        {"a carried tray moved into a wall after standing long", true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* target = Object("Target", {30, 0.5f, 0});
        Box(target, {1, 1, 1});
        if (!c.carried) Body(target, true, false); // triggers and static colliders never meet
        auto* seen = target->AddComponent<Listener>();
        GameObject* moved = Object("Moved", {-30, 0.5f, 0});
        GameObject* zone = moved;
        if (c.carried) {
            Body(moved, true, false);
            zone = Object("Zone", {-30, 1.5f, 0}, &moved->transform());
        }
        Box(zone, {0.5f, 0.5f, 0.5f}, true);
        auto* felt = zone->AddComponent<Listener>();
        for (int i = 0; i < c.standFrames; ++i)
            world.Step(kDt);
        ASSERT_TRUE(felt->triggers.empty() && seen->triggers.empty());
        moved->transform().SetPosition({29.6f, c.carried ? -0.5f : 0.5f, 0}); // 59.6 units in one frame
        world.Step(kDt);
        EXPECT_EQ(felt->triggers, std::vector<std::string>{"Target"});
        EXPECT_EQ(seen->triggers, std::vector<std::string>{zone->name});
        world.Destroy(target);
        world.Destroy(moved);
        world.Step(kDt);
    }
}
