/*
 * Checks when a hit knocks a pedestrian down, and how a spawner's count and timer run. The hits
 * are Collision values filled by hand and passed straight to OnCollisionEnter, so no physical
 * contact has to happen; the ragdoll's return and the spawning are played out in real frames with
 * Run.
 */
#include "characters_fixture.h"

using namespace gametest;

class Pedestrians : public PedestriansFixture {
protected:
    RoamingAiBehaviour* Walker(Vector3 at) {
        GameObject* o = pool->GetObject(PoolTag::RoamingAI);
        o->transform().SetPosition(at);
        return o->GetComponent<RoamingAiBehaviour>();
    }
    Collision HitBy(PlayerController* pc) {
        Collision c;
        c.gameObject = &pc->gameObject();
        return c;
    }
};

TEST_F(Pedestrians, AStackOfSixKnocksThemDownAndFiveDoesNot) {
    PlayerController* pc = MakePlayer({0, 0, 0});
    RoamingAiBehaviour* w = Walker({1, 0, 0});
    ASSERT_NE(w, nullptr);
    pc->stats->itemStack = 5;
    // Five must leave the walker standing, as the same one is hit again with six below.
    w->OnCollisionEnter(HitBy(pc));
    EXPECT_TRUE(w->gameObject().activeSelf());
    EXPECT_FALSE(w->ragdoll);

    pc->stats->itemStack = 6;
    w->OnCollisionEnter(HitBy(pc));
    EXPECT_FALSE(w->gameObject().activeSelf());
    ASSERT_TRUE(w->ragdoll);
    // Thrown away from the player and up.
    Vector3 v = w->ragdoll->spine->velocity();
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.y, 0.0f);
    EXPECT_TRUE(w->ragdoll->GetComponentInChildren<Collider>()->isTrigger);
    // Gone (back to the pool, parked) 3 seconds later.
    Run(3.1f);
    EXPECT_FALSE(w->ragdoll->gameObject().activeSelf());
}

TEST_F(Pedestrians, ARivalNeverKnocksThemDown) {
    AiBehaviour* r = [&] {
        CharacterStats* s = MakeRival("Rival", &rivalKind, {0, 0, 0});
        // Twice the six that is enough for the player, so a stack that is too small cannot be why
        // the walker stays up.
        s->itemStack = 12;
        return s->GetComponent<AiBehaviour>();
    }();
    RoamingAiBehaviour* w = Walker({1, 0, 0});
    Collision c;
    c.gameObject = &r->gameObject();
    w->OnCollisionEnter(c);
    EXPECT_TRUE(w->gameObject().activeSelf());
}

TEST_F(Pedestrians, AFullSpawnerCountsNoTimeUntilAPlaceIsFree) {
    SpawnRoamingAI* sp = MakeSpawner(2, 1.0f);
    Run(1.05f);
    EXPECT_EQ(sp->currentNum, 1);
    Run(1.0f);
    EXPECT_EQ(sp->currentNum, 2);
    Run(5.0f); // full: the timer stands still
    EXPECT_EQ(sp->currentNum, 2);
    EXPECT_LT(sp->timer, 0.05f);
    sp->currentNum = 1; // a knock-down frees a place
    // The stopped timer holds less than 0.05, so 0.9 s brings it to 0.95 at most, still short of
    // the 1 s delay; 0.2 s more takes it past.
    Run(0.9f);
    EXPECT_EQ(sp->currentNum, 1);
    Run(0.2f);
    EXPECT_EQ(sp->currentNum, 2);
    gm->SetState(GameState::End);
    // Both places are free again, so only the ended stage can hold the spawner back.
    sp->currentNum = 0;
    Run(3.0f);
    EXPECT_EQ(sp->currentNum, 0); // nobody spawns once the stage is over
}
