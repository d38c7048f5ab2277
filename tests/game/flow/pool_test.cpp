/*
 * Checks how the object pool fills its queues, hands copies out, takes them back and loses them.
 * SetUp gives each tag a small template and prefills the queues with two copies per kind, and the
 * counts and loops in the tests rest on that two. The tests then move copies through GetObject and
 * ReturnObject and look at activity, parent, pose and agent state. The last two destroy a scene
 * with a copy in it and the pool itself.
 */
#include "engine/nav/nav_mesh_agent.h"
#include "game/flow/game_fixture.h"
#include "game/flow/start_game.h"

using namespace gametest;

class Pool : public GameTest {
protected:
    // A plain pointer into the world: once a test destroys the pool object, it must not be
    // followed any more.
    GameObjectPool* pool = nullptr;
    void SetUp() override {
        GameObject* boot = world.CreateGameObject("Boot");
        boot->SetActive(false);
        auto* sg = boot->AddComponent<StartGame>();
        for (int t = 0; t < kPoolTagCount; ++t) {
            GameObject* tmpl = world.CreateTemplate(std::string("T") + PoolTagName(static_cast<PoolTag>(t)));
            // The pedestrian test looks for this agent on its copy, so the template has to carry
            // one.
            if (t == static_cast<int>(PoolTag::RoamingAI)) tmpl->AddComponent<engine::NavMeshAgent>();
            sg->ForTag(static_cast<PoolTag>(t)) = tmpl;
        }
        pool = GameObjectPool::Instance(world);
        ASSERT_NE(pool, nullptr);
        // The count has to be set before Init fills the queues: 22 queued kinds with two copies
        // each make the 44 children checked below.
        pool->SetPoolCount(2);
        pool->Init(*sg);
    }
};

TEST_F(Pool, QueuesEveryKindButTheRagdollAndGrowsOnDemand) {
    EXPECT_EQ(pool->pool.size(), 22u);
    EXPECT_EQ(pool->pool.count(PoolTag::Ragdoll), 0u);
    EXPECT_EQ(pool->prefabs.size(), 23u);
    EXPECT_EQ(pool->transform().childCount(), 44);

    GameObject* a = pool->GetObject(PoolTag::Money);
    GameObject* b = pool->GetObject(PoolTag::Money);
    EXPECT_TRUE(pool->pool[PoolTag::Money].empty());
    GameObject* c = pool->GetObject(PoolTag::Money); // empty queue: a fresh active copy
    ASSERT_TRUE(a && b && c);
    for (GameObject* o : {a, b, c}) {
        EXPECT_TRUE(o->activeInHierarchy());
        EXPECT_EQ(o->transform().parent(), nullptr);
        EXPECT_TRUE(o->transform().position() == Vector3::zero());
    }
    // The third copy was not part of the prefill, yet it joins the queue on return and takes its
    // size from 0 to 1.
    pool->ReturnObject(PoolTag::Money, c);
    EXPECT_EQ(pool->pool[PoolTag::Money].size(), 1u);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->transform().parent(), &pool->transform());
}

TEST_F(Pool, ACopyHandedOutAgainStartsAtTheOriginUnturned) {
    for (PoolTag tag : {PoolTag::Money, PoolTag::Box_Mid, PoolTag::RoamingAI}) {
        SCOPED_TRACE(PoolTagName(tag));
        GameObject* used = pool->GetObject(tag);
        ASSERT_NE(used, nullptr);
        used->transform().SetPositionAndRotation({12, 3, -40}, Quaternion::Euler(30, 120, 10));
        world.Step(1.0f / 60);
        pool->ReturnObject(tag, used);
        GameObject* again = nullptr;
        // Taking one of the two prefilled copies leaves one waiting, and the return puts the used
        // copy behind it. The second call here brings it back; the third is slack.
        for (int i = 0; i < 3 && again != used; ++i)
            again = pool->GetObject(tag); // the queue hands out the copies that waited first
        ASSERT_EQ(again, used);
        EXPECT_TRUE(again->transform().position() == Vector3::zero());
        EXPECT_LT(Quaternion::Angle(again->transform().rotation(), Quaternion::identity()), 1e-3f);
        EXPECT_TRUE(again->activeInHierarchy());
        EXPECT_EQ(again->transform().parent(), nullptr);
    }
}

TEST_F(Pool, RagdollsAreAlwaysNewAndParkedWhenReturned) {
    GameObject* parking = world.CreateGameObject("Parking");
    // The parking object appears after Init has run, so the pool has to look for it later than
    // that.
    parking->SetTag("unuseableRagdolls");
    GameObject* r1 = pool->GetObject(PoolTag::Ragdoll);
    GameObject* r2 = pool->GetObject(PoolTag::Ragdoll);
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);
    pool->ReturnObject(PoolTag::Ragdoll, r1);
    EXPECT_FALSE(r1->activeSelf());
    EXPECT_EQ(r1->transform().parent(), &parking->transform());
}

TEST_F(Pool, PedestriansAgentsAreOffInThePoolAndWhenHandedOut) {
    GameObject* p = pool->GetObject(PoolTag::RoamingAI);
    auto* agent = p->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FALSE(agent->enabled()); // the spawner turns it on
    // Plays the spawner's part, so that the return has a running agent to stop and switch off.
    agent->SetEnabled(true);
    pool->ReturnObject(PoolTag::RoamingAI, p);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FALSE(agent->enabled());
    EXPECT_TRUE(agent->velocity() == Vector3::zero());
}

TEST_F(Pool, CopiesInUseDieWithTheirSceneAndThePoolCarriesOn) {
    ASSERT_TRUE(
        world.LoadSceneFromText("Stage", R"({"objects": [{"name": "Street"}]})", LoadSceneMode::Single));
    GameObject* m = pool->GetObject(PoolTag::Money);
    // Under Street the copy belongs to the scene, so the next single load takes it along.
    m->transform().SetParent(&world.Find("Street")->transform());
    Ref<GameObject> handed = m;
    ASSERT_TRUE(
        world.LoadSceneFromText("Next", R"({"objects": [{"name": "Other"}]})", LoadSceneMode::Single));
    EXPECT_FALSE(handed);
    EXPECT_TRUE(pool->gameObject().alive()); // the pool survives scene loads
    // One of the two prefilled copies died with the scene, so this call takes the last one
    // waiting.
    EXPECT_NE(pool->GetObject(PoolTag::Money), nullptr);
    EXPECT_NE(pool->GetObject(PoolTag::Money), nullptr); // queue empty again: grows
    EXPECT_EQ(GameObjectPool::Instance(world), pool);
}

TEST_F(Pool, TheSingletonWarnsOnceItsInstanceIsGone) {
    world.Destroy(&pool->gameObject());
    // Carries out the pending destruction; from here Instance must give null instead of building a
    // new pool.
    world.FlushDestroyed();
    EXPECT_EQ(GameObjectPool::Instance(world), nullptr);
    EXPECT_TRUE(
        Logged("[Singleton] Instance 'GameObjectPool' already destroyed on application quit. Won't create "
               "again - returning null."));
}
