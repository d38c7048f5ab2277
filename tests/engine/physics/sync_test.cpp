#include "physics_fixture.h"

using namespace phystest;

using Sync = PhysicsTest;

namespace {
// The name of the first object a downward ray at (x, z) hits, or "".
std::string Below(PhysicsWorld& p, float x, float z) {
    RaycastHit hit;
    return p.Raycast({x, 50, z}, Vector3::down(), hit) ? hit.gameObject()->name : "";
}
} // namespace

TEST_F(Sync, StaticCollidersFollowTheirObjects) {
    GameObject* holder = Object("Holder", {0, 0, 0});
    GameObject* post = Object("Post", {1, 0, 0}, &holder->transform());
    Box(post, {1, 1, 1});
    GameObject* other = Object("Other", {10, 0, 10});
    Run(kDt);
    EXPECT_EQ(Below(*physics, 1, 0), "Post");
    holder->transform().SetPosition({0, 0, 5}); // the parent moves it
    Run(kDt);
    EXPECT_EQ(Below(*physics, 1, 0), "");
    EXPECT_EQ(Below(*physics, 1, 5), "Post");
    post->transform().SetParent(&other->transform(), false); // reparented, keeping its local offset
    Run(kDt);
    EXPECT_EQ(Below(*physics, 11, 10), "Post");
    other->SetActive(false);
    Run(kDt);
    EXPECT_EQ(Below(*physics, 11, 10), "");
    other->transform().SetPosition({-10, 0, 0});
    other->SetActive(true);
    Run(kDt);
    EXPECT_EQ(Below(*physics, -9, 0), "Post");
    post->GetComponent<BoxCollider>()->size = {5, 1, 1}; // a changed size counts as well
    Run(kDt);
    EXPECT_EQ(Below(*physics, -7, 0), "Post");
}

TEST_F(Sync, ACollidersBelowABodyMoveWithIt) {
    Ground();
    GameObject* cart = Object("Cart", {0, 1, 0});
    Box(cart, {1, 1, 1});
    Rigidbody* rb = Body(cart);
    GameObject* flag = Object("Flag", {0, 3, 0}, &cart->transform());
    Box(flag, {0.2f, 2, 0.2f});
    Run(0.1f);
    EXPECT_EQ(flag->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(physics->bodyCount(), 1);
    rb->AddForce({5, 0, 0});
    Run(1.0f);
    const float x = cart->transform().position().x;
    EXPECT_GT(x, 1.0f);
    EXPECT_EQ(Below(*physics, x, 0), "Flag");
    // The flag's collider takes part in the body's mass: the centre of mass is above the cart's centre.
    EXPECT_GT(rb->worldCenterOfMass().y, cart->transform().position().y);
}

TEST_F(Sync, BodiesBelowAMovingParentGoAlongAndKeepTheirPoseWhenDetached) {
    // Like boxes carried on a stack: frozen bodies below a kinematic carrier.
    GameObject* carrier = Object("Carrier", {0, 1, 0});
    Box(carrier, {1, 2, 1});
    Body(carrier, true);
    GameObject* box = Object("Carried", {0, 2.5f, 0}, &carrier->transform());
    Box(box, {0.6f, 0.4f, 0.6f});
    Rigidbody* rb = Body(box);
    rb->constraints = RigidbodyConstraints::FreezeAll;
    for (int i = 0; i < 60; ++i) {
        carrier->transform().Translate({0.05f, 0, 0}, Space::World);
        world.Step(kDt);
    }
    EXPECT_NEAR(Vector3::Distance(box->transform().position(), {3, 2.5f, 0}), 0, 1e-4f);
    EXPECT_EQ(Below(*physics, 3, 0), "Carried");
    // Dropped: unfrozen, pushed and detached where it is.
    rb->constraints = RigidbodyConstraints::None;
    rb->AddForce({0, 2, 0});
    const Vector3 before = box->transform().position();
    box->transform().SetParent(nullptr, true);
    EXPECT_TRUE(box->transform().position() == before);
    carrier->transform().Translate({5, 0, 0}, Space::World);
    Run(0.2f);
    EXPECT_NEAR(box->transform().position().x, 3.0f, 1e-3f);
    EXPECT_GT(box->transform().position().y, 2.5f);
}

TEST_F(Sync, ScenesLoadPhysicsComponentsAndRunWithoutAWindow) {
    const char* scene = R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.5, 0.5, 0.5]},
        {"type": "Rigidbody", "mass": 2, "constraints": "FreezeRotation"},
        {"type": "Listener"}]},
      {"name": "Zone", "position": [0, 0.5, 0], "components": [
        {"type": "SphereCollider", "radius": 1, "isTrigger": true}, {"type": "Listener"}]},
      {"name": "Pole", "position": [5, 0, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.3, "height": 4, "direction": "Y"}]}
    ]})";
    ASSERT_TRUE(world.LoadSceneFromText("Yard", scene, LoadSceneMode::Single))
        << (logs.empty() ? "" : logs[0]);
    Run(2.0f);
    GameObject* crate = world.Find("Crate");
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.02f); // its box sits on its origin
    EXPECT_EQ(crate->GetComponent<Listener>()->triggers, std::vector<std::string>{"Zone"});
    EXPECT_EQ(crate->GetComponent<Listener>()->collisions, std::vector<std::string>{"Ground"});
    EXPECT_EQ(world.Find("Zone")->GetComponent<Listener>()->triggers, std::vector<std::string>{"Crate"});
    EXPECT_NEAR(world.Find("Pole")->GetComponent<Collider>()->bounds().top(), 2.0f, 1e-5f);
    const char* broken =
        R"({"objects": [{"name": "X", "components": [{"type": "Rigidbody", "constraints": "Sideways"}]}]})";
    EXPECT_FALSE(world.LoadSceneFromText("Broken", broken, LoadSceneMode::Additive));
    EXPECT_FALSE(logs.empty());
}

