#include "engine/nav/nav_build.h"
#include "nav_fixture.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cmath>
#include <cstring>

using namespace navtest;

using Mesh = NavTest;

namespace {
// Whether any point along the corners' segments comes inside the box grown by margin.
bool Crosses(const std::vector<Vector3>& corners, Vector3 center, Vector3 size, float margin) {
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k <= 50; ++k) {
            Vector3 p = Vector3::Lerp(corners[i], corners[i + 1], k / 50.0f);
            if (std::fabs(p.x - center.x) < size.x / 2 + margin &&
                std::fabs(p.z - center.z) < size.z / 2 + margin)
                return true;
        }
    return false;
}
} // namespace

TEST_F(Mesh, PathsGoAroundObstaclesKeepingTheAgentRadius) {
    Yard();
    Wall("Wall", {0, 1.5f, 0}, {2, 3, 12});
    Build();
    ASSERT_TRUE(nav->hasNavMesh());
    EXPECT_GT(nav->polygonCount(), 0);
    std::vector<Vector3> corners;
    ASSERT_TRUE(nav->CalculatePath({-6, 0, 0}, {6, 0, 0}, corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Vector3::Distance(corners.back(), {6, 0, 0}), 0.01f);
    EXPECT_FALSE(Crosses(corners, {0, 0, 0}, {2, 3, 12}, 0.45f));
    float longest = 0;
    for (Vector3 c : corners)
        longest = std::max(longest, std::fabs(c.z));
    EXPECT_GT(longest, 6.0f); // around an end of the wall
    // Nothing walks on the roof or inside the walls.
    Vector3 on;
    EXPECT_FALSE(nav->SamplePosition({0, 3, 0}, 1.0f, on));
    ASSERT_TRUE(nav->SamplePosition({-1.9f, 0, 0}, 2.0f, on));
    EXPECT_LE(on.x, -1.45f);
}

TEST_F(Mesh, UnreachableDestinationsLeadToTheNearestReachablePoint) {
    Yard(20);
    Wall("Block", {5, 1.5f, 0}, {4, 3, 4});
    // A platform too high to climb onto: walkable on top, but an island.
    GameObject* p = world.CreateGameObject("Platform", &surface->transform());
    p->transform().SetPosition({-5, 1, -5});
    p->AddComponent<BoxCollider>()->size = {4, 2, 4};
    Build();
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 near; // where the way should end, within tolerance
        float tolerance;
    };
    const Case cases[] = {
        {"inside an obstacle", {4, 0, 0}, {2.5f, 0, 0}, 0.3f},
        {"far off the ground", {40, 0, 0}, {9.5f, 0, 0}, 0.6f},
        // Beside the island: the walkable ground round it starts the radius off its sides, so its far
        // corners lie (2 + 0.5) * sqrt(2) = 3.54 from the middle.
        {"on the island", {-5, 2, -5}, {-5, 0, -5}, 3.6f},
        {"below the ground", {0, -30, 1}, {0, 0, 1}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector3> corners;
        ASSERT_TRUE(nav->CalculatePath({-2, 0, 5}, c.target, corners));
        Vector3 end = corners.back();
        EXPECT_NEAR(end.y, 0.0f, 0.2f); // on the ground
        EXPECT_LT(Vector3::Distance(end, c.near), c.tolerance) << end.x << " " << end.y << " " << end.z;
    }
}

TEST_F(Mesh, NothingToBuildFromGivesAClearErrorAndNoMesh) {
    GameObject* empty = world.CreateGameObject("Empty");
    empty->AddComponent<NavMeshSurface>();
    NavMeshAgent* a = Walker("Walker", {0, 0, 0});
    Run(0.1f);
    EXPECT_FALSE(nav->hasNavMesh());
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs[0].find("Empty"), std::string::npos);
    EXPECT_FALSE(a->SetDestination({3, 0, 3}));
    EXPECT_FALSE(a->isOnNavMesh());
    std::vector<Vector3> corners;
    EXPECT_FALSE(nav->CalculatePath({0, 0, 0}, {1, 0, 1}, corners));
    Run(0.1f);
    EXPECT_TRUE(a->transform().position() == Vector3::zero());
}

