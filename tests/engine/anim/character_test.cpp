// The characters' controller in the game's content (content/assets/anim/character.json), played on a
// model with the documented parts.
#include "anim_fixture.h"
#include "engine/anim/controller_graph.h"

namespace animtest {
namespace {

constexpr float kDt = 1.0f / 60;
const char* const kParts[] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Hands"};

class CharacterTest : public AnimTest {
protected:
    CharacterTest() {
        world.SetContentDir(HT_CONTENT_DIR);
        controller = world.GetAsset<AnimatorController>("anim/character");
        character = world.CreateGameObject("Rival");
        model = world.CreateGameObject("Model", &character->transform());
        for (const char* p : kParts)
            world.CreateGameObject(p, &model->transform());
        // Parts built somewhere other than the origin: the clips move them from there.
        Part("Head").SetLocalPosition({0, 1.5f, 0});
        Part("ArmL").SetLocalPosition({-0.45f, 1.1f, 0});
        Part("ArmR").SetLocalPosition({0.45f, 1.1f, 0});
        animator = model->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
        relay = model->AddComponent<GameOverRelay>();
    }
    std::string State() const { return animator->GetCurrentStateName(); }
    // Where a part that hangs down (an arm) points.
    Vector3 Hanging(const std::string& part) { return Part(part).localRotation() * Vector3::down(); }

