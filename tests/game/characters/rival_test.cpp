#include "characters_fixture.h"

using namespace gametest;

class Rivals : public CharactersFixture {
protected:
    UnitStats tank2;
    TruckScript* truck = nullptr;
    void SetUp() override {
        CharactersFixture::SetUp();
        rivalKind.maximumMoney = 30;
        rivalKind.maximumScore = 20;
        rivalKind.lowValueProp = 1;
        tank2.type = UnitType::Ai_Tank2;
        tank2.speed = rivalKind.speed;
        tank2.stunTime = rivalKind.stunTime;
        tank2.maximumMoney = rivalKind.maximumMoney;
        tank2.maximumScore = rivalKind.maximumScore;
        tank2.lowValueProp = 1;
        truck = MakeTruck("Truck", {-10, 0, -10});
        world.CreateGameObject("NoMoney")->SetTag("NoMoney");
        world.Find("NoMoney")->transform().SetPosition({5, 0, 5});
    }
    // An item shelf that has put out its first item (a ring for 40).
    GameObject* Shelf() {
        GameObject* spot = world.CreateGameObject("Shelf");
        spot->SetTag("HighItem");
        spot->transform().SetPosition({3, 0, 3});
        spot->AddComponent<SpawnObject>();
        world.Step(kDt);
        return spot;
    }
    AiBehaviour* Rival(UnitStats* kind, Vector3 at = {0, 0, 0}) {
        CharacterStats* s = MakeRival("Rival", kind, at);
        s->truck = truck;
        auto* ai = s->GetComponent<AiBehaviour>();
        ai->Init();
        return ai;
    }
};

TEST_F(Rivals, TheFirstPauseEndsInFindMoneyAndWithoutMoneyNearItHeadsForNoMoney) {
    AiBehaviour* ai = Rival(&rivalKind);
    EXPECT_EQ(ai->State(), AIState::Idle);
    EXPECT_EQ(ai->prevState, AIState::FindMoney);
    // After the 0.1 s pause it searches, finds nothing, sets off for "NoMoney"; having no spot of an
    // earlier search, it pauses again in the next frame, and so on.
    std::vector<AIState> seen;
    std::vector<Vector3> heading;
    for (int f = 0; f < 20; ++f) {
        world.Step(kDt);
        seen.push_back(ai->State());
        heading.push_back(ai->agent->destination());
    }
    float t = 0;
    int pause = 0;
    while (!(t > 0.1f)) {
        t += kDt;
        pause++;
    }
    const size_t p = static_cast<size_t>(pause);
    EXPECT_EQ(seen[p - 2], AIState::Idle);
    EXPECT_EQ(seen[p - 1], AIState::FindMoney); // the first frame past 0.1 s: the pause ends
    EXPECT_EQ(seen[p], AIState::FindMoney);     // the search: nothing near, so off to "NoMoney"
    EXPECT_LT(Vector3::Distance(heading[p], {5, 0, 5}), 0.5f);
    EXPECT_EQ(seen[p + 1], AIState::Idle); // no spot of an earlier search: pause again
}

