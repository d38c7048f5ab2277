#include "characters_fixture.h"

using namespace gametest;

using Player = CharactersFixture;

TEST_F(Player, WalksByTheJoystickAndStopsTheFrameItIsReleased) {
    PlayerController* pc = MakePlayer({0, 0, 0});
    touch->joystick = {1, 0}; // screen right is world +x
    Run(1.0f);
    Vector3 p = pc->transform().position();
    EXPECT_GT(p.x, 4.0f);
    EXPECT_LT(p.x, 6.1f); // at most speed 6 for a second
    EXPECT_GT(Vector3::Dot(pc->transform().forward(), Vector3::right()), 0.99f);
    touch->joystick = {};
    world.Step(kDt);
    Vector3 q = pc->transform().position();
    world.Step(kDt);
    EXPECT_TRUE(pc->transform().position() == q);
    EXPECT_TRUE(pc->walkingDirection() == Vector3::zero());
}

TEST_F(Player, SlowFramesTurnToTheJoystickAtOnce) {
    PlayerController* pc = MakePlayer({0, 0, 0});
    touch->joystick = {0, -1}; // straight back, against the forward axis... nearly: a tiny side step
    touch->joystick = Vector2{0.02f, -1}.normalized();
    world.Step(0.04f);
    EXPECT_GT(Vector3::Dot(pc->transform().forward(), Vector3{0.02f, 0, -1}.normalized()), 0.999f);
}

TEST_F(Player, AStunHoldsTheCharacterUntilItsTimeHasPassed) {
    PlayerController* pc = MakePlayer({0, 0, 0});
    CharacterStats* s = pc->stats.get();
    s->DropItem({0, 0, 1});
    ASSERT_TRUE(s->isStuned);
    EXPECT_FALSE(pc->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(pc->GetComponent<Rigidbody>()->isKinematic); // the push moves it
    touch->joystick = {1, 0};
    Vector3 before = pc->transform().position();
    int frames = 0;
    while (s->isStuned && frames < 1000) {
        world.Step(kDt);
        frames++;
    }
    // More than stunTime (2 s) of held frames; the walking never happened meanwhile.
    float t = 0;
    int want = 0;
    while (!(t > 2.0f)) {
        t += kDt;
        want++;
    }
    EXPECT_EQ(frames, want);
    EXPECT_NEAR(pc->transform().position().x, before.x, 0.5f); // pushed a little, not walked
    EXPECT_EQ(pc->stunTimer, 0.0f);
    EXPECT_TRUE(pc->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_TRUE(pc->GetComponent<Rigidbody>()->isKinematic);
    Run(0.2f);
    EXPECT_GT(pc->transform().position().x, before.x + 0.3f); // free again
}
