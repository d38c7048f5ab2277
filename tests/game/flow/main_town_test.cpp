// The town behind the main screen, played by the game's own session: pedestrians come out and stroll
// from way point to way point while the main screen waits for a swipe.
#include "game/characters/roaming_ai_behaviour.h"
#include "game/flow/session_fixture.h"

using namespace gametest;

using MainTown = SessionTest;

TEST_F(MainTown, PedestriansStrollBetweenTheWayPoints) {
    ASSERT_NO_FATAL_FAILURE(StartSession(Headless()));
    engine::World& world = this->world();

    auto* spawner = world.FindObjectOfType<game::SpawnRoamingAI>();
    std::vector<engine::Vector3> points;
    for (int f = 0; f < 60 * 30; ++f) {
        world.Step(1.0f / 60);
        if (!spawner) spawner = world.FindObjectOfType<game::SpawnRoamingAI>();
    }
    ASSERT_NE(spawner, nullptr);
    EXPECT_TRUE(spawner->isForMain);
    ASSERT_GE(spawner->wayPoints.size(), 4u);
    for (auto& p : spawner->wayPoints)
        points.push_back(p->transform().position());
    EXPECT_EQ(game::GameManager::GM()->State(), game::GameState::Start); // still the main screen

    std::vector<game::RoamingAiBehaviour*> walkers = world.FindObjectsOfType<game::RoamingAiBehaviour>();
    ASSERT_EQ(static_cast<int>(walkers.size()), spawner->maxNum);
    // Over the next half minute every pedestrian keeps walking and comes by way points.
    std::vector<int> visits(walkers.size(), 0);
    std::vector<engine::Vector3> start;
    for (auto* w : walkers)
        start.push_back(w->transform().position());
    std::vector<float> walked(walkers.size(), 0);
    std::vector<engine::Vector3> last = start;
    for (int f = 0; f < 60 * 30; ++f) {
        world.Step(1.0f / 60);
        for (size_t i = 0; i < walkers.size(); ++i) {
            const engine::Vector3 at = walkers[i]->transform().position();
            walked[i] += engine::Vector3::Distance(at, last[i]);
            last[i] = at;
            if (f % 30 == 0)
                for (const engine::Vector3& p : points)
                    if (engine::Vector3::Distance({at.x, 0, at.z}, {p.x, 0, p.z}) < 1.6f) visits[i]++;
        }
    }
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_TRUE(walkers[i]->isForMain);
        EXPECT_GT(walked[i], 15.0f) << walkers[i]->name(); // 30 s at a stroll of 1.6
        EXPECT_GT(visits[i], 0) << walkers[i]->name();
    }
}
