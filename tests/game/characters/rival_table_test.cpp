// The rows of the rival's state table about spots that empty, the goal-minded kind and the hunters.
#include "characters_fixture.h"

#include <functional>

using namespace gametest;

// Rivals of three kinds around one truck and a "NoMoney" spot. Each row sets a rival's money, load
// and state by hand, steps the world, and reads the state the rival chose.
class RivalTable : public CharactersFixture {
protected:
    UnitStats moneyKind, tank;
    TruckScript* truck = nullptr;
    void SetUp() override {
        CharactersFixture::SetUp();
        rivalKind.maximumMoney = 30;
        rivalKind.maximumScore = 20;
        rivalKind.lowValueProp = 1;
        for (auto [kind, type] :
             {std::pair{&moneyKind, UnitType::Ai_Money}, std::pair{&tank, UnitType::Ai_Tank}}) {
            // The loop copies rivalKind, so its limits have to be set above, before the loop runs.
            // The kinds then share speed and limits, and a different decision points to the type.
            kind->type = type;
            kind->speed = rivalKind.speed;
            kind->stunTime = rivalKind.stunTime;
            kind->maximumMoney = rivalKind.maximumMoney;
            kind->maximumScore = rivalKind.maximumScore;
            kind->lowValueProp = 1;
        }
        truck = MakeTruck("Truck", {-10, 0, -10});
        GameObject* none = world.CreateGameObject("NoMoney");
        none->SetTag("NoMoney");
        none->transform().SetPosition({-5, 0, 5});
    }
    AiBehaviour* Rival(UnitStats* kind, const std::string& name = "Rival", Vector3 at = {}) {
        CharacterStats* s = MakeRival(name, kind, at);
        // The truck is assigned before Init runs. The position is set after Init, and on both the
        // transform and the agent, so that neither is left where Init put it.
        s->truck = truck;
        auto* ai = s->GetComponent<AiBehaviour>();
        ai->Init();
        ai->transform().SetPosition(at);
        ai->agent->Warp(at);
        return ai;
    }
    // A spawn point of the given tag, filled from the pool, optionally with its own collider on "Money"
    // (so that the rivals' money search finds the spot even while it is empty).
    SpawnObject* Spot(const std::string& tag, Vector3 at, bool ownMoneyCollider = false) {
        GameObject* o = world.CreateGameObject(tag + "Spot");
        o->SetTag(tag);
        o->transform().SetPosition(at);
        if (ownMoneyCollider) {
            o->SetLayer(world.layers().NameToLayer("Money"));
            // A trigger, so the spot can be found by a search without blocking anybody who walks
            // over it.
            o->AddComponent<SphereCollider>()->isTrigger = true;
        }
        auto* so = o->AddComponent<SpawnObject>();
        return so;
    }
};