TEST_F(Mesh, AStageSceneBuildsItsMeshWhenLoaded) {
    const char* scene = R"({"objects": [
      {"name": "Stage", "components": [{"type": "NavMeshSurface", "agentRadius": 0.4, "cellSize": 0.2}],
       "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Shop", "position": [0, 2, 0], "components": [
          {"type": "BoxCollider", "size": [4, 4, 4]}, {"type": "NavMeshObstacle"}]}]},
      {"name": "Rival", "position": [-6, 0, 0], "components": [
        {"type": "NavMeshAgent", "speed": 5, "radius": 0.4, "stoppingDistance": 0.5,
         "obstacleAvoidanceType": "GoodQuality"}]}
    ]})";
    ASSERT_TRUE(world.LoadSceneFromText("Stage1", scene, LoadSceneMode::Single));
    auto* rival = world.Find("Rival")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(rival->SetDestination({6, 0, 0})); // the mesh is there by the first use
    Run(5);
    EXPECT_NEAR(Vector3::Distance(rival->transform().position(), {6, 0, 0}), 0.5f, 0.3f);
    EXPECT_TRUE(logs.empty());
    ASSERT_TRUE(world.LoadSceneFromText("Stage1", scene, LoadSceneMode::Single)); // a new copy of the stage
    EXPECT_TRUE(nav->hasNavMesh());
    world.LoadSceneFromText("Menu", R"({"objects": [{"name": "Nothing"}]})", LoadSceneMode::Single);
    EXPECT_FALSE(nav->hasNavMesh());
}

// Walls on the grid of the town stand on voxel boundaries: walkers keep the agent radius from every wall, on
// both sides of a street and round the corners, and not a voxel more, whatever the voxel size. A wall
// between voxel boundaries is kept at least the radius clear, at most a voxel more.
TEST_F(Mesh, AStreetBetweenWallsKeepsTheAgentRadiusOnBothSidesAndRoundTheCorners) {
    Yard(30);
    Wall("West", {-4, 1.5f, 0}, {4, 3, 8});    // x from -6 to -2, z from -4 to 4
    Wall("East", {4, 1.5f, 0}, {4, 3, 8});     // x from 2 to 6
    Wall("Post", {0, 1, 10}, {2.3f, 2, 2.3f}); // off the grid: x and z from -1.15 to 1.15
    NavMeshSurface* s = Build();
    auto walkable = [&](float x, float z) {
        Vector3 on;
        return nav->SamplePosition({x, 0, z}, 0.05f, on) && std::hypot(on.x - x, on.z - z) < 0.01f;
    };
    // A point off the east wall's north-west corner (2, 4), at a distance along the diagonal.
    auto offCorner = [](float d) { return Vector3{2 - d * 0.7071f, 0, 4 + d * 0.7071f}; };
    for (float cell : {0.25f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "cell size " << cell);
        s->cellSize = cell;
        ASSERT_TRUE(nav->Build(*s));
        struct Case {
            const char* what;
            Vector3 at;
            bool walkable;
        };
        const Case cases[] = {
            {"the street's middle", {0, 0, 0}, true},
            {"just inside the radius off the west wall", {-1.55f, 0, 0}, false},
            {"just past the radius off the west wall", {-1.45f, 0, 0}, true},
            {"just inside the radius off the east wall", {1.55f, 0, 0}, false},
            {"just past the radius off the east wall", {1.45f, 0, 0}, true},
            {"inside the radius off a corner", offCorner(0.45f), false},
            {"well past the radius off a corner", offCorner(0.9f), true},
            {"beside the wall's far side", {6.6f, 0, 0}, true},
            {"inside the radius off a wall between voxels", {1.6f, 0, 10}, false},
            {"a voxel and the radius off a wall between voxels", {1.15f + 0.5f + cell + 0.05f, 0, 10}, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(walkable(c.at.x, c.at.z), c.walkable);
        }
    }
}

// The mesh is built in tiles on several threads; it is the same mesh, byte for byte and reference for
// reference, however many threads build it.
TEST(MeshTiles, TheSameGeometryGivesTheSameMeshOnOneThreadOrMany) {
    NavGeometry g;
    ShapeDesc ground;
    ground.halfExtents = {20, 0.5f, 15};
    AddShape(g, ground, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), false);
    for (int i = 0; i < 6; ++i) {
        ShapeDesc house;
        house.halfExtents = {2, 2, 1.5f + 0.3f * static_cast<float>(i)};
        AddShape(g, house,
                 btTransform(btQuaternion(btVector3(0, 1, 0), 0.2f * static_cast<float>(i)),
                             btVector3(-15 + 6.0f * static_cast<float>(i), 2, i % 2 ? 5.0f : -5.0f)),
                 true);
    }
    auto build = [&](int workers) {
        NavBuildSettings s;
        s.tileVoxels = 16;
        s.workers = workers;
        std::string err;
        NavMeshPtr mesh = BuildNavMesh(g, s, err);
        EXPECT_TRUE(mesh) << err;
        return mesh;
    };
    NavMeshPtr one = build(1), many = build(4);
    ASSERT_TRUE(one && many);
    int tiles = 0;
    for (int z = 0; z < 20; ++z)
        for (int x = 0; x < 20; ++x) {
            const dtMeshTile* a = one->getTileAt(x, z, 0);
            const dtMeshTile* b = many->getTileAt(x, z, 0);
            ASSERT_EQ(a == nullptr, b == nullptr) << x << " " << z;
            if (!a) continue;
            ++tiles;
            EXPECT_EQ(one->getTileRefAt(x, z, 0), many->getTileRefAt(x, z, 0));
            ASSERT_EQ(a->dataSize, b->dataSize);
            EXPECT_EQ(std::memcmp(a->data, b->data, static_cast<size_t>(a->dataSize)), 0) << x << " " << z;
        }
    EXPECT_GT(tiles, 4);
}