    const AnimatorController* controller = nullptr;
    Animator* animator = nullptr;
    GameOverRelay* relay = nullptr;
};

TEST_F(CharacterTest, ItOffersTheParametersAndStatesTheGameUses) {
    ASSERT_NE(controller, nullptr) << Lines(LogLevel::Error);
    ASSERT_EQ(controller->Check(), "");
    const ControllerGraph* g = controller->graph();
    const std::pair<const char*, ParameterType> parameters[] = {
        {"Speed", ParameterType::Float},   {"Stack", ParameterType::Int},
        {"Push", ParameterType::Trigger},  {"Stumble", ParameterType::Trigger},
        {"Dance", ParameterType::Trigger}, {"Defeated", ParameterType::Trigger}};
    for (auto [name, type] : parameters) {
        int i = g->FindParameter(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(g->parameters[static_cast<size_t>(i)].type, type) << name;
    }
    for (const char* s : {"Idle", "Run", "CarryIdle", "CarryRun", "Push", "Stumble", "Dance", "Defeated"})
        EXPECT_GE(g->FindState(s), 0) << s;
    EXPECT_EQ(State(), "Idle");
}

TEST_F(CharacterTest, ItsClipsMoveOnlyTheDocumentedParts) {
    for (const GraphState& s : controller->graph()->states) {
        animator->Play(s.name);
        Run(0.5f, kDt);
    }
    EXPECT_EQ(Lines(LogLevel::Warning), "");
    EXPECT_EQ(Lines(LogLevel::Error), "");
}

TEST_F(CharacterTest, SpeedAndStackChooseTheWayOfWalking) {
    struct Case {
        float speed;
        int stack;
        const char* state;
    };
    const Case cases[] = {{1, 0, "Run"},       {1, 3, "CarryRun"}, {0, 3, "CarryIdle"}, {0, 0, "Idle"},
                          {0, 6, "CarryIdle"}, {1, 6, "CarryRun"}, {1, 0, "Run"},       {0, 0, "Idle"}};
    for (const Case& c : cases) {
        animator->SetFloat("Speed", c.speed);
        animator->SetInteger("Stack", c.stack);
        Run(0.5f, kDt);
        EXPECT_EQ(State(), c.state) << "Speed " << c.speed << ", Stack " << c.stack;
    }
}

TEST_F(CharacterTest, APushCallsCheckGameOverOnceWhenItIsOverAndReturnsToIdle) {
    animator->SetInteger("Stack", 3);
    animator->SetFloat("Speed", 1);
    Run(0.5f, kDt);
    ASSERT_EQ(State(), "CarryRun");
    // The load-up: the stack count drops to 0 as the push starts.
    animator->SetTrigger("Push");
    animator->SetInteger("Stack", 0);
    animator->SetFloat("Speed", 0);
    world.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Push"));
    Run(0.7f, kDt);
    EXPECT_TRUE(animator->IsInState("Push"));
    EXPECT_EQ(relay->calls, 0) << "called before the push was over";
    Run(0.2f, kDt);
    EXPECT_EQ(relay->calls, 1);
    EXPECT_EQ(relay->stateAtCall, "Push");
    EXPECT_EQ(State(), "Idle");
    Run(3, kDt);
    EXPECT_EQ(relay->calls, 1);
}

TEST_F(CharacterTest, AfterAPushWithBoxesStillCarriedItReturnsToCarrying) {
    animator->SetTrigger("Push");
    animator->SetInteger("Stack", 2); // bought during the load-up
    Run(1, kDt);
    EXPECT_EQ(relay->calls, 1);
    EXPECT_EQ(State(), "CarryIdle");
}

TEST_F(CharacterTest, AStumbleCutsAPushShortAndCheckGameOverIsNotCalled) {
    animator->SetTrigger("Push");
    Run(0.3f, kDt);
    ASSERT_TRUE(animator->IsInState("Push"));
    animator->SetTrigger("Stumble");
    world.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Stumble"));
    Run(3, kDt);
    EXPECT_EQ(relay->calls, 0);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(CharacterTest, AWinnerThatAlsoStumblesEndsUpDancingAndLosersSlumpForGood) {
    struct Case {
        const char* pose;
        float afterwards; // normalized time a while later: the dance loops, the slump holds
    };
    for (Case c : {Case{"Dance", 2}, Case{"Defeated", 1}}) {
        SCOPED_TRACE(c.pose);
        animator->Play("Run");
        animator->SetTrigger("Stumble"); // the rival's crush, in the same frame
        animator->SetTrigger(c.pose);
        Run(0.1f, kDt);
        EXPECT_EQ(State(), c.pose);
        Run(5, kDt);
        EXPECT_EQ(State(), c.pose);
        EXPECT_GT(animator->normalizedTime(), c.afterwards);
    }
}

TEST_F(CharacterTest, ASecondCrushRestartsTheStumble) {
    animator->SetTrigger("Stumble");
    Run(0.5f, kDt);
    ASSERT_TRUE(animator->IsInState("Stumble"));
    float before = animator->normalizedTime();
    animator->SetTrigger("Stumble");
    world.Step(kDt);
    EXPECT_TRUE(animator->IsInState("Stumble"));
    EXPECT_LT(animator->normalizedTime(), before);
}

TEST_F(CharacterTest, TheClipsLookTheWayTheGameIsMeantToMove) {
    // Arms hang in Idle and are held forward (+z), in front of the chest, while carrying.
    Run(0.5f, kDt);
    EXPECT_LT(Hanging("ArmL").y, -0.95f);
    animator->SetInteger("Stack", 1);
    Run(0.5f, kDt);
    EXPECT_GT(Hanging("ArmL").z, 0.9f);
    EXPECT_GT(Hanging("ArmR").z, 0.9f);
    ExpectNear(Part("ArmL").localPosition(), {-0.45f, 1.1f, 0}); // parts turn where they are built

    // Running bounces the whole model off the ground and swings the legs against each other.
    animator->SetInteger("Stack", 0);
    animator->SetFloat("Speed", 1);
    Run(0.5f, kDt);
    float highest = 0, lowest = 1, legsApart = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step(kDt);
        highest = std::max(highest, model->transform().localPosition().y);
        lowest = std::min(lowest, model->transform().localPosition().y);
        legsApart = std::max(legsApart,
                             Quaternion::Angle(Part("LegL").localRotation(), Part("LegR").localRotation()));
    }
    EXPECT_GT(highest, 0.08f);
    EXPECT_LT(lowest, 0.02f);
    EXPECT_GT(legsApart, 50.0f);

    // A stumble turns the character once all the way round and leaves it facing the way it did.
    animator->SetFloat("Speed", 0);
    animator->SetTrigger("Stumble");
    float widest = 0;
    for (int i = 0; i < 84; ++i) {
        world.Step(kDt);
        widest =
            std::max(widest, Quaternion::Angle(model->transform().localRotation(), Quaternion::identity()));
    }
    EXPECT_GT(widest, 150.0f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_LT(Quaternion::Angle(model->transform().localRotation(), Quaternion::identity()), 1.0f);

    // The slump hangs the head forward and down.
    animator->SetTrigger("Defeated");
    Run(1.5f, kDt);
    Vector3 gaze = Part("Head").localRotation() * Vector3::forward();
    EXPECT_LT(gaze.y, -0.4f);
}

} // namespace
} // namespace animtest
