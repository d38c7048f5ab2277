// The knocked-down pedestrian's ragdoll: a jointed body thrown by its spine.
#include "content_fixture.h"

using namespace gametest;

using Ragdoll = ContentFixture;

// Distances and angles are taken before the knock, and the flight is judged against them: the
// joints must hold their lengths while the body bends and turns.
TEST_F(Ragdoll, TheKnockThrowsItAndItTumblesWithItsLimbsHeld) {
    GameObject* r = Make("pool/Ragdoll", {0, 0, 0}, {0, 90, 0});
    ASSERT_TRUE(r);
    auto* ragdoll = r->GetComponent<AiRagdoll>();
    ASSERT_TRUE(ragdoll && ragdoll->spine);
    Transform* spine = &ragdoll->spine->transform();
    Transform* pelvis = nullptr;
    Transform* head = nullptr;
    for (Transform* c : r->transform().children()) {
        if (c->gameObject().name == "Pelvis") pelvis = c;
        if (c->gameObject().name == "Head") head = c;
    }
    ASSERT_TRUE(pelvis && head);
    world.Step(kDt); // the bodies and joints join the simulation
    const float neck = Vector3::Distance(head->position(), spine->position());
    const float hip = Vector3::Distance(pelvis->position(), spine->position());
    const Quaternion spineFrom = spine->rotation();
    // The spine's rotation as seen from the pelvis. A body that turns as one stiff piece leaves
    // this unchanged, so it measures bending, while spineFrom measures the tumbling.
    const Quaternion bendFrom = Quaternion::Inverse(pelvis->rotation()) * spine->rotation();

    // As a player coming from -x knocks a pedestrian: d = (1, 0, 0); everything turns to triggers.
    ragdoll->spine->AddForce({400, 500, 0});
    for (Collider* c : r->GetComponentsInChildren<Collider>(true))
        c->isTrigger = true;
    const Vector3 spineStart = spine->position();
    // The worst value over all 45 steps is kept, so a joint that stretches in mid-flight and snaps
    // back is still caught.
    float worstNeck = 0, worstHip = 0, bent = 0;
    for (int f = 0; f < 45; ++f) {
        world.Step(kDt);
        worstNeck =
            std::max(worstNeck, std::fabs(Vector3::Distance(head->position(), spine->position()) - neck));
        worstHip =
            std::max(worstHip, std::fabs(Vector3::Distance(pelvis->position(), spine->position()) - hip));
        bent = std::max(
            bent, Quaternion::Angle(bendFrom, Quaternion::Inverse(pelvis->rotation()) * spine->rotation()));
    }
    Vector3 moved = spine->position() - spineStart;
    EXPECT_GT(moved.x, 1.5f) << "thrown along the knock";
    EXPECT_GT(moved.y, 0.5f) << "and up";
    EXPECT_LT(worstNeck, 0.1f) << "the head stays on the spine";
    EXPECT_LT(worstHip, 0.1f) << "the spine stays on the pelvis";
    EXPECT_GT(bent, 5.0f) << "a stiff body, not a jointed one";
    EXPECT_GT(Quaternion::Angle(spineFrom, spine->rotation()), 15.0f) << "it does not tumble";
}

// Puts the content's ragdoll into the pool's template slot, so that the pool hands out the real
// jointed body.
class PooledRagdoll : public ContentFixture {
protected:
    void ConfigureTemplates() override {
        GameObject* real = world.GetTemplate("pool/Ragdoll");
        ASSERT_TRUE(real) << Errors();
        templates[static_cast<int>(PoolTag::Ragdoll)] = real;
    }
};

TEST_F(PooledRagdoll, ComesBackFromThePoolAssembled) {
    GameObject* first = pool->GetObject(PoolTag::Ragdoll);
    ASSERT_TRUE(first);
    // Local positions are noted before the throw, as the measure of an assembled body.
    std::vector<std::pair<Transform*, Vector3>> built;
    for (Rigidbody* rb : first->GetComponentsInChildren<Rigidbody>())
        built.emplace_back(&rb->transform(), rb->transform().localPosition());
    ASSERT_GE(built.size(), 6u);
    first->transform().SetPosition({0, 0, 0});
    first->GetComponent<AiRagdoll>()->spine->AddForce({400, 500, 0});
    Run(3.5f); // thrown, then back in the pool
    ASSERT_FALSE(first->activeSelf());
    // The same object is woken by hand, so the limbs compared below are the very ones that were
    // thrown.
    GameObject* again = first;
    again->SetActive(true); // as the pool hands it out for the next knock-down
    again->transform().SetPosition({5, 0, 5});
    world.Step(kDt);
    // The root stands unrotated at (5, 0, 5), so a limb built at local (0, 1, 0) belongs at (5, 1,
    // 5). The tolerance leaves room for the one step of motion just simulated.
    for (auto& [limb, local] : built)
        EXPECT_LT(Vector3::Distance(limb->position(), Vector3{5, 0, 5} + local), 0.05f)
            << limb->gameObject().name;
}
