/*
 * Checks what the physics world answers when asked about space: ray casts, sphere overlaps,
 * ignored layer pairs and the settings that govern them. SetUp lays a row of shapes along x on two
 * layers, and the two table tests query that row with different reaches, masks and trigger modes.
 * Those tests never step the world, so colliders must be visible to queries as soon as they are
 * added. Expected distances follow from the shapes' faces, half a unit from each centre.
 */
#include "physics_fixture.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using namespace phystest;

class Queries : public PhysicsTest {
protected:
    // Three boxes along +x at 2, 5 and 8 on the layers A, B, A, and a trigger at 11 on B.
    void SetUp() override {
        a = Layer("A");
        b = Layer("B");
        const float xs[] = {2, 5, 8};
        const int layers[] = {a, b, a};
        for (int i = 0; i < 3; ++i) {
            GameObject* o = Object("Box" + std::to_string(i), {xs[i], 0, 0});
            o->SetLayer(layers[i]);
            Box(o, {1, 1, 1});
        }
        GameObject* t = Object("Zone", {11, 0, 0});
        t->SetLayer(b);
        Sphere(t, 0.5f, true);
    }
    // Layer indices, set in SetUp because the layers are added to each test's own world.
    int a = 0, b = 0;
};

TEST_F(Queries, RayCastsGiveTheFirstHitWithinReachOnTheMaskedLayers) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 origin, direction;
        float maxDistance;
        unsigned mask;
        QueryTriggers triggers;
        const char* want; // null: no hit
        float distance;
    };
    const unsigned A = 1u << a, B = 1u << b;
    // Box0's near face is at 2 - 0.5 = 1.5, so a reach of 1.5 hits and 1.49 does not: the limit is
    // inclusive. From x = 20 going back, the Zone's surface at 11.5 is 8.5 away. A ray that starts
    // inside Box1 passes it by and hits Box2 at 7.5, a distance of 2.5. A direction of zero length
    // hits nothing.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, "Box0", 1.5f},
        {{0, 0, 0}, {3, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, "Box0", 1.5f}, // any length of
                                                                                         // direction
        {{0, 0, 0}, {1, 0, 0}, 1.49f, kAllLayers, QueryTriggers::UseGlobal, nullptr, 0},
        {{0, 0, 0}, {1, 0, 0}, 1.5f, kAllLayers, QueryTriggers::UseGlobal, "Box0", 1.5f},
        {{0, 0, 0}, {1, 0, 0}, inf, B, QueryTriggers::UseGlobal, "Box1", 4.5f},
        {{0, 0, 0}, {1, 0, 0}, 4.0f, B, QueryTriggers::UseGlobal, nullptr, 0},
        {{6, 0, 0}, {1, 0, 0}, inf, A, QueryTriggers::UseGlobal, "Box2", 1.5f},
        {{6, 0, 0}, {1, 0, 0}, inf, B, QueryTriggers::UseGlobal, "Zone", 4.5f},
        {{6, 0, 0}, {1, 0, 0}, inf, B, QueryTriggers::Ignore, nullptr, 0},
        {{20, 0, 0}, {-1, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, "Zone", 8.5f},
        {{5, 0, 0}, {1, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, "Box2", 2.5f}, // starts inside Box1
        {{5, 5, 0}, {0, -1, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, "Box1", 4.5f},
        {{0, 0, 0}, {0, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, nullptr, 0},
        {{0, 2, 0}, {1, 0, 0}, inf, kAllLayers, QueryTriggers::UseGlobal, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.origin.x << "," << c.origin.y << " mask " << c.mask);
        RaycastHit hit;
        bool got = physics->Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.want != nullptr) << (got ? hit.gameObject()->name : "");
        // Without a hit there is nothing in hit to compare.
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name, c.want);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // Distance is in world units whatever the direction's length: for {3, 0, 0} the point is
        // at 1.5, not 4.5.
        EXPECT_NEAR(Vector3::Distance(hit.point, c.origin + c.direction.normalized() * c.distance), 0, 1e-4f);
        // The normal points back against the ray. It is exactly opposite because these rays meet
        // box faces squarely and the sphere along its centre line.
        EXPECT_NEAR(Vector3::Dot(hit.normal, c.direction.normalized()), -1.0f, 1e-4f);
    }
}

TEST_F(Queries, TheDefaultMaskSkipsIgnoreRaycast) {
    RaycastHit hit;
    world.Find("Box0")->SetLayer(2); // "Ignore Raycast"
    Run(kDt);
    // No mask is passed, so the default one applies and Box0 on layer 2 is passed over.
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, Vector3::right(), hit));
    EXPECT_EQ(hit.gameObject()->name, "Box1");
    // With layer A alone as the default, Box1 on B drops out too, leaving Box2 as the first hit.
    physics->SetDefaultRaycastLayers(1u << a);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, Vector3::right(), hit));
    EXPECT_EQ(hit.gameObject()->name, "Box2");
}