TEST_F(Sync, BoundsFollowTheObjectsPoseAndScale) {
    GameObject* o = Object("Crate", {1, 2, 3});
    auto* box = Box(o, {2, 1, 1});
    box->center = {0, 0.5f, 0};
    o->transform().SetLocalScale({2, 2, 2});
    Bounds b = box->bounds();
    EXPECT_TRUE(b.center == (Vector3{1, 3, 3}));
    EXPECT_TRUE(b.extents == (Vector3{2, 1, 1}));
    EXPECT_FLOAT_EQ(b.top(), 4.0f);
    o->transform().SetEulerAngles({0, 90, 0});
    b = box->bounds();
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-5f);
}

TEST_F(Sync, ThePhysicsWorldCanComeAfterTheSceneAndGoBeforeIt) {
    physics.reset();
    GameObject* ground = Ground();
    GameObject* box = Object("Box", {0, 2, 0});
    Box(box, {1, 1, 1});
    Body(box);
    physics = std::make_unique<PhysicsWorld>(world); // picks up what is already there
    EXPECT_EQ(physics->bodyCount(), 1);
    EXPECT_EQ(physics->colliderCount(), 2);
    Run(1.5f);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    physics.reset(); // the scene stays; nothing steps it any more
    box->SetActive(false);
    ground->SetActive(false);
    EXPECT_EQ(world.service<PhysicsWorld>(), nullptr);
    world.Step(kDt);
}

TEST_F(Sync, ASecondRigidbodyOnAnObjectIsIgnoredWithAWarning) {
    GameObject* o = Object("Twice", {0, 5, 0});
    Box(o, {1, 1, 1});
    Body(o);
    Rigidbody* second = Body(o, true);
    Run(0.5f);
    EXPECT_EQ(physics->bodyCount(), 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Twice"), std::string::npos);
    EXPECT_LT(o->transform().position().y, 5.0f); // the first one (dynamic) moves it
    second->AddForce({0, 100, 0});                // the ignored one does nothing
    EXPECT_TRUE(second->velocity() == Vector3::zero());
}

TEST_F(Sync, ASettledColliderStillSeesMovesAtOnceAndFieldChangesWithinFourFrames) {
    GameObject* post = Object("Post", {1, 0, 0});
    Box(post, {1, 1, 1});
    for (int i = 0; i < 200; ++i) // long enough to count as settled
        Run(kDt);
    post->transform().SetPosition({1, 0, 6});
    Run(kDt);
    EXPECT_EQ(Below(*physics, 1, 6), "Post"); // a move, the very next frame
    for (int i = 0; i < 200; ++i)
        Run(kDt);
    // A new scale is a change of pose too: the shape grows the very next frame, on any frame of the cycle.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        post->transform().SetLocalScale({k % 2 ? 1.0f : 5.0f, 1, 1});
        Run(kDt);
        EXPECT_EQ(Below(*physics, 3, 6), k % 2 ? "" : "Post");
        for (int i = 0; i < 200 + k; ++i)
            Run(kDt);
    }
    post->GetComponent<BoxCollider>()->size = {5, 1, 1};
    int frames = 0;
    while (Below(*physics, 3, 6) != "Post" && frames < 10) {
        Run(kDt);
        ++frames;
    }
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 4);
}

// Like a box stacked on a carrier and taken off again: a collider that goes below a body, itself or with
// the object above it, moves with that body from the next frame, and is static again once taken out.
TEST_F(Sync, AColliderPutBelowABodyJoinsItAndTakenOutIsStaticAgain) {
    for (bool viaHolder : {false, true}) {
        SCOPED_TRACE(viaHolder ? "the object above it is moved" : "it is moved itself");
        GameObject* carrier = Object("Carrier", {0, 1, 0});
        Box(carrier, {1, 1, 1});
        Rigidbody* rb = Body(carrier, true, false);
        GameObject* holder = Object("Holder", {6, 0, 0});
        GameObject* box = Object("Box", {6, 0.25f, 0}, viaHolder ? &holder->transform() : nullptr);
        BoxCollider* col = Box(box, {0.5f, 0.5f, 0.5f});
        Run(0.1f);
        ASSERT_EQ(col->attachedRigidbody(), nullptr);
        Transform& moved = viaHolder ? holder->transform() : box->transform();
        moved.SetParent(&carrier->transform(), false);
        moved.SetLocalPosition(viaHolder ? Vector3{0, 0.75f, 0} : Vector3{0, 1, 0});
        world.Step(kDt);
        EXPECT_EQ(col->attachedRigidbody(), rb);
        carrier->transform().SetPosition({-6, 1, 0});
        world.Step(kDt);
        EXPECT_EQ(Below(*physics, -6, 0), "Box"); // on top of the carrier, where it went
        moved.SetParent(nullptr, true);
        world.Step(kDt);
        EXPECT_EQ(col->attachedRigidbody(), nullptr);
        carrier->transform().SetPosition({0, 1, 10});
        world.Step(kDt);
        EXPECT_EQ(Below(*physics, -6, 0), "Box"); // left where it was taken off
        EXPECT_EQ(Below(*physics, 0, 10), "Carrier");
        world.Destroy(carrier);
        world.Destroy(holder);
        if (!viaHolder) world.Destroy(box);
        world.Step(kDt);
    }
}
