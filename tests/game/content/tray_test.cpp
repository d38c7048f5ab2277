// Two carriers built from the content's templates meet tray to tray: one encounter per meeting.
#include "content_fixture.h"

using namespace gametest;

class Trays : public ContentFixture {
protected:
    PlayerController* Player(Vector3 at) {
        GameObject* o = Make("characters/Player", at, {0, 90, 0}); // facing +x
        auto* pc = o->GetComponent<PlayerController>();
        pc->Init(nullptr); // dressed in its default body, as at the start of a stage
        pc->multiTouch = touch;
        gm->player = o;
        return pc;
    }
};

TEST_F(Trays, APlayerRunningIntoARivalMakesOneEncounterPerMeeting) {
    struct Case {
        const char* what;
        int playerStack, rivalStack;
        int sameLines; // "같아서..." lines: equal stacks
        bool rivalDrops;
    };
    const Case cases[] = {
        {"equal stacks", 2, 2, 1, false},
        {"the player is heavier", 3, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        PlayerController* pc = Player({-3, 0, 0});
        AiBehaviour* ai = Rival("Ai", {1.5f, 0, 0}, nullptr);
        ASSERT_TRUE(pc && ai);
        ai->transform().SetRotation(Quaternion::Euler(0, -90, 0)); // facing the player
        ai->SetState(AIState::GoTruck);                            // with no truck it stands still
        pc->stats->itemStack = c.playerStack;
        ai->stats->itemStack = c.rivalStack;
        touch->joystick = {1, 0};
        Run(0.8f); // the player walks into the rival and keeps pushing on
        touch->joystick = {};
        EXPECT_EQ(Count("같아서 아무일도 일어나지 않아요"), c.sameLines);
        EXPECT_EQ(ai->stats->isStuned, c.rivalDrops);
        EXPECT_EQ(ai->State() == AIState::Stuned, c.rivalDrops);
        EXPECT_FALSE(pc->stats->isStuned);
        world.Destroy(&pc->gameObject());
        world.Destroy(&ai->gameObject());
        world.FlushDestroyed();
        gm->player = nullptr;
    }
}

TEST_F(Trays, TheLoserIsPushedBackAFewUnitsAndComesToRest) {
    for (const char* kind : {"Ai", "Ai_Tank", "Player"}) {
        SCOPED_TRACE(kind);
        GameObject* o = Make(std::string("characters/") + kind, {0, 0, 0});
        ASSERT_TRUE(o);
        auto* s = o->GetComponent<CharacterStats>();
        if (auto* pc = o->GetComponent<PlayerController>()) {
            pc->Init(nullptr);
            pc->multiTouch = touch;
        }
        s->itemStack = 1;
        s->DropItem({1, 0, 0});
        Run(s->stats->stunTime - 0.1f); // still stunned: only the push has moved it
        const Vector3 p = o->transform().position();
        EXPECT_GT(p.x, 1.0f);
        EXPECT_LT(p.x, 5.0f);
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
        EXPECT_LT(o->GetComponent<Rigidbody>()->velocity().magnitude(), 0.5f);
        world.Destroy(o);
        world.FlushDestroyed();
    }
}
