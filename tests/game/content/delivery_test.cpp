// The push into the truck with the characters' real animation: its clip event moves a rival on.
#include "content_fixture.h"

using namespace gametest;

class Delivery : public ContentFixture {
protected:
    TruckScript* truck = nullptr;
    Vector3 spot;
    void SetUp() override {
        ContentFixture::SetUp();
        truck = Truck({-6, 0, 8});
        ASSERT_TRUE(truck);
        spot = truck->dokingSpot->transform().position();
        GameObject* none = world.CreateGameObject("NoMoney");
        none->SetTag("NoMoney");
        none->transform().SetPosition({8, 0, -8});
    }
};

TEST_F(Delivery, ARivalThatDeliversSetsOffAgain) {
    AiBehaviour* ai = Rival("Ai", spot + Vector3{3, 0, -3}, truck);
    ASSERT_TRUE(ai);
    ai->stats->itemStack = 3;
    ai->stats->score = 30;
    ai->SetState(AIState::GoTruck);
    const Vector3 money = spot + Vector3{6, 0, -2};
    GameObject* bills = world.CreateGameObject("Bills");
    bills->SetTag("Money");
    bills->transform().SetPosition(money);
    bills->AddComponent<SpawnObject>();
    bool pushed = false, leftInFindMoney = false;
    for (int f = 0; f < 600 && !leftInFindMoney; ++f) {
        world.Step(kDt);
        pushed = pushed || AnimatorOf(ai)->IsInState("Push");
        leftInFindMoney = pushed && ai->State() != AIState::GoTruck;
    }
    ASSERT_TRUE(pushed) << "the rival never docked";
    EXPECT_EQ(truck->currentScore, 30);
    EXPECT_EQ(ai->State(), AIState::FindMoney); // sent on by the push clip's event
    // It walks away from its bay to the money nearby.
    Run(3.0f);
    EXPECT_GT(Vector3::Distance(ai->transform().position(), spot), 3.0f);
    EXPECT_LT(Vector3::Distance(ai->transform().position(), money), 1.5f);
}

TEST_F(Delivery, AStumbleCutsThePushShortAndTheRivalStaysStunned) {
    AiBehaviour* ai = Rival("Ai", spot, truck);
    ASSERT_TRUE(ai);
    ai->SetState(AIState::GoTruck);
    ai->stats->itemStack = 1;
    ai->stats->LoadUp();
    Run(0.3f);
    ASSERT_TRUE(AnimatorOf(ai)->IsInState("Push"));
    ai->stats->DropItem({0, 0, 1});
    // While stunned no clip event may send the rival shopping or for money.
    float stun = ai->stats->stats->stunTime;
    for (float t = 0; t < stun - 0.1f; t += kDt) {
        world.Step(kDt);
        ASSERT_EQ(ai->State(), AIState::Stuned) << "at " << t << " s into the stun";
    }
}

TEST_F(Delivery, ThePlayerIsHeldByThePushAndItsTimeCountsTowardsTheNextStun) {
    GameObject* o = Make("characters/Player", spot + Vector3{0, 0, 0.5f});
    ASSERT_TRUE(o);
    auto* pc = o->GetComponent<PlayerController>();
    pc->Init(nullptr); // dressed in its default body, as at the start of a stage
    pc->multiTouch = touch;
    gm->player = o;
    CharacterStats* s = pc->stats.get();
    s->truck = truck;
    s->itemStack = 1;
    s->LoadUp();
    touch->joystick = {1, 0};
    world.Step(kDt);
    Vector3 start = o->transform().position();
    int pushFrames = 0;
    while (AnimatorOf(pc)->IsInState("Push") && pushFrames < 600) {
        world.Step(kDt);
        pushFrames++;
        ASSERT_TRUE(o->transform().position() == start) << "walked during the push";
    }
    ASSERT_GT(pushFrames, 20);
    const float held = pc->stunTimer;
    EXPECT_GT(held, 0.5f); // the push's time stays in the stun timer
    const float stunTime = s->stats->stunTime;
    ASSERT_LT(held, stunTime);
    s->DropItem({0, 0, -1});
    int stunFrames = 0;
    while (s->isStuned && stunFrames < 600) {
        world.Step(kDt);
        stunFrames++;
    }
    // The stun ends once the timer, started by the push, passes stunTime: early by the push's share.
    EXPECT_NEAR(stunFrames * kDt, stunTime - held, 3 * kDt);
    EXPECT_LT(stunFrames * kDt, stunTime - 0.4f);
}
