// The player runs into pedestrians in a stage: with a stack of six or more each one it touches is knocked
// flying as a ragdoll, away from the player, with one knock-down sound that a second knock does not start
// again; with five they are only bumped, and a rival only bumps them whatever it carries.
#include "engine/physics/rigidbody.h"
#include "game/camera/camera_move.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "stage_play.h"

using namespace gametest;

namespace {

class KnockDown : public StagePlay {
protected:
    std::vector<RoamingAiBehaviour*> Walking() { return world().FindObjectsOfType<RoamingAiBehaviour>(); }
    // The player carries a stack of `weight` (mid items, and a low one for an odd weight).
    void Load(int weight) {
        for (; weight >= 2; weight -= 2)
            Carry(player(), Shelf(ItemValue::Mid));
        if (weight == 1) Carry(player(), Shelf(ItemValue::Low));
    }
    // Pedestrians stand in a row along -x from `at`, `gap` apart, and the player sets off along the row
    // from 2.5 in front of the first.
    void LineUp(const std::vector<RoamingAiBehaviour*>& row, Vector3 at, float gap) {
        for (size_t i = 0; i < row.size(); ++i) {
            Vector3 p = at - Vector3{gap * static_cast<float>(i), 0, 0};
            row[i]->transform().SetPosition(p);
            if (auto* agent = row[i]->GetComponent<NavMeshAgent>()) {
                agent->Warp(p);
                agent->SetDestination(p);
            }
        }
        Place(player(), at + Vector3{2.5f, 0, 0}, {-1, 0, 0});
        Chase(row);
    }
    // The player steers for the first of the row still walking; false when all are down.
    bool Chase(const std::vector<RoamingAiBehaviour*>& row) {
        for (RoamingAiBehaviour* p : row)
            if (p->gameObject().activeSelf()) {
                const Vector3 to = p->transform().position() - player()->transform().position();
                Steer({to.x, to.z});
                return true;
            }
        Steer({});
        return false;
    }
};

TEST_F(KnockDown, SixOrMoreKnocksThemFlyingAndFiveOnlyBumps) {
    for (int weight : {5, 6}) {
        SCOPED_TRACE(testing::Message() << "stack of " << weight);
        ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
        ASSERT_TRUE(StepUntil([&] { return Walking().size() >= 1; }, 20)) << "nobody walks the streets";
        RoamingAiBehaviour* p = Walking()[0];
        auto* spawner = p->GetComponentInParent<SpawnRoamingAI>();
        ASSERT_NE(spawner, nullptr);
        const int walking = spawner->currentNum;
        Load(weight);
        ASSERT_EQ(player()->itemStack, weight);
        const Vector3 street = player()->transform().position() + Vector3{0, 0, 8};
        LineUp({p}, street, 0);
        StepUntil([&] { return !Chase({p}) || player()->transform().position().x < street.x - 1.5f; }, 1.5f);
        Steer({});
        if (weight < 6) {
            EXPECT_TRUE(p->gameObject().activeSelf()) << "knocked down by a stack of " << weight;
            EXPECT_FALSE(p->ragdoll);
            EXPECT_LT(player()->transform().position().x, street.x - 1) << "the player did not get there";
            continue;
        }
        ASSERT_FALSE(p->gameObject().activeSelf()) << "not knocked down";
        ASSERT_TRUE(p->ragdoll && p->ragdoll->spine);
        const Vector3 v = p->ragdoll->spine->velocity();
        EXPECT_LT(v.x, -1.0f) << "not thrown away from the player";
        EXPECT_GT(v.y, 1.0f) << "not thrown up";
        EXPECT_EQ(spawner->currentNum, walking - 1);
        EXPECT_TRUE(sound()->ragdollPlayer->isPlaying());
        EXPECT_TRUE(world().FindObjectOfType<CameraMove>()->isCameraShake);
    }
}

TEST_F(KnockDown, ASecondKnockWhileTheSoundPlaysDoesNotStartItAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
    ASSERT_TRUE(StepUntil([&] { return Walking().size() >= 2; }, 30)) << "fewer than two pedestrians";
    std::vector<RoamingAiBehaviour*> row{Walking()[0], Walking()[1]};
    Load(6);
    AudioSource* thud = sound()->ragdollPlayer.get();
    ASSERT_TRUE(thud && thud->clip);
    const float length = thud->clip->length();
    LineUp(row, player()->transform().position() + Vector3{0, 0, 8}, 1.2f);
    ASSERT_TRUE(StepUntil([&] { return !row[0]->gameObject().activeSelf() || !Chase(row); }, 1))
        << "the first was not knocked down";
    int sounding = 0, secondAt = -1;
    for (int f = 0; f < 90; ++f) {
        sounding += thud->isPlaying();
        Chase(row);
        if (secondAt < 0 && !row[1]->gameObject().activeSelf()) secondAt = f;
        world().Step(kDt);
    }
    Steer({});
    ASSERT_GE(secondAt, 0) << "the second was not knocked down";
    ASSERT_LT(secondAt * kDt, length) << "the second knock came after the first sound ended";
    EXPECT_NEAR(sounding * kDt, length, 2 * kDt) << "the sound started again";
}

TEST_F(KnockDown, ARivalWhateverItCarriesOnlyBumpsThem) {
    struct Case {
        const char* what;
        bool rival;
        bool knocked;
    };
    const Case cases[] = {{"a rival carrying twelve", true, false},
                          {"the player carrying twelve", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
        ASSERT_TRUE(StepUntil([&] { return Walking().size() >= 1; }, 20)) << "nobody walks the streets";
        RoamingAiBehaviour* p = Walking()[0];
        CharacterStats* carrier = player();
        if (c.rival) {
            ASSERT_NO_FATAL_FAILURE(ParkAtDock(rival(0)));
            carrier = rival(0)->stats.get();
        }
        for (int i = 0; i < 6; ++i)
            Carry(carrier, Shelf(ItemValue::Mid));
        // The pedestrian steps into the carrier's way as it walks.
        const Vector3 at = carrier->transform().position() + Vector3{0, 0, 0.5f};
        p->transform().SetPosition(at);
        auto* agent = p->GetComponent<NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        agent->Warp(at);
        StepUntil([&] { return !p->gameObject().activeSelf(); }, 2);
        EXPECT_EQ(!p->gameObject().activeSelf(), c.knocked);
    }
}

} // namespace
