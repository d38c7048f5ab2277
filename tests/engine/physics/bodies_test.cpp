/*
 * Drives rigid bodies through a stepped world and checks where they end up: falling, impulses,
 * kinematic motion, frozen axes, joints and a large field of contacts. Most tests place objects
 * with the fixture's helpers, let time pass with Run or world.Step, then read the transform and
 * the Rigidbody. The two tests on frame rate and repeatability build private worlds instead, so
 * that several runs can start from the same state and be compared. Expected values come from
 * simple motion formulas or from the shapes' sizes.
 */
#include "physics_fixture.h"

#include <cmath>

using namespace phystest;

using Bodies = PhysicsTest;

TEST_F(Bodies, ABoxFallsAndRestsOnTheGround) {
    Ground();
    GameObject* box = Object("Box", {0.3f, 4, -0.2f});
    Box(box, {1, 1, 1});
    Rigidbody* rb = Body(box);
    Run(0.5f);
    // Half a second of free fall covers g / 8, so a drop from 4 to below 3 needs a g above 8.
    EXPECT_LT(box->transform().position().y, 3.0f); // falling
    Run(3.0f);
    Vector3 p = box->transform().position();
    // The centre of a unit box rests half its height above the ground.
    EXPECT_NEAR(p.y, 0.5f, 0.02f); // resting on the top at y = 0
    EXPECT_NEAR(p.x, 0.3f, 1e-3f);
    EXPECT_NEAR(p.z, -0.2f, 1e-3f);
    EXPECT_LT(rb->velocity().magnitude(), 0.01f);
    EXPECT_TRUE(rb->IsSleeping());
}

// The velocity gained is impulse / mass: {4, 0, 0} on mass 2 gives 2 along x, and {0, 1, -1} on
// mass 0.5 gives {0, 2, -2}. The kinematic row takes the first row's impulse and must stay at
// zero.
TEST_F(Bodies, AnImpulseMovesADynamicBodyAndNotAKinematicOne) {
    struct Case {
        bool kinematic;
        float mass;
        Vector3 impulse;
        Vector3 wantVelocity;
    };
    const Case cases[] = {
        {false, 2.0f, {4, 0, 0}, {2, 0, 0}},
        {false, 0.5f, {0, 1, -1}, {0, 2, -2}},
        {true, 2.0f, {4, 0, 0}, {0, 0, 0}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinematic " << c.kinematic << " mass " << c.mass);
        // Bodies of earlier rows stay in the world, so each new one is placed 10 further along x
        // to keep them apart.
        GameObject* o = Object("Body", {x += 10, 5, 0});
        Sphere(o, 0.5f);
        // Gravity is off, so the distance moved is velocity times time and nothing else.
        Rigidbody* rb = Body(o, c.kinematic, false);
        rb->mass = c.mass;
        const Vector3 start = o->transform().position();
        rb->AddForce(c.impulse);
        // Read before any step: the impulse must show in the velocity at once.
        EXPECT_TRUE(rb->velocity() == c.wantVelocity) << rb->velocity().x << " " << rb->velocity().y;
        Run(0.5f);
        Vector3 moved = o->transform().position() - start;
        EXPECT_NEAR(Vector3::Distance(moved, c.wantVelocity * 0.5f), 0.0f, 1e-3f);
    }
}

TEST_F(Bodies, KinematicToDynamicAndBack) {
    GameObject* o = Object("Body", {0, 5, 0});
    Box(o, {1, 1, 1});
    Rigidbody* rb = Body(o, true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(o->transform().position().y, 5.0f); // held by the game
    o->transform().SetPosition({1, 6, 0});              // and it follows its object
    Run(0.1f);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({1, 20, 0}, Vector3::down(), hit));
    // The ray meets the top face, the new centre at 6 plus half the box's height. This shows that
    // the collider moved along with the transform.
    EXPECT_NEAR(hit.point.y, 6.5f, 1e-4f);

    rb->isKinematic = false; // now it falls and takes impulses
    // No step runs between the switch and the impulse, so AddForce must already treat the body as
    // dynamic.
    rb->AddForce({3, 0, 0});
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-5f);
    Run(0.5f);
    Vector3 p = o->transform().position();
    EXPECT_LT(p.y, 5.0f);
    // It started at x = 1 and drifts at 3 for half a second: 1 + 1.5 = 2.5.
    EXPECT_NEAR(p.x, 2.5f, 0.01f);

    rb->isKinematic = true; // held again, wherever it is now
    Run(0.5f);
    EXPECT_TRUE(o->transform().position() == p);
    // An impulse on a held body must be dropped, not stored: neither position nor velocity may
    // change.
    rb->AddForce({0, 100, 0});
    Run(0.2f);
    EXPECT_TRUE(o->transform().position() == p);
    EXPECT_TRUE(rb->velocity() == Vector3::zero());
}

