// The pedestrian spawner through the frame loop, with the pool it takes its pedestrians from.
#include "characters_fixture.h"

using namespace gametest;

namespace {

using PedestrianSpawner = PedestriansFixture;

TEST_F(PedestrianSpawner, CountsOnlyThePedestriansThePoolHandsOut) {
    SpawnRoamingAI* sp = MakeSpawner(2, 1.0f);
    // For the first spawn the pool has no pedestrian to hand out: its queue is empty, its template gone.
    auto queued = std::move(pool->pool[PoolTag::RoamingAI]);
    pool->pool[PoolTag::RoamingAI].clear();
    GameObject* walker = pool->prefabs[PoolTag::RoamingAI].get();
    pool->prefabs[PoolTag::RoamingAI] = nullptr;
    Run(1.05f);
    EXPECT_EQ(sp->currentNum, 0);
    EXPECT_EQ(Walking(*sp), 0);
    pool->prefabs[PoolTag::RoamingAI] = walker;
    pool->pool[PoolTag::RoamingAI] = std::move(queued);
    Run(2.05f);
    EXPECT_EQ(Walking(*sp), 2) << "the spawner stays one short";
    EXPECT_EQ(sp->currentNum, 2);
}

} // namespace