TEST_F(RivalTable, SpotsThatEmptySendTheRivalToPause) {
    // Each row sets exactly one of the two callbacks. With before, the spot is already empty when
    // the rival decides; with during, it empties only after the rival has been seen heading there.
    struct Case {
        const char* what;
        AIState from;
        std::function<void(AiBehaviour*, SpawnObject*)> before; // before the rival's decision
        std::function<void(AiBehaviour*, SpawnObject*)> during; // once it heads for the spot
        const char* tag;
        bool ownCollider;
    };
    const Case cases[] = {
        {"the money search picks an emptied spot", AIState::FindMoney,
         [](AiBehaviour*, SpawnObject* s) { s->SleepObject(); }, nullptr, "Money", true},
        {"the money spot is emptied on the way", AIState::FindMoney, nullptr,
         [](AiBehaviour*, SpawnObject* s) { s->SleepObject(); }, "Money", false},
        {"the chosen item spot is empty", AIState::FindItem,
         [](AiBehaviour*, SpawnObject* s) { s->SleepObject(); }, nullptr, "LowItem", false},
        {"the item is bought by someone else on the way", AIState::FindItem, nullptr,
         [](AiBehaviour*, SpawnObject* s) { s->SleepObject(); }, "LowItem", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpawnObject* spot = Spot(c.tag, {6, 0, 0}, c.ownCollider);
        // The spot gets a frame to put out its object before the rival exists, so that SleepObject
        // has something to take away.
        world.Step(kDt);
        AiBehaviour* ai = Rival(&rivalKind);
        // 50 is above the maximumMoney of 30 and lets the rival shop; with 0 it has to look for
        // money.
        ai->stats->money = c.from == AIState::FindItem ? 50 : 0;
        ai->LowItems = {&spot->gameObject()};
        if (c.before) c.before(ai, spot);
        ai->SetState(c.from);
        world.Step(kDt);
        if (c.during) {
            ASSERT_EQ(ai->State(), c.from) << "it never headed for the spot";
            EXPECT_LT(Vector3::Distance(ai->agent->destination(), {6, 0, 0}), 0.5f);
            // Twelve more frames with the spot still full show that the rival keeps to its choice,
            // so the pause checked below comes from the emptying.
            Run(0.2f);
            EXPECT_EQ(ai->State(), c.from) << "it gave up on a full spot";
            c.during(ai, spot);
            world.Step(kDt);
        }
        EXPECT_EQ(ai->State(), AIState::Idle);
        // The next row puts its spot at the same place, so the old rival and spot must be really
        // gone by then; the flush carries out the pending destruction now.
        world.Destroy(&ai->gameObject());
        world.Destroy(&spot->gameObject());
        world.FlushDestroyed();
    }
}

TEST_F(RivalTable, TheGoalMindedKindDeliversAsSoonAsItsLoadWouldPassTheGoal) {
    struct Case {
        UnitStats* kind;
        int truckScore, score;
        AIState want;
    };
    // Goal 1000; the kind Ai goes only past its maximumScore (20).
    const Case cases[] = {
        {&moneyKind, 990, 11, AIState::GoTruck},
        {&moneyKind, 990, 10, AIState::FindItem},
        {&rivalKind, 990, 11, AIState::FindItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.truckScore) + " + " + std::to_string(c.score));
        // All rows share one truck, so its score is written afresh each time.
        truck->currentScore = c.truckScore;
        SpawnObject* spot = Spot("LowItem", {6, 0, 0});
        world.Step(kDt);
        AiBehaviour* ai = Rival(c.kind);
        ai->LowItems = {&spot->gameObject()};
        // Enough to keep shopping possible: with very little money a rival leaves for its truck
        // whatever its score, and the row would prove nothing.
        ai->stats->money = 50;
        ai->stats->score = c.score;
        ai->SetState(AIState::FindItem);
        world.Step(kDt);
        EXPECT_EQ(ai->State(), c.want);
        world.Destroy(&ai->gameObject());
        world.Destroy(&spot->gameObject());
        world.FlushDestroyed();
    }
}

TEST_F(RivalTable, TheTankHuntsAWeakerRivalAndGivesUpOnceThePreyOutweighsIt) {
    AiBehaviour* prey = Rival(&rivalKind, "Prey", {8, 0, 0});
    // Two against the hunter's three: lighter, but not empty, which is what makes it prey.
    prey->stats->itemStack = 2;
    prey->SetState(AIState::GoTruck);
    CharacterStats* empty = MakeCarrier("Empty", &rivalKind, {-8, 0, 0}); // carries nothing: no prey
    stage->Ais = {prey->stats.get(), empty};
    AiBehaviour* hunter = Rival(&tank, "Hunter");
    stage->Ais.push_back(hunter->stats.get());
    // Rival has already called Init once, but before the hunter was in stage->Ais; this call
    // starts it again with the list complete.
    hunter->Init();
    hunter->stats->itemStack = 3;
    Run(0.2f); // the first pause ends with a weaker carrier in sight
    ASSERT_EQ(hunter->State(), AIState::GoCrush);
    EXPECT_EQ(hunter->tankTarget.get(), prey->stats.get());
    EXPECT_FALSE(hunter->isPlayerChase);
    prey->stats->itemStack = 3; // as heavy as the hunter now
    world.Step(kDt);
    // A tie is enough to end the chase: the prey's 3 is no longer below the hunter's 3.
    EXPECT_EQ(hunter->State(), AIState::FindItem);

    // With nobody lighter that carries something, the pause just ends in the previous state.
    hunter->stats->itemStack = 1;
    // The hunter now has 1, the prey 3 and the other carrier 0, so one is too heavy and the other
    // has nothing to lose. Going through Idle makes the hunter choose again when the pause ends.
    hunter->SetState(AIState::Idle);
    Run(0.2f);
    EXPECT_NE(hunter->State(), AIState::GoCrush);
}
