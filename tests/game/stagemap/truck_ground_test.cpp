// The walkable ground of the game's stages: walkers go round a truck's cab and bed and step only into its
// docking bay, and every shelf, money spot, bay and pedestrian zone can be walked to from the trucks.
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "game/flow/game_fixture.h"
#include "game/flow/stage.h"
#include "game/flow/stage_map.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

using namespace gametest;

namespace {

class TruckGround : public GameTest {
protected:
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::Navigation> nav;

    void SetUp() override {
        world.SetContentDir(HT_CONTENT_DIR);
        AddStageMapSource(world);
        physics = std::make_unique<engine::PhysicsWorld>(world);
        nav = std::make_unique<engine::Navigation>(world);
    }
    void TearDown() override {
        nav.reset();
        physics.reset();
    }
    // Whether a walker can stand at p (the mesh has a point within a small distance of it).
    bool Walkable(Vector3 p) const {
        Vector3 on;
        return nav->SamplePosition(p, 0.3f, on) && Vector3::Distance(on, p) < 0.3f;
    }
};

TEST_F(TruckGround, EveryTrucksBodyIsSolidAndItsBayIsOpen) {
    ASSERT_TRUE(world.LoadSceneNow("Stage1")) << Errors();
    world.Step(1.0f / 60);
    ASSERT_TRUE(nav->hasNavMesh());
    Stage* stage = world.FindWithTag("Stage")->GetComponent<Stage>();
    ASSERT_EQ(stage->trucks.size(), 4u);
    for (auto& truck : stage->trucks) {
        SCOPED_TRACE(truck->gameObject().name);
        const engine::Transform& t = truck->transform();
        // In the truck's own frame: +z is the cab's end, the bed lies behind it, the bay behind that.
        for (Vector3 local : {Vector3{0, 0, 2.6f}, Vector3{0, 0, -0.6f}, Vector3{0.9f, 0, -2.2f}}) {
            SCOPED_TRACE(testing::Message() << "local z " << local.z << " x " << local.x);
            EXPECT_FALSE(Walkable(t.TransformPoint(local)));
        }
        const Vector3 bay = truck->dokingSpot->transform().position();
        EXPECT_TRUE(Walkable({bay.x, 0, bay.z}));
    }
    // From one end bay to the other the way leads round the trucks, not through them.
    const Vector3 a = stage->trucks[0]->dokingSpot->transform().position();
    const Vector3 b = stage->trucks[3]->dokingSpot->transform().position();
    std::vector<Vector3> corners;
    ASSERT_TRUE(nav->CalculatePath(a, b, corners));
    EXPECT_LT(Vector3::Distance(corners.back(), b), 0.5f);
}

TEST_F(TruckGround, EveryStagesSpotsBaysAndZonesCanBeWalkedToFromTheTrucks) {
    for (int n = 1; n <= 17; ++n) {
        const std::string name = "Stage" + std::to_string(n);
        SCOPED_TRACE(name);
        ASSERT_TRUE(world.LoadSceneNow(name)) << Errors();
        world.Step(1.0f / 60);
        ASSERT_TRUE(nav->hasNavMesh());
        Stage* stage = world.FindWithTag("Stage")->GetComponent<Stage>();
        ASSERT_EQ(stage->trucks.size(), 4u);
        const Vector3 from = stage->trucks[0]->dokingSpot->transform().position();
        std::vector<std::pair<std::string, Vector3>> goals;
        for (SpawnObject* spot : world.FindObjectsOfType<SpawnObject>())
            goals.emplace_back(spot->gameObject().name, spot->transform().position());
        for (auto& truck : stage->trucks)
            goals.emplace_back(truck->gameObject().name, truck->dokingSpot->transform().position());
        goals.emplace_back("NoMoney", world.FindWithTag("NoMoney")->transform().position());
        for (engine::Transform* zone : world.Find("Pedestrians")->transform().children())
            goals.emplace_back(zone->gameObject().name, zone->position());
        ASSERT_GT(goals.size(), 20u);
        for (auto& [what, at] : goals) {
            SCOPED_TRACE(what);
            std::vector<Vector3> corners;
            ASSERT_TRUE(nav->CalculatePath(from, at, corners));
            EXPECT_LT(std::hypot(corners.back().x - at.x, corners.back().z - at.z), 0.1f);
        }
    }
}

} // namespace
