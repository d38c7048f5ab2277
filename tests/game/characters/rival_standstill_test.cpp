// Rivals that stand still with nothing holding them, watched through the frame loop and the physics with
// the same watch the standstill tool uses.
#include "characters_fixture.h"
#include "game/bot/rival_watch.h"

using namespace gametest;

namespace {

class RivalStandstills : public CharactersFixture {
protected:
    TruckScript* truck = nullptr;
    std::unique_ptr<RivalWatch> watch;

    void SetUp() override {
        CharactersFixture::SetUp();
        rivalKind.maximumMoney = 30;
        rivalKind.maximumScore = 100;
        rivalKind.stunTime = 1;
        truck = MakeTruck("Truck", {-10, 0, -10});
        world.CreateGameObject("NoMoney")->SetTag("NoMoney");
        watch = std::make_unique<RivalWatch>(world);
    }
    SpawnObject* Shelf(const char* tag, Vector3 at) {
        GameObject* spot = world.CreateGameObject(std::string("Shelf-") + tag);
        spot->SetTag(tag);
        spot->transform().SetPosition(at);
        // The stage lists its shelves by value class, as it finds them by tag.
        (std::string(tag) == "LowItem"   ? stage->LowItems
         : std::string(tag) == "MidItem" ? stage->MidItems
                                         : stage->HighItems)
            .push_back(spot);
        return spot->AddComponent<SpawnObject>();
    }
    AiBehaviour* Rival(Vector3 at) {
        CharacterStats* s = MakeRival("Rival", &rivalKind, at);
        s->truck = truck;
        stage->Ais = {s};
        auto* ai = s->GetComponent<AiBehaviour>();
        ai->Init();
        // Init stands it in front of its truck; this rival starts where the case puts it.
        ai->transform().SetPosition(at);
        ai->agent->Warp(at);
        return ai;
    }
    // Frames of play, each followed by the watch.
    void Play(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) {
            world.Step(kDt);
            watch->Step();
        }
    }
    double SecondsAtADearShelf() {
        gm->SetState(GameState::End); // the stands still going are told too
        watch->Step();
        double s = 0;
        for (const RivalStandstill& st : watch->standstills())
            if (st.atDearShelf) s += st.seconds;
        return s;
    }
};

TEST_F(RivalStandstills, ARivalThatBuysOnTheWayNeverWaitsAtAShelfItCanNoLongerPayFor) {
    // It sets off for the ring (40) with 45 in hand and walks through a donut (10) on the way; another
    // donut shelf stands across the yard.
    SpawnObject* ring = Shelf("HighItem", {0, 0, 8});
    SpawnObject* onTheWay = Shelf("LowItem", {0, 0, 3});
    SpawnObject* across = Shelf("LowItem", {-8, 0, 0});
    world.Step(kDt);
    ASSERT_TRUE(ring->myObject && onTheWay->myObject && across->myObject);
    AiBehaviour* ai = Rival({0, 0, 0});
    ai->HighItems = {&ring->gameObject()};
    ai->LowItems = {&across->gameObject()};
    rivalKind.lowValueProp = 0; // its first choice is the ring
    ai->stats->money = 45;
    ai->SetState(AIState::FindItem);
    Play(0.1f);
    ASSERT_LT(Vector3::Distance(ai->agent->destination(), {0, 0, 8}), 0.5f);
    rivalKind.lowValueProp = 0.5f; // from now on it may choose the donuts across the yard too
    Play(8.0f);
    EXPECT_EQ(ai->stats->money, 25) << "it never bought a second donut";
    EXPECT_EQ(SecondsAtADearShelf(), 0.0);
}

TEST_F(RivalStandstills, ACrushedRivalPushedDownwardStaysOnTheStreetAndWalksAgain) {
    // As in a stage: the characters' bodies float (no gravity), and they and their trays pass through
    // the ground. The winner
    // of the encounter stands a little higher than the rival, so the push points down as well as away.
    const int ground = world.layers().AddLayer("Ground");
    world.Find("Ground")->SetLayer(ground);
    for (const char* layer : {"Unit", "Tray"})
        physics->IgnoreLayerCollision(world.layers().AddLayer(layer), ground);
    rivalKind.stunTime = 2;
    SpawnObject* ring = Shelf("HighItem", {8, 0, 0});
    AiBehaviour* ai = Rival({0, 0, 0});
    ai->rigid->useGravity = false;
    ai->HighItems = {&ring->gameObject()};
    rivalKind.lowValueProp = 0;
    ai->stats->money = 100;
    ASSERT_TRUE(gm->ItemCollsion(*ai->stats, low));
    ai->SetState(AIState::GoTruck);
    ai->agent->isStopped = true; // it waits where it is for the crush
    CharacterStats* heavy = MakeCarrier("Heavy", &rivalKind, {0, 0.15f, 3});
    heavy->money = 100;
    ASSERT_TRUE(gm->ItemCollsion(*heavy, mid));
    Play(0.1f);
    heavy->transform().SetPosition({0, 0.15f, 0.6f}); // the trays touch
    Play(2.0f / 60);
    ASSERT_TRUE(ai->stats->isStuned) << "the encounter never happened";
    float lowest = 0;
    for (float t = 0; t < rivalKind.stunTime; t += kDt) {
        Play(kDt);
        lowest = std::min(lowest, ai->transform().position().y);
    }
    EXPECT_GT(lowest, -0.05f) << "the push drove the rival under the street";
    Play(4.0f);
    EXPECT_FALSE(ai->stats->isStuned);
    EXPECT_TRUE(ai->agent->isOnNavMesh());
    EXPECT_EQ(ai->stats->money, 90 - 40) << "it never walked to the ring after its stun";
}

} // namespace
