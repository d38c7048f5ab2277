// The characters' animation follows what they do in a stage: "Speed" 1 while walking and 0 while standing,
// "Stack" the weight carried; at the end of the stage the losers and the pedestrians stand.
#include "game/characters/roaming_ai_behaviour.h"
#include "stage_play.h"

using namespace gametest;

namespace {

class WalkAnimation : public StagePlay {
protected:
    static Animator* Anim(Component* c) { return c->GetComponentInChildren<Animator>(); }
    static float Speed(Component* c) { return Anim(c)->GetFloat("Speed"); }
    static int Stack(Component* c) { return Anim(c)->GetInteger("Stack"); }
};

TEST_F(WalkAnimation, SpeedAndStackFollowWalkingAndCarrying) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
    CharacterStats* me = player();
    AiBehaviour* r = rival(0);
    for (Component* c : {static_cast<Component*>(me), static_cast<Component*>(r)})
        ASSERT_NE(Anim(c), nullptr) << c->gameObject().name;
    {
        SCOPED_TRACE("the player");
        world().Step(kDt);
        EXPECT_EQ(Speed(me), 0.0f);
        Steer({1, 0}); // the thumb lands, and pulls from the next frame
        world().Step(kDt);
        EXPECT_EQ(Speed(me), 1.0f) << "walking";
        Steer({});
        world().Step(kDt);
        EXPECT_EQ(Speed(me), 0.0f) << "released";
        Carry(me, Shelf(ItemValue::Mid));
        Carry(me, Shelf(ItemValue::Low));
        world().Step(kDt);
        EXPECT_EQ(Stack(me), 3);
    }
    {
        SCOPED_TRACE("a rival");
        // A rival pauses as a stage begins and then sets off for money.
        ASSERT_EQ(r->State(), AIState::Idle);
        EXPECT_EQ(Speed(r), 0.0f);
        ASSERT_TRUE(StepUntil([&] { return r->State() == AIState::FindMoney; }, 1));
        world().Step(kDt);
        EXPECT_EQ(Speed(r), 1.0f);
        EXPECT_EQ(Stack(r), 0);
        ASSERT_NO_FATAL_FAILURE(ParkAtDock(r)); // where it keeps what it carries
        Carry(r->stats.get(), Shelf(ItemValue::Mid));
        world().Step(kDt);
        EXPECT_EQ(Stack(r), 2);
    }
    std::vector<RoamingAiBehaviour*> walkers;
    ASSERT_TRUE(StepUntil(
        [&] {
            walkers = world().FindObjectsOfType<RoamingAiBehaviour>();
            return !walkers.empty();
        },
        20));
    for (RoamingAiBehaviour* w : walkers) {
        SCOPED_TRACE(w->gameObject().name);
        ASSERT_NE(Anim(w), nullptr);
        EXPECT_EQ(Speed(w), 1.0f);
        EXPECT_EQ(Stack(w), 0);
    }
    // The player delivers what reaches the goal: the stage ends.
    me->truck->currentScore = stage()->goalScore - me->score;
    Place(me, Dock(me) + Vector3{0, 0, 2.5f}, {0, 0, -1});
    Steer({0, -1});
    ASSERT_TRUE(StepUntil([] { return gm()->State() == GameState::End; }, 2)) << "the player never delivered";
    Steer({});
    world().Step(kDt);
    {
        SCOPED_TRACE("after the end");
        for (size_t i = 0; i < stage()->Ais.size(); ++i)
            EXPECT_EQ(Speed(rival(i)), 0.0f) << rival(i)->gameObject().name;
        EXPECT_EQ(Stack(r), 2);
        for (RoamingAiBehaviour* w : walkers)
            if (w->gameObject().activeSelf()) {
                EXPECT_EQ(Speed(w), 0.0f) << w->gameObject().name;
            }
    }
}

} // namespace
