// The pedestrian spawner through the frame loop, with the pool it takes its pedestrians from.
#include "characters_fixture.h"

using namespace gametest;

namespace {

class PedestrianSpawner : public CharactersFixture {
protected:
    void ConfigureTemplates() override {
        GameObject* walker = templates[static_cast<int>(PoolTag::RoamingAI)];
        walker->SetLayer(world.layers().AddLayer("Unit"));
        walker->AddComponent<CharacterStats>()->stats = &walkerKind;
        walker->AddComponent<NavMeshAgent>();
        walker->AddComponent<RoamingAiBehaviour>();
    }
    int Walking(const GameObject& spawner) {
        int n = 0;
        for (RoamingAiBehaviour* w : spawner.GetComponentsInChildren<RoamingAiBehaviour>())
            n += w->gameObject().activeInHierarchy();
        return n;
    }
};

TEST_F(PedestrianSpawner, CountsOnlyThePedestriansThePoolHandsOut) {
    GameObject* so = world.CreateGameObject("Spawner");
    auto* sp = so->AddComponent<SpawnRoamingAI>();
    sp->maxNum = 2;
    sp->delay = 1.0f;
    GameObject* zone = world.CreateGameObject("Zone");
    zone->transform().SetPosition({2, 0, 2});
    sp->aiSpawnZone = {zone};
    // For the first spawn the pool has no pedestrian to hand out: its queue is empty, its template gone.
    auto queued = std::move(pool->pool[PoolTag::RoamingAI]);
    pool->pool[PoolTag::RoamingAI].clear();
    GameObject* walker = pool->prefabs[PoolTag::RoamingAI].get();
    pool->prefabs[PoolTag::RoamingAI] = nullptr;
    Run(1.05f);
    EXPECT_EQ(sp->currentNum, 0);
    EXPECT_EQ(Walking(*so), 0);
    pool->prefabs[PoolTag::RoamingAI] = walker;
    pool->pool[PoolTag::RoamingAI] = std::move(queued);
    Run(2.05f);
    EXPECT_EQ(Walking(*so), 2) << "the spawner stays one short";
    EXPECT_EQ(sp->currentNum, 2);
}

} // namespace