// A grid town's mesh is made of few, large polygons, so that a walker's way (which the crowd pulls
// straight every frame, polygon edge by polygon edge) crosses few of them: about one per block side and
// crossing it passes, and a few more where the mesh's tiles meet.
TEST_F(Mesh, WaysThroughAGridTownCrossFewPolygons) {
    Yard(44);
    for (int i = 0; i < 5; ++i) // five rows of five houses, 4 units wide with streets of 4 between them
        for (int j = 0; j < 5; ++j)
            Wall("House" + std::to_string(i * 5 + j), {-16.0f + 8.0f * i, 1.5f, -16.0f + 8.0f * j},
                 {4, 3, 4});
    NavMeshSurface* s = Build();
    s->cellSize = 0.5f;
    ASSERT_TRUE(nav->Build(*s));
    dtNavMeshQuery query;
    ASSERT_TRUE(dtStatusSucceed(query.init(nav->navMesh(), 2048)));
    const dtQueryFilter filter;
    struct Case {
        const char* what;
        Vector3 from, to;
        int most; // polygons on the way
    };
    const Case cases[] = {
        {"along a street past five houses and six crossings", {-20, 0, -12}, {20, 0, -12}, 15},
        {"across the town from corner to corner", {-20, 0, -20}, {20, 0, 20}, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float box[3] = {1, 2, 1};
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(&c.from.x, box, &filter, &a, pa)) && a);
        ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(&c.to.x, box, &filter, &b, pb)) && b);
        dtPolyRef path[256];
        int n = 0;
        ASSERT_TRUE(dtStatusSucceed(query.findPath(a, b, pa, pb, &filter, path, &n, 256)));
        EXPECT_EQ(path[n - 1], b);
        EXPECT_LE(n, c.most);
    }
}

// A mesh built again from exactly the colliders and settings of one built before (the main screen's town
// after a stage, a stage played again) is that same mesh, copied: the same polygons and the same ways. Any
// change to a collider or a setting builds afresh, so no way ever runs through a wall that has moved. The
// two meshes used last are kept.
TEST_F(Mesh, AMeshBuiltAgainFromTheSameCollidersIsTheSameAndAnyChangeBuildsAfresh) {
    Yard();
    GameObject* wall = Wall("Wall", {0, 1.5f, 0}, {2, 3, 12});
    NavMeshSurface* s = Build();
    ASSERT_TRUE(nav->hasNavMesh());
    auto way = [&] {
        std::vector<Vector3> corners;
        EXPECT_TRUE(nav->CalculatePath({-6, 0, 0}, {6, 0, 0}, corners));
        return corners;
    };
    const std::vector<Vector3> first = way();
    const int polygons = nav->polygonCount();
    struct Step {
        const char* what;
        Vector3 wallAt;
        float agentRadius;
        bool reused;
    } steps[] = {
        {"the same again", {0, 1.5f, 0}, 0.5f, true},
        {"the wall moved a hundredth", {0.01f, 1.5f, 0}, 0.5f, false},
        {"back as it was first", {0, 1.5f, 0}, 0.5f, true},
        {"the wall moved to the far side", {0, 1.5f, 9}, 0.5f, false},
        // Kept, though built before the one a hundredth off: it was used after.
        {"back as it was first again", {0, 1.5f, 0}, 0.5f, true},
        {"a wider agent", {0, 1.5f, 9}, 0.6f, false},
        {"the far side again, after two others", {0, 1.5f, 9}, 0.5f, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        wall->transform().SetPosition(st.wallAt);
        s->agentRadius = st.agentRadius;
        ASSERT_TRUE(s->BuildNavMesh());
        EXPECT_EQ(nav->lastMeshReused(), st.reused);
        const std::vector<Vector3> corners = way();
        EXPECT_FALSE(Crosses(corners, st.wallAt, {2, 3, 12}, st.agentRadius - 0.05f));
        if (st.wallAt.z == 0 && st.agentRadius == 0.5f && st.wallAt.x == 0) {
            EXPECT_EQ(nav->polygonCount(), polygons);
            ASSERT_EQ(corners.size(), first.size());
            for (size_t i = 0; i < corners.size(); ++i)
                EXPECT_EQ(Vector3::Distance(corners[i], first[i]), 0.0f);
        }
    }
}