TEST_F(Rivals, MoneyAndStackSendTheRivalShoppingOrToItsTruck) {
    struct Case {
        const char* what;
        int money, stack, score;
        AIState from, want;
    };
    const Case cases[] = {
        {"rich enough to shop", 31, 0, 0, AIState::FindMoney, AIState::FindItem},
        {"carrying something", 0, 2, 0, AIState::FindMoney, AIState::GoTruck},
        {"score above the limit", 100, 2, 21, AIState::FindItem, AIState::GoTruck},
        {"money at 4", 4, 0, 0, AIState::FindItem, AIState::GoTruck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AiBehaviour* ai = Rival(&rivalKind);
        ai->stats->money = c.money;
        ai->stats->itemStack = c.stack;
        ai->stats->score = c.score;
        ai->SetState(c.from);
        // The decision may pass through a search frame and a pause first; it is reached within 0.2 s.
        bool reached = false;
        for (int f = 0; f < 12 && !reached; ++f) {
            world.Step(kDt);
            reached = ai->State() == c.want;
        }
        EXPECT_TRUE(reached);
        world.Destroy(&ai->gameObject());
        world.FlushDestroyed();
    }
}

TEST_F(Rivals, ADearItemSendsTheRivalToPause) {
    GameObject* spot = Shelf();
    ASSERT_TRUE(spot->GetComponent<SpawnObject>()->myObject);
    AiBehaviour* ai = Rival(&rivalKind);
    ai->LowItems = ai->MidItems = ai->HighItems = {spot};
    ai->stats->money = 39; // the ring costs 40
    ai->SetState(AIState::FindItem);
    world.Step(kDt);
    EXPECT_EQ(ai->State(), AIState::Idle);
}

TEST_F(Rivals, MoneyThatBuysNothingOnTheShelvesEndsTheShopping) {
    // Five bills and only a ring for 40 on the shelves: pausing and choosing again would never end.
    struct Case {
        int stack;
        AIState then;
    };
    for (const Case c : {Case{3, AIState::GoTruck}, Case{0, AIState::FindMoney}}) {
        SCOPED_TRACE(c.stack);
        GameObject* spot = Shelf();
        ASSERT_TRUE(spot->GetComponent<SpawnObject>()->myObject);
        AiBehaviour* ai = Rival(&rivalKind);
        ai->LowItems = ai->MidItems = ai->HighItems = {spot};
        ai->stats->money = 5;
        ai->stats->itemStack = c.stack;
        ai->SetState(AIState::FindItem);
        // Past the pause it is in the new state and never shopping again.
        bool shopping = false, then = false;
        for (int f = 0; f < 60; ++f) {
            world.Step(kDt);
            if (f < 10) continue;
            shopping |= ai->State() == AIState::FindItem;
            then |= ai->State() == c.then;
        }
        EXPECT_FALSE(shopping);
        EXPECT_TRUE(then);
        world.Destroy(&ai->gameObject());
        world.Destroy(spot);
        world.Step(kDt);
    }
}

TEST_F(Rivals, AHunterChasesAWeakerPlayerAndGivesUpWhenThePlayerDelivers) {
    PlayerController* pc = MakePlayer({6, 0, 0});
    pc->stats->itemStack = 3;
    AiBehaviour* hunter = Rival(&tank2);
    hunter->stats->itemStack = 4;
    Run(0.2f); // the first pause ends with prey in sight
    EXPECT_EQ(hunter->State(), AIState::GoCrush);
    EXPECT_TRUE(hunter->isPlayerChase);
    EXPECT_EQ(hunter->tankTarget.get(), pc->stats.get());
    pc->stats->itemStack = 0; // delivered
    world.Step(kDt);
    EXPECT_EQ(hunter->State(), AIState::FindItem);
    EXPECT_FALSE(hunter->isPlayerChase);

    // A win in an encounter (isCrush) also ends the chase in the next frame.
    pc->stats->itemStack = 2;
    hunter->SetState(AIState::Idle);
    Run(0.2f);
    ASSERT_EQ(hunter->State(), AIState::GoCrush);
    hunter->isCrush = true;
    world.Step(kDt);
    EXPECT_EQ(hunter->State(), AIState::FindItem);
}

TEST_F(Rivals, AStunEndsInTheDecidedStateWithTheAgentBack) {
    AiBehaviour* ai = Rival(&rivalKind);
    ai->stats->money = 50; // above maximumMoney after the drop, score 0: shopping
    ai->stats->DropItem({1, 0, 0});
    EXPECT_EQ(ai->State(), AIState::Stuned);
    EXPECT_FALSE(ai->agent->enabled());
    int frames = 0;
    while (ai->stats->isStuned && frames < 600) {
        world.Step(kDt);
        frames++;
    }
    EXPECT_NEAR(frames * kDt, 2.0f, 2 * kDt);
    EXPECT_TRUE(ai->agent->enabled());
    EXPECT_TRUE(ai->rigid->isKinematic);
    EXPECT_EQ(ai->State(), AIState::FindItem);
}

TEST_F(Rivals, ALosingRivalStopsAtTheEndOfTheStage) {
    AiBehaviour* ai = Rival(&rivalKind);
    ai->SetState(AIState::FindMoney);
    gm->SetState(GameState::End);
    world.Step(kDt);
    EXPECT_TRUE(Vector3::Distance(ai->agent->destination(), ai->transform().position()) < 0.5f);
}