TEST_F(Queries, SphereOverlapsFindTheCollidersTouchedOnTheMaskedLayers) {
    struct Case {
        Vector3 center;
        float radius;
        unsigned mask;
        QueryTriggers triggers;
        std::vector<std::string> want;
    };
    const unsigned A = 1u << a, B = 1u << b;
    // From x = 5 the facing sides of Box0 and Box2 are both 2.5 away, so 3.6 reaches them and 2.4
    // does not. From 9.5, Box2 and the Zone are each 1 away, within 1.05. At {2.6, 0.6} the edge
    // of Box0 is about 0.14 away, inside the radius of 0.2. A negative radius finds nothing.
    const std::vector<Case> cases = {
        {{5, 0, 0}, 0.1f, kAllLayers, QueryTriggers::UseGlobal, {"Box1"}},
        {{5, 0, 0}, 3.6f, kAllLayers, QueryTriggers::UseGlobal, {"Box0", "Box1", "Box2"}},
        {{5, 0, 0}, 3.6f, A, QueryTriggers::UseGlobal, {"Box0", "Box2"}},
        {{5, 0, 0}, 2.4f, A, QueryTriggers::UseGlobal, {}},
        {{9.5f, 0, 0}, 1.05f, kAllLayers, QueryTriggers::UseGlobal, {"Box2", "Zone"}},
        {{9.5f, 0, 0}, 1.05f, kAllLayers, QueryTriggers::Ignore, {"Box2"}},
        {{9.5f, 0, 0}, 1.05f, B, QueryTriggers::UseGlobal, {"Zone"}},
        {{3.2f, 0.8f, 0}, 0.5f, kAllLayers, QueryTriggers::UseGlobal, {}}, // near the edge of Box0, outside
        {{2.6f, 0.6f, 0}, 0.2f, kAllLayers, QueryTriggers::UseGlobal, {"Box0"}},
        {{0, 0, 0}, -1.0f, kAllLayers, QueryTriggers::UseGlobal, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.center.x << " radius " << c.radius);
        std::vector<std::string> got;
        for (Collider* col : physics->OverlapSphere(c.center, c.radius, c.mask, c.triggers))
            got.push_back(col->gameObject().name);
        // The order of the results is not part of what is tested, so the names are sorted to match
        // the lists in the table.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(Queries, IgnoredLayerPairsPassThroughEachOther) {
    GameObject* ground = Ground();
    ground->SetLayer(a);
    GameObject* box = Object("Falling", {20, 3, 20});
    box->SetLayer(b);
    Box(box, {1, 1, 1});
    Body(box);
    physics->IgnoreLayerCollision(a, b);
    // Asked in the reverse order of the call above: ignoring a pair must hold both ways round.
    EXPECT_TRUE(physics->GetIgnoreLayerCollision(b, a));
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(a, a));
    Run(1.5f);
    EXPECT_LT(box->transform().position().y, -2.0f);
}

TEST_F(Queries, ProjectSettingsSetTheMatrixAndTheDefaults) {
    std::string err;
    // The layer names refer to the layers SetUp added, and ApplySettings has to turn them into
    // indices.
    Json good = Json::parse(
        R"({"gravity": [0, -20, 0], "fixedTimeStep": 0.01, "solverIterations": 4, "queriesHitTriggers": false,
                                "defaultRaycastLayers": ["A"], "ignoreLayerCollisions": [["A", "B"]]})");
    ASSERT_TRUE(physics->ApplySettings(good, err)) << err;
    EXPECT_TRUE(physics->gravity() == (Vector3{0, -20, 0}));
    EXPECT_FLOAT_EQ(physics->fixedTimeStep(), 0.01f);
    EXPECT_EQ(physics->solverIterations(), 4);
    EXPECT_FALSE(physics->queriesHitTriggers());
    // The list of names becomes a mask, here the single bit for A.
    EXPECT_EQ(physics->defaultRaycastLayers(), 1u << a);
    EXPECT_TRUE(physics->GetIgnoreLayerCollision(a, b));
    // In turn: a layer that does not exist, a value of the wrong type, an unknown key, and a
    // document that is not an object. Each must be refused with a message.
    for (const char* bad : {R"({"ignoreLayerCollisions": [["A", "Nowhere"]]})", R"({"gravity": "down"})",
                            R"({"colour": 3})", R"([1, 2])"}) {
        // Cleared each time so that a message left by the row before cannot pass for this one's.
        err.clear();
        EXPECT_FALSE(physics->ApplySettings(Json::parse(bad), err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}