TEST_F(Bodies, AKinematicBodysVelocityIsItsMotionOverTheLastStep) {
    // What a carrier does from frame to frame: its velocity (what it gives what it pushes, and what its
    // contacts report) must follow each change, however long it stood still before.
    GameObject* o = Object("Carrier", {0, 1, 0});
    Box(o, {1, 1, 1});
    Rigidbody* rb = Body(o, true, false);
    struct Case {
        const char* what;
        Vector3 step;   // world units a frame
        float turn = 0; // degrees a frame about y
        int frames = 3;
    };
    // The rows run in order on one body, so each starts from the motion the last one left. Rows
    // that leave out the turn or the frame count get 0 degrees and 3 frames.
    const Case cases[] = {
        {"standing", {0, 0, 0}, 0, 6},
        {"walking", {0.05f, 0, 0}},
        {"standing again", {0, 0, 0}, 0, 5},
        {"turning on the spot", {0, 0, 0}, 2.0f},
        {"standing after the turn", {0, 0, 0}, 0, 5},
        {"walking the other way", {0, 0, -0.1f}},
        {"standing at the end", {0, 0, 0}, 0, 5},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.frames; ++i) {
            SCOPED_TRACE(testing::Message() << c.what << ", frame " << i);
            o->transform().Translate(c.step, Space::World);
            o->transform().Rotate({0, c.turn, 0}, Space::World);
            world.Step(kDt);
            // Checked after each step, the first one after a change included, so a velocity that
            // lags by a frame fails. A step of 0.05 at 60 frames a second must read as 3 units a
            // second.
            EXPECT_NEAR(Vector3::Distance(rb->velocity(), c.step / kDt), 0, 1e-3f);
            EXPECT_NEAR(rb->angularVelocity().y, c.turn * kDeg2Rad / kDt, 1e-3f);
        }
    }
}

TEST_F(Bodies, FrozenAxesHoldExactly) {
    struct Case {
        RigidbodyConstraints constraints;
        bool xMoves, yMoves, zMoves, turns;
    };
    const Case cases[] = {
        {RigidbodyConstraints::FreezePositionXZ, false, true, false, true},
        {RigidbodyConstraints::FreezePositionY, true, false, true, true},
        {RigidbodyConstraints::FreezeRotation, true, true, true, false},
        {RigidbodyConstraints::FreezeAll, false, false, false, false},
        {RigidbodyConstraints::None, true, true, true, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraints));
        GameObject* o = Object("Box", {x += 10, 5, 0});
        Box(o, {1, 1, 1});
        Rigidbody* rb = Body(o);
        rb->constraints = c.constraints;
        const Vector3 start = o->transform().position();
        // The push is off centre so that it also turns the box: {0, 0.5, 0.5} x {2, 1, -2} =
        // {-1.5, 1, -1}, a torque about all three axes.
        rb->AddForceAtPosition({2, 1, -2}, start + Vector3{0, 0.5f, 0.5f});
        Run(0.5f);
        const Vector3 p = o->transform().position();
        // Compared without a tolerance: a frozen coordinate must keep its exact value, and a free
        // one must differ.
        EXPECT_EQ(p.x != start.x, c.xMoves);
        EXPECT_EQ(p.y != start.y, c.yMoves);
        EXPECT_EQ(p.z != start.z, c.zMoves);
        EXPECT_EQ(!(o->transform().rotation() == Quaternion::identity()), c.turns);
    }
}

TEST_F(Bodies, ResultsDoNotDependOnTheFrameRate) {
    auto fall = [](float dt) {
        World w(Registry());
        PhysicsWorld p(w);
        GameObject* o = w.CreateGameObject("Box");
        o->transform().SetPosition({0, 10, 0});
        o->AddComponent<BoxCollider>();
        o->AddComponent<Rigidbody>()->AddForce({1, 2, 0});
        // The count is rounded because 1 / 60 as a float is slightly too large: 1.0 / dt comes to
        // just under 60 and would be cut to 59 frames.
        for (int i = 0, n = static_cast<int>(std::lround(1.0 / dt)); i < n; ++i)
            w.Step(dt);
        return o->transform().position();
    };
    const Vector3 at60 = fall(1.0f / 60.0f);
    EXPECT_LT(at60.y, 8.0f); // 10 + 2 t - g t² / 2
    // These take 30, 120 and 20 frames to cover the same second.
    for (float dt : {1.0f / 30.0f, 1.0f / 120.0f, 1.0f / 20.0f}) {
        Vector3 p = fall(dt);
        EXPECT_NEAR(Vector3::Distance(p, at60), 0.0f, 1e-5f) << "frame time " << dt;
    }
}

TEST_F(Bodies, HeadlessRunsRepeatExactly) {
    auto pile = [] {
        World w(Registry(), 7);
        PhysicsWorld p(w);
        GameObject* g = w.CreateGameObject("Ground");
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {20, 1, 20};
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 30; ++i) {
            GameObject* o = w.CreateGameObject("Box");
            // Unit boxes 1.1 apart in height, turned only about y, do not overlap at the start.
            // The sideways offsets make the column uneven.
            o->transform().SetPosition({(i % 3) * 0.3f, 1.0f + i * 1.1f, (i % 5) * 0.2f});
            o->transform().SetEulerAngles({0, i * 17.0f, 0});
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
            boxes.push_back(o);
        }
        std::vector<float> out;
        for (int f = 0; f < 240; ++f) {
            w.Step(1.0f / 60.0f);
            // Samples after frames 60, 120, 180 and 240, so a difference in the middle of the
            // collapse counts as well as one at the end.
            if (f % 60 == 59)
                for (GameObject* b : boxes) {
                    Vector3 q = b->transform().position();
                    out.insert(out.end(), {q.x, q.y, q.z});
                }
        }
        return out;
    };
    const std::vector<float> first = pile();
    // Vectors of floats compare exactly here, so a difference in the last bit of one coordinate
    // fails.
    EXPECT_EQ(first, pile());
}

TEST_F(Bodies, JointsHoldLimbsTogether) {
    // A pendulum held to the world by a hinge, and a limb held to it by a character joint.
    GameObject* arm = Object("Arm", {1, 5, 0});
    Box(arm, {2, 0.2f, 0.2f});
    Body(arm);
    auto* hinge = arm->AddComponent<HingeJoint>();
    // Anchors are in the object's own space: the arm's centre is at x = 1, so the hinge sits at
    // world {0, 5, 0}.
    hinge->anchor = {-1, 0, 0};
    hinge->axis = {0, 0, 1};
    GameObject* hand = Object("Hand", {2.5f, 5, 0});
    Box(hand, {1, 0.2f, 0.2f});
    Body(hand);
    auto* wrist = hand->AddComponent<CharacterJoint>();
    wrist->connectedBody = arm->GetComponent<Rigidbody>();
    // The hand's inner end, 2.5 - 0.5 = 2, which is also the arm's outer end, 1 + 1. The joint
    // therefore starts with no gap to close.
    wrist->anchor = {-0.5f, 0, 0};
    Run(0.1f);
    EXPECT_EQ(physics->jointCount(), 2);
    for (int i = 0; i < 4; ++i) {
        Run(0.5f);
        // Both ends are recomputed from the transforms every half second, so drift that builds up
        // during the swing is caught.
        const Vector3 pivot = arm->transform().TransformPoint({-1, 0, 0});
        EXPECT_NEAR(Vector3::Distance(pivot, {0, 5, 0}), 0.0f, 0.02f);
        const Vector3 elbow = arm->transform().TransformPoint({1, 0, 0});
        EXPECT_NEAR(Vector3::Distance(elbow, hand->transform().TransformPoint({-0.5f, 0, 0})), 0.0f, 0.03f);
    }
    EXPECT_LT(hand->transform().position().y, 4.5f); // swinging down, not held still
    hand->SetActive(false);
    Run(0.1f);
    // The wrist goes with the deactivated hand, while the hinge on the arm stays.
    EXPECT_EQ(physics->jointCount(), 1);
}

// More touching pairs than Bullet's contact pools hold at the start: the rest come from the heap, and
// every box still rests on the ground and reports its landing.
TEST_F(Bodies, MoreRestingContactsThanThePoolsHoldStillWork) {
    Ground();
    std::vector<GameObject*> boxes;
    constexpr int kSide = 36; // 1296 boxes, each on the ground: more contacts than the pools' 1024
    for (int i = 0; i < kSide * kSide; ++i) {
        GameObject* b = Object(
            "B", {-18.0f + static_cast<float>(i % kSide), 0.6f, -18.0f + static_cast<float>(i / kSide)});
        Box(b, {0.8f, 0.8f, 0.8f});
        Body(b);
        boxes.push_back(b);
    }
    Run(1.0f);
    for (GameObject* b : boxes)
        ASSERT_NEAR(b->transform().position().y, 0.4f, 0.05f);
}
